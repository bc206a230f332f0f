#include "uoptions.h"
#include "dialogkeys.h"
#include "fonts.h"

#include <QAction>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

#include "core/guard.h"
#include "core/nextcontrol.h"
#include "startup.h"
#include "uAboutBox.h"
#include "udm.h"
#include "umain.h"
#include "widgets/dbcheckbox.h"
#include "widgets/dbedits.h"
#include "widgets/dblookupcombo.h"
#include "widgets/gradientpanel.h"
#include "widgets/menus.h"

TfmOptions* fmOptions = nullptr;

namespace {

// The window's outer size is 499 x 331; a sizable frame takes 4 pixels a side and the
// title bar 23 more, which leaves this client area (the menu bar lies inside it).
constexpr int kClientWidth = 491;
constexpr int kClientHeight = 300;

constexpr int kOptionTop = 28;
constexpr int kOptionPitch = 19;
constexpr int kMaskTop = 172;
constexpr int kMaskPitch = 21;

QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& place) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setTextFormat(Qt::PlainText);
  l->setGeometry(place);
  l->setFont(tahoma(11));
  return l;
}

QAction* menuItem(TfmOptions* window, QMenu* menu, const char* name, const QString& caption,
                  void (TfmOptions::*handler)()) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(QString::fromLatin1(name));
  velmor::guardedConnect(a, &QAction::triggered, window,
                         [handler](TfmOptions* w, bool) { (w->*handler)(); });
  return a;
}

// A record's changes that an editor still holds reach the row, then the row is posted
// when it holds any.
void postWhenModified(DataSource& source) {
  TableComponent* table = source.dataSet();
  if (!table->isActive()) return;
  source.handOverPendingText();
  if (table->modified()) table->post();
}

}  // namespace

TfmOptions::TfmOptions(QWidget* parent) : QDialog(parent) {
  setObjectName("fmOptions");
  setWindowTitle("Setup Options");
  resize(kClientWidth, kClientHeight);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  Shader1 = new velmor::GradientPanel(this);
  Shader1->setObjectName("Shader1");
  Shader1->setColors(QColor(240, 251, 255), QColor(192, 192, 192));
  Shader1->setSteps(100);
  layout->addWidget(Shader1);
  createMenuBar();
  layout->setMenuBar(TBToolbar1);

  lblHeading = label(Shader1, "lblHeading", "System Setup Options", QRect(8, 4, 300, 18));
  lblHeading->setFont(tahoma(13, true));
  // Close comes first in the focus chain, so the focus starts there.
  btnClose = new QPushButton("Close", Shader1);
  btnClose->setObjectName("btnClose");
  btnClose->setGeometry(400, 246, 75, 25);
  btnClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  // Enter presses the focused button only (keyPressEvent): no default button.
  btnClose->setAutoDefault(false);
  velmor::guardedConnect(btnClose, &QPushButton::clicked, this, [](TfmOptions* w, bool) { w->Close1Click(); });

  createOptions();
  createCountryAndMasks();
  setTabOrder();
}

void TfmOptions::createMenuBar() {
  TBToolbar1 = new QMenuBar(this);
  TBToolbar1->setObjectName("TBToolbar1");
  TBToolbar1->setNativeMenuBar(false);
  TBToolbar1->setFixedHeight(23);

  QMenu* file = TBToolbar1->addMenu("File");
  velmor::keepLeadingSeparator(file);
  file->addSeparator();
  Close1 = menuItem(this, file, "Close1", "Close", &TfmOptions::Close1Click);

  Edit1 = TBToolbar1->addMenu("Edit");
  Edit1->setObjectName("Edit1");
  ShowPhoneEntryMask1 = menuItem(this, Edit1, "ShowPhoneEntryMask1", "Show Phone Entry Mask",
                                 &TfmOptions::ShowPhoneEntryMask1Click);
  ShowPhoneEntryMask1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
  Edit1->menuAction()->setVisible(false);
  // The menu is never shown; the item, held by the window too, keeps its shortcut
  // working wherever the focus is in the dialog.
  ShowPhoneEntryMask1->setShortcutContext(Qt::WindowShortcut);
  addAction(ShowPhoneEntryMask1);

  QMenu* help = TBToolbar1->addMenu("Help");
  Help2 = menuItem(this, help, "Help2", "Help", &TfmOptions::Help2Click);
  help->addSeparator();
  About1 = menuItem(this, help, "About1", "About...", &TfmOptions::About1Click);
}

