/*
 * Builds the backup and restore window in code at fixed pixel positions, connects the buttons and
 * menu items to the handlers, and runs a backup or restore while a bar and a label show progress.
 * On the first show the window is centred, the argument hides one of the two operations, and the
 * data folder field is filled from the alias entry. After that, a queued call applies the stored
 * archive name and start folder. Closing writes ads.ini back, and destruction stores the archive
 * settings. Each operation disables the other buttons while it runs, and failedRunResets enables
 * them again if the work throws.
 */
#include "ubck.h"

#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLinearGradient>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStyle>

#include "backup/fieldedits.h"
#include "core/buttonkeys.h"
#include "core/guard.h"
#include "core/messages.h"

using velmor::Answer;
using velmor::Messages;

TfmBack* fmBack = nullptr;

namespace {

const QString kSection = QStringLiteral("Databases");
const QString kAliasKey = QStringLiteral("velmorcalls");
// The field's text until FormShow reads ads.ini; Button1Click also falls back to it when the field
// is empty.
const QString kDesignDataFolder = QStringLiteral("C:\\Program Files\\Quorrin\\data");
// Start folder of the save dialog until a stored value or a backup replaces it.
const QString kDesignDialogFolder = QStringLiteral("c:\\Program Files\\Quorrin\\data");
// Value names under the product key, read by loadArchiveSettings and written by
// saveArchiveSettings.
const QString kFileNameValue = QStringLiteral("efilelocation_FileName");
const QString kInitialDirValue = QStringLiteral("efilelocation_InitialDir");
const QString kProcessing = QStringLiteral("   Processing Request");

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QColor& colour,
                  const QString& family, int points, int left, int top) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  // Where the Windows face is missing, fall back to faces of about the same width, so
  // the texts fit the window's fixed layout.
  QFont font;
  font.setFamilies({family, QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                    QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans Condensed")});
  font.setPointSize(points);
  label->setFont(font);
  label->move(left, top);
  // adjustSize runs after the font is set, so the label is sized for the text in that font.
  label->adjustSize();
  return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text,
                        QStyle::StandardPixmap picture, int left, int top) {
  auto* button = new QPushButton(parent->style()->standardIcon(picture), text, parent);
  button->setObjectName(QString::fromLatin1(name));
  // Every button gets the same fixed 75 by 25 pixel size.
  button->setGeometry(left, top, 75, 25);
  return button;
}

QAction* makeSeparator(QMenu* menu, const char* name) {
  QAction* separator = menu->addSeparator();
  separator->setObjectName(QString::fromLatin1(name));
  return separator;
}

QAction* makeItem(QMenu* menu, const char* name, const QString& text) {
  QAction* item = menu->addAction(text);
  item->setObjectName(QString::fromLatin1(name));
  return item;
}

// Load and save each open the key anew from the same organisation and application names, so both
// reach the same store.
QSettings productKey() { return QSettings(QStringLiteral("BrackwynSoft"), QStringLiteral("Quorrin")); }

}  // namespace

QString StripAliasSuffix(const QString& alias) {
  qsizetype end = alias.size();
  while (end > 0 && alias[end - 1] <= QChar(' ')) --end;
  // Example: "C:\data;A \r" becomes "C:\data;A" and then "C:\data". A value of two or fewer
  // characters after trimming gives an empty string.
  return end <= 2 ? QString() : alias.left(end - 2);
}

void TGradientBackground::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The gradient runs from the top to the widget's current height, so it stretches when the window
  // is resized.
  QLinearGradient gradient(0, 0, 0, height());
  gradient.setColorAt(0, QColor(0x00, 0x80, 0x80));  // teal
  gradient.setColorAt(1, QColor(0xC0, 0xC0, 0xC0));  // silver
  painter.fillRect(rect(), gradient);
}

TfmBack::TfmBack(const QString& argument, const QString& adsIni, velmor::backup::InUseCheck inUse,
                 QWidget* parent)
    : QMainWindow(parent),
      argument_(argument),
      inUse_(std::move(inUse)),
      tblads(adsIni),
      iniprop(kSection, {kAliasKey}) {
  tblads.link(&iniprop);
  velmor::pressFocusedButtonsOnEnter();  // Enter presses a focused button, as Space does
  setObjectName(QStringLiteral("fmBack"));
  setWindowTitle(QStringLiteral("Velmor Data System Backup/Restore"));
  resize(318, 317);
  // bindHandlers connects widgets and actions that createComponents and createMenu must already
  // have created, so this order has to stay.
  createComponents();
  createMenu();
  bindHandlers();
  // The stored archive settings take effect once the event loop runs, after FormShow.
  QMetaObject::invokeMethod(this, [this] { velmor::runGuarded([this] { loadArchiveSettings(); }); },
                            Qt::QueuedConnection);
}

