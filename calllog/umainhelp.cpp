// The main window's Help menu (help contents, the maker's home and contact pages, the
// online update, the about box) and the spell checker's two items, which the menus
// carry hidden.
#include "umainhelp.h"

#include <QDesktopServices>
#include <QTextDocument>
#include <QUrl>

#include "help/help.h"
#include "sitesettings.h"
#include "spell/spellcheckdialog.h"
#include "spell/spellconfigdialog.h"
#include "spell/speller.h"
#include "startup.h"
#include "uAboutBox.h"
#include "udm.h"
#include "umain.h"
#include "webupdate/signature.h"
#include "webupdate/updatewizard.h"
#include "widgets/dbmemo.h"

void openWebPage(const QString& address) { QDesktopServices::openUrl(QUrl(address)); }

velmor::webupdate::UpdateSettings velmorcallUpdateSettings() {
  velmor::webupdate::UpdateSettings s;
  s.controlFileUrl = QUrl(QString::fromUtf8(velmor::site::kUpdateControlFile));
  s.agent = QStringLiteral("TWebUpdate");
  s.logFileName = QStringLiteral("WUPDATE.LOG");
  s.tempDirectory = QStringLiteral(".");
  s.signature = QStringLiteral("WebUpdate");
  s.dateFormat = QStringLiteral("dd/mm/yyyy");
  s.dateSeparator = QLatin1Char('/');
  s.timeFormat = QStringLiteral("hh:nn");
  s.timeSeparator = QLatin1Char(':');
  // A key that does not decode leaves none: the update then installs nothing.
  s.makerPublicKey = velmor::webupdate::decodePublicKey(QString::fromUtf8(velmor::site::kUpdatePublicKey))
                         .value_or(QByteArray());
  return s;
}

velmor::spell::Speller& Addict() {
  static velmor::spell::Speller speller;
  static const bool loaded = speller.loadDefault();
  (void)loaded;
  return speller;
}

// The help router sends every help request to the ".chm" beside the program.
void Tfmmain::Help2_OLD_OLDClick() { velmor::help::showContents(this, applicationHelpFile()); }

void Tfmmain::WebSite1_OLD_OLDClick() { openWebPage(QString::fromUtf8(velmor::site::kHomePage)); }

void Tfmmain::SendFeedback1_OLD_OLDClick() { openWebPage(QString::fromUtf8(velmor::site::kContactPage)); }

// The wizard makes the program's folder the current one first, so that the log and
// the downloads lie there whatever folder was current.
void Tfmmain::Upgrades1_OLD_OLDClick() { velmor::webupdate::checkForUpdates(this, velmorcallUpdateSettings()); }

void Tfmmain::About1_OLD_OLDClick() { showAboutBox(this); }

// Spell Check: Details, then Actions, in one session; then a call that the corrections
// (or anything else) changed is posted.
void Tfmmain::TBItem2Click() {
  velmor::spell::checkSpelling(this, Addict(), {eDetails->document(), eActions->document()});
  postModifiedCall();
}

// Spell Check Configuration: the choice of dictionary.
void Tfmmain::TBItem1Click() {
  velmor::spell::SpellConfigDialog dialog(Addict(), velmor::spell::availableDictionaries(), this);
  dialog.exec();
}

// The spell checker's before-change event: nothing to do.
void Tfmmain::AddictBeforeChange() {}