void TfmOptions::createOptions() {
  struct Option {
    velmor::DbCheckBox** box;
    const char* boxName;
    QLabel** label;
    const char* labelName;
    const char* field;
    const char* text;
  };
  const Option options[] = {
      {&echkTabs, "echkTabs", &lblTabs, "lblTabs", "qopt02",
       "Use the Tab key to jump from Details to Actions Memo fields."},
      {&echknoadding, "echknoadding", &lblnoadding, "lblnoadding", "qopt10",
       "Make the default answer to NO on adding Callers to database if they do not exist. "},
      {&echknoreguarding, "echknoreguarding", &lblnoreguarding, "lblnoreguarding", "qopt11",
       "Make the default answer to NO on adding Regardings to database if they do not exist. "},
      {&echkautoadd, "echkautoadd", &lblautoadd, "lblautoadd", "qopt03",
       "Automatically Add all Names to Caller database if they do not exist without prompting."},
      {&echkChangeCompanyHeading, "echkChangeCompanyHeading", &lblChangeCompanyHeading,
       "lblChangeCompanyHeading", "qopt04", "Change the Heading of \"Company\" to \"Name\"."},
      {&chkdate, "chkdate", &lbldate, "lbldate", "qopt20",
       "Checked = date format MM/DD/YYYY, Unchecked = DD/MM/YYYY."},
  };
  int top = kOptionTop;
  for (const Option& o : options) {
    auto* box = new velmor::DbCheckBox(Shader1);
    box->setObjectName(QString::fromLatin1(o.boxName));
    box->setGeometry(16, top, 17, 17);
    box->setPostOnClick(true);
    if (dm) box->bind(&dm->dssys, QString::fromLatin1(o.field));
    *o.box = box;
    *o.label = label(Shader1, o.labelName, QString::fromLatin1(o.text), QRect(38, top, 445, 17));
    top += kOptionPitch;
  }
  lblautoadd->setToolTip(
      "This option supersedes the default NO on adding Callers selection above.  This will "
      "automatically add all Callers to Caller database without prompting.");
}

void TfmOptions::createCountryAndMasks() {
  eCountryList = new velmor::DbListCombo(Shader1);
  eCountryList->setObjectName("eCountryList");
  eCountryList->setGeometry(16, 144, 110, 21);
  eCountryList->setFont(tahoma(11));
  eCountryList->setItems({"USA", "CANADA", "AUSTRALIA", "UK", "OTHER"});
  if (dm) eCountryList->bind(&dm->dsmask, "Country");
  lblCountry = label(Shader1, "lblCountry", "Select your Country to define area codes layout.",
                     QRect(132, 146, 350, 17));

  struct Mask {
    velmor::DbTextEdit** editor;
    const char* editorName;
    QLabel** label;
    const char* labelName;
    const char* field;
    const char* text;
  };
  const Mask masks[] = {
      {&eusmask, "eusmask", &lblusmask, "lblusmask", "USMask", "USA Phone # Mask Settings"},
      {&ecanadamask, "ecanadamask", &lblcanadamask, "lblcanadamask", "CanadaMask",
       "CANADA Phone # Mask Settings"},
      {&eaustraliamask, "eaustraliamask", &lblaustraliamask, "lblaustraliamask", "AustraliaMask",
       "AUSTRALIA Phone # Mask Settings"},
      {&eukmask, "eukmask", &lblukmask, "lblukmask", "UKMask", "UK Phone # Mask Settings"},
      {&eother1mask, "eother1mask", &lblother1mask, "lblother1mask", "Other1Mask",
       "OTHER Phone # Mask Settings"},
  };
  int top = kMaskTop;
  for (const Mask& m : masks) {
    auto* editor = new velmor::DbTextEdit(Shader1);
    editor->setObjectName(QString::fromLatin1(m.editorName));
    editor->setGeometry(16, top, 150, 20);
    editor->setFont(tahoma(11));
    editor->setMaxLength(30);
    if (dm) editor->bind(&dm->dsmask, QString::fromLatin1(m.field));
    // Enter moves on as Tab does, as in every entry field.
    editor->setKeyHandler([this](QKeyEvent& key) {
      if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) return false;
      velmor::postNextControl(this);
      return true;
    });
    *m.editor = editor;
    *m.label = label(Shader1, m.labelName, QString::fromLatin1(m.text), QRect(172, top + 1, 210, 17));
    top += kMaskPitch;
  }
}