TfmBack::~TfmBack() {
  velmor::runGuarded([this] { saveArchiveSettings(); });
  // The global pointer is cleared only while it still points at this window.
  if (fmBack == this) fmBack = nullptr;
}

QString TfmBack::defaultAdsIni() {
  return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ads.ini"));
}

void TfmBack::createComponents() {
  using velmor::backup::FileNameEdit;
  using velmor::backup::FolderEdit;
  vg2Background1 = new TGradientBackground(this);
  vg2Background1->setObjectName(QStringLiteral("vg2Background1"));
  setCentralWidget(vg2Background1);
  QWidget* form = vg2Background1;
  const QString tahoma = QStringLiteral("Tahoma");

  Label1 = makeLabel(form, "Label1",
                     QStringLiteral("Click on the Backup button to perform a file backup.\n"
                                    "Or, Restore to restore prevously saved files."),
                     Qt::white, tahoma, 10, 4, 4);
  // Keeps Label1 at least 295 pixels wide and 32 high, so both of its lines show.
  Label1->resize(std::max(295, Label1->sizeHint().width()), 32);
  Label4 = makeLabel(form, "Label4", QStringLiteral("Main Application cannot be running to process."),
                     Qt::yellow, tahoma, 10, 4, 40);
  Label2 = makeLabel(form, "Label2", QStringLiteral("Location of files to be saved or restored."),
                     Qt::white, tahoma, 10, 4, 60);

  pathFrom = new FolderEdit(form);
  pathFrom->setObjectName(QStringLiteral("pathFrom"));
  pathFrom->setGeometry(4, 76, 297, 21);
  // Design-time text; FormShow replaces it with the folder taken from ads.ini.
  pathFrom->setText(kDesignDataFolder);

  Label3 = makeLabel(form, "Label3", QStringLiteral("Name and location of archive file."), Qt::white,
                     tahoma, 10, 4, 108);

  efilelocation = new FileNameEdit(form);
  efilelocation->setObjectName(QStringLiteral("efilelocation"));
  efilelocation->setGeometry(4, 124, 301, 21);
  efilelocation->setText(QStringLiteral("callfiles.zip"));
  efilelocation->setDialogTitle(QStringLiteral("Select Backup Archive file Location"));
  efilelocation->setFilter(QStringLiteral("*.zip"));
  efilelocation->setInitialDir(kDesignDialogFolder);

  lblMessage = makeLabel(form, "lblMessage",
                         QStringLiteral("Click on the Folder Button to select the file location"),
                         Qt::yellow, tahoma, 10, 8, 148);

  btnBackup = makeButton(form, "btnBackup", QStringLiteral("Backup"), QStyle::SP_DialogSaveButton, 28, 188);
  btnRestore = makeButton(form, "btnRestore", QStringLiteral("Restore"), QStyle::SP_DialogOpenButton, 208, 188);

  Progress = new QProgressBar(form);
  Progress->setObjectName(QStringLiteral("Progress"));
  Progress->setRange(0, 100);
  Progress->setGeometry(27, 216, 121, 17);
  // The bar and the progress label stay hidden until an operation starts.
  Progress->hide();

  btnExit = makeButton(form, "btnExit", QStringLiteral("Exit"), QStyle::SP_DialogCloseButton, 208, 228);

  lblprogress = makeLabel(form, "lblprogress", QString(), QColor(0x00, 0x00, 0x80),
                          QStringLiteral("MS Sans Serif"), 8, 28, 240);
  lblprogress->hide();

  // Tab order starts at the archive name, which matches the focus given in showEvent.
  setTabOrder(efilelocation, pathFrom);
  setTabOrder(pathFrom, btnBackup);
  setTabOrder(btnBackup, btnRestore);
  setTabOrder(btnRestore, btnExit);
}

void TfmBack::createMenu() {
  QMenuBar* MainMenu1 = menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  QMenu* file = MainMenu1->addMenu(QStringLiteral("File"));
  BackupArchivefiles1 = makeItem(file, "BackupArchivefiles1", QStringLiteral("Backup/Archive files"));
  N3 = makeSeparator(file, "N3");
  RestoreSavedfiles1 = makeItem(file, "RestoreSavedfiles1", QStringLiteral("Restore Saved files"));
  N2 = makeSeparator(file, "N2");
  Exit1 = makeItem(file, "Exit1", QStringLiteral("Exit"));
  QMenu* help = MainMenu1->addMenu(QStringLiteral("Help"));
  Help2 = makeItem(help, "Help2", QStringLiteral("Help"));
  N1 = makeSeparator(help, "N1");
  About1 = makeItem(help, "About1", QStringLiteral("About..."));
}

void TfmBack::bindHandlers() {
  using velmor::guardedConnect;
  guardedConnect(btnBackup, &QPushButton::clicked, this, [](TfmBack* w, bool) { w->Button1Click(); });
  guardedConnect(BackupArchivefiles1, &QAction::triggered, this, [](TfmBack* w, bool) { w->Button1Click(); });
  guardedConnect(btnRestore, &QPushButton::clicked, this, [](TfmBack* w, bool) { w->btnRestoreClick(); });
  guardedConnect(RestoreSavedfiles1, &QAction::triggered, this, [](TfmBack* w, bool) { w->btnRestoreClick(); });
  guardedConnect(btnExit, &QPushButton::clicked, this, [](TfmBack* w, bool) { w->btnCloseClick(); });
  guardedConnect(Exit1, &QAction::triggered, this, [](TfmBack* w, bool) { w->btnCloseClick(); });
  guardedConnect(Help2, &QAction::triggered, this, [](TfmBack* w, bool) { w->Help2Click(); });
  guardedConnect(About1, &QAction::triggered, this, [](TfmBack* w, bool) { w->About1Click(); });
}

void TfmBack::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Centring and FormShow happen only on the first show, not each time the window is shown again.
  if (shown_) return;
  shown_ = true;
  if (const QScreen* screen = this->screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  velmor::runGuarded([this] { FormShow(); });
  // Focus goes to the archive name after FormShow has filled the fields.
  efilelocation->setFocus();
}

void TfmBack::FormShow() {
  if (argument_ == QStringLiteral("B")) {
    btnRestore->hide();
    RestoreSavedfiles1->setVisible(false);
    // N3 separates the backup and restore items. It is hidden in both single-operation modes, so
    // the menu has neither two separators in a row nor one at the top.
    N3->setVisible(false);
  } else if (argument_ == QStringLiteral("R")) {
    btnBackup->hide();
    BackupArchivefiles1->setVisible(false);
    N3->setVisible(false);
  }
  tblads.loadAll();
  // Any other argument, empty included, keeps both operations. The trimmed alias replaces the
  // design-time text. An empty or too-short value leaves the field empty, and dataFolder then uses
  // the current directory.
  pathFrom->setText(StripAliasSuffix(iniprop.value(kAliasKey)));
}

void TfmBack::closeEvent(QCloseEvent* event) {
  // The alias entry goes back as it was read, whatever the data folder field now says.
  velmor::runGuarded([this] { tblads.saveAll(); });
  event->accept();
}

void TfmBack::loadArchiveSettings() {
  QSettings key = productKey();
  // Each value is applied only when it is present, so a first run keeps the design-time name and
  // folder.
  if (key.contains(kInitialDirValue)) efilelocation->setInitialDir(key.value(kInitialDirValue).toString());
  if (key.contains(kFileNameValue)) efilelocation->setText(key.value(kFileNameValue).toString());
}

void TfmBack::saveArchiveSettings() {
  QSettings key = productKey();
  key.setValue(kFileNameValue, efilelocation->text());
  key.setValue(kInitialDirValue, efilelocation->initialDir());
  // sync writes the values out at once, while the window is being destroyed.
  key.sync();
}

void TfmBack::showProgress(int position) {
  Progress->setValue(position);
  Progress->show();
  // repaint paints at once, because the work runs inside the click handler without going back to
  // the event loop.
  Progress->repaint();
}