// Close first, so that the focus starts there; then the options, the country and the
// masks.
void TfmOptions::setTabOrder() {
  QWidget* order[] = {btnClose, echkTabs, echknoadding, echknoreguarding, echkautoadd,
                      echkChangeCompanyHeading, chkdate, eCountryList, eusmask, ecanadamask,
                      eaustraliamask, eukmask, eother1mask};
  for (size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

QList<velmor::DbTextEdit*> TfmOptions::maskEditors() const {
  return {eusmask, ecanadamask, eaustraliamask, eukmask, eother1mask};
}

QList<QLabel*> TfmOptions::maskLabels() const {
  return {lblusmask, lblcanadamask, lblaustraliamask, lblukmask, lblother1mask};
}

void TfmOptions::setMasksVisible(bool visible) {
  for (QWidget* w : maskEditors()) w->setVisible(visible);
  for (QWidget* w : maskLabels()) w->setVisible(visible);
}

// Every opening starts with the masks hidden and the focus on Close, whatever the last
// one showed or left the focus on.
void TfmOptions::FormShow() {
  setMasksVisible(false);
  btnClose->setFocus(Qt::OtherFocusReason);
}

void TfmOptions::ShowPhoneEntryMask1Click() { setMasksVisible(true); }

// The options are posted at each click already; a typed mask is posted here. A post
// that fails leaves the dialog open.
void TfmOptions::Close1Click() {
  postWhenModified(dm->dssys);
  postWhenModified(dm->dsmask);
  accept();
}

void TfmOptions::Help2Click() { showHelpContents(this); }

// Not modal: the box stays usable beside the dialog.
void TfmOptions::About1Click() { showAboutBox(this); }

// Only Close stores a mask: a change still pending in the Phone mask record (or, for
// the same reason, in the System record) is dropped, and the editors show the stored
// values again. Left pending, the next move of the record would post it.
void TfmOptions::reject() {
  if (dm) {
    velmor::runGuarded([] {
      for (TableComponent* table : {&dm->dbsys, &dm->dbmask})
        if (table->isActive()) table->cancel();
    });
  }
  for (velmor::DbTextEdit* editor : maskEditors()) editor->link().reset();
  QDialog::reject();
}

void TfmOptions::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  // Centred over the main window the first time; later shows keep the last place.
  if (!placed_ && fmmain) {
    move(fmmain->frameGeometry().center() - frameGeometry().center() + pos());
    placed_ = true;
  }
  velmor::runGuarded([this] { FormShow(); });
}

// Enter presses the focused button and does nothing elsewhere (the check boxes and the
// country list have no Enter handling); Escape does nothing: there is no cancel button.
void TfmOptions::keyPressEvent(QKeyEvent* event) {
  if (handleDialogEnterAndEscape(this, event)) return;
  QDialog::keyPressEvent(event);
}