void TfmBack::setProgressText(const QString& text) {
  lblprogress->setText(text);
  lblprogress->adjustSize();
  lblprogress->show();
  lblprogress->repaint();
}

QString TfmBack::dataFolder() const {
  const QString typed = pathFrom->text();
  // An empty field means the current working directory.
  return typed.isEmpty() ? QDir::currentPath() : typed;
}

// A relative name resolves against the current working directory; for example, "callfiles.zip"
// becomes that directory plus "/callfiles.zip".
QString TfmBack::archivePath() const { return QFileInfo(efilelocation->text()).absoluteFilePath(); }

void TfmBack::Button1Click() {
  btnExit->setEnabled(false);
  btnRestore->setEnabled(false);
  showProgress(1);
  setProgressText(kProcessing);
  // The save dialog's next start folder follows the data folder field, or the design folder when
  // the field is empty. The destructor stores it for the next run.
  efilelocation->setInitialDir(pathFrom->text().isEmpty() ? kDesignDataFolder : pathFrom->text());

  // Maps the callback's mask argument to a bar position: 0 gives 25, 1 gives 50, 2 gives 75 and 3
  // gives 100.
  static constexpr int kPositionAfterMask[] = {25, 50, 75, 100};
  // Only btnRestore and btnExit were disabled here, so only they are enabled again on failure. The
  // completion text below is reached only when writeBackup returns.
  failedRunResets(btnRestore, [&] {
    velmor::backup::writeBackup(dataFolder(), archivePath(), inUse_,
                                [this](int mask) { showProgress(kPositionAfterMask[mask]); });
  });

  btnExit->setEnabled(true);
  btnRestore->setEnabled(true);
  setProgressText(QStringLiteral("Backup Completed - Click Exit"));
  btnExit->setFocus();
}

void TfmBack::btnRestoreClick() {
  btnExit->setEnabled(false);
  btnBackup->setEnabled(false);
  showProgress(1);
  setProgressText(kProcessing);

  velmor::backup::ArchiveReader archive;
  // An archive that cannot be opened ends the operation before anything is extracted.
  if (!archive.open(archivePath())) {
    Messages::error(this, QStringLiteral("Files do not exist in this folder.  Try again."));
    // Let the user correct the name and try again, or leave.
    btnExit->setEnabled(true);
    btnBackup->setEnabled(true);
    return;
  }
  const QString base = dataFolder();
  showProgress(25);
  velmor::backup::RestoreReport report;
  failedRunResets(btnBackup, [&] {
    report = archive.extractAll(
        base,
        [this](const QString& target) {
          return Messages::ask(this, QStringLiteral("Confirm"),
                               QStringLiteral("The file %1 already exists.\nOverwrite it with the file from the archive?")
                                   .arg(QDir::toNativeSeparators(target)),
                               {Answer::Yes, Answer::No, Answer::NoToAll, Answer::YesToAll}, Answer::Yes);
        },
        inUse_);
  });
  showProgress(50);
  archive.close();
  showProgress(100);

  btnExit->setEnabled(true);
  btnBackup->setEnabled(true);
  setProgressText(QStringLiteral("Restore Completed - Click Exit"));
  btnExit->setFocus();
  // Entries that extractAll refused are listed after the completion text, one per line.
  if (!report.refused.isEmpty()) {
    Messages::warning(this, QStringLiteral("These entries of the archive were not restored:\n") +
                                report.refused.join('\n'));
  }
}

void TfmBack::failedRunResets(QPushButton* otherFunction, const std::function<void()>& work) {
  try {
    work();
  } catch (...) {
    // The error box follows; nothing is going on any more, so the window does not say so.
    Progress->hide();
    lblprogress->hide();
    btnExit->setEnabled(true);
    // otherFunction is the operation button that the caller disabled.
    otherFunction->setEnabled(true);
    // Rethrowing sends the failure on to the caller, so the completion steps after failedRunResets
    // are skipped.
    throw;
  }
}

void TfmBack::btnCloseClick() { close(); }

void TfmBack::Help2Click() {
  Messages::information(this, QStringLiteral("Sorry, ther is no Help file associated with this application.  Please \n"
                                             "check the Main applications help file for assistance."));
}

void TfmBack::About1Click() {
  Messages::information(this, QStringLiteral("Velmor Data Backup\n  Version 1.00"));
}
