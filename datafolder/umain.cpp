/*
 * Builds and runs the setup window: a menu and two flat buttons on a gradient, a label showing the
 * alias value held in ads.ini, and a status line. tblads reads and writes ads.ini through iniprop,
 * whose velmorcalls entry under Databases is the value shown and set. btnSetClick asks for a
 * folder and tests it for sys.adt through the replaceable fileExists. Only then does it write the
 * folder with ";A" and save at once. The file is reloaded on each show and saved again on close
 * or, failing that, on destruction.
 */
#include "umain.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>

#include "application.h"
#include "core/buttonkeys.h"
#include "core/guard.h"
#include "flatbutton.h"
#include "gradientbackground.h"
#ifdef VELMOR_HAVE_HELP
#include "help/help.h"
#endif

velmor::netset::Tfmmain* fmmain = nullptr;

namespace velmor::netset {
namespace {

// iniprop reads and writes only this section and key of ads.ini.
const QString kSection = QStringLiteral("Databases");
const QString kAliasKey = QStringLiteral("velmorcalls");

const QColor kTeal(0, 128, 128);
const QColor kSilver(192, 192, 192);
const QColor kButtonColour(255, 255, 204);

// The window measures 624 x 192 with its frame; the frame it was laid out for took
// 8 pixels across and 27 down (title bar and borders), which leaves this for the
// menu bar and the client area.
constexpr int kWindowWidth = 624;
// resize gives the client area 616 x 165 (624 - 8, 192 - 27), and the centring below uses the full
// 624 x 192.
constexpr int kWindowHeight = 192;
constexpr int kFrameWidth = 8;
constexpr int kFrameHeight = 27;

QFont tahoma(int points) { return QFont(QStringLiteral("Tahoma"), points); }

// adjustSize runs after the text and font are set, so the label fits its text; callers that need a
// fixed box, such as lblerror, set one afterwards.
QLabel* label(QWidget* parent, const char* name, const QString& text, QColor colour,
              int points, QPoint at) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setFont(tahoma(points));
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, colour);
  l->setPalette(p);
  l->move(at);
  l->adjustSize();
  return l;
}

// Binds a handler without parameters to a signal that carries a "checked" flag.
template <typename Sender, typename Signal>
void bind(Sender* sender, Signal signal, Tfmmain* window, void (Tfmmain::*handler)()) {
  // The signal's bool is dropped, so one handler serves both buttons and menu actions.
  guardedConnect(sender, signal, window, [handler](Tfmmain* w, bool) { (w->*handler)(); });
}

}  // namespace

// tblads is built on the ads.ini path and linked to iniprop before anything loads; fileExists
// starts as the real file test and tests may replace it. pressFocusedButtonsOnEnter needs the
// QApplication, which must already exist.
Tfmmain::Tfmmain(const QString& adsIni, QWidget* parent)
    : QMainWindow(parent),
      tblads(adsIni),
      iniprop(kSection, {kAliasKey}),
      fileExists(&Tfmmain::isSystemTableFile) {
  setObjectName(QStringLiteral("fmmain"));
  tblads.link(&iniprop);
  pressFocusedButtonsOnEnter();  // Enter presses a focused button, as Space does
  buildComponents();
  bindHandlers();
}

// saved_ is set before saveAll in saveStoredValue, so a close whose save failed also skips this
// second attempt.
Tfmmain::~Tfmmain() {
  // A window destroyed without an accepted close still saves, once.
  if (!saved_) runGuarded([this] { saveStoredValue(); });
}

void Tfmmain::buildComponents() {
  setWindowTitle(
      QStringLiteral("Set Workstation Configuration for Velmor Network Edition Software"));
  setFont(tahoma(8));

  MainMenu1 = menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  File1 = MainMenu1->addMenu(QStringLiteral("File"));
  File1->setObjectName(QStringLiteral("File1"));
  SetLocation1 = File1->addAction(QStringLiteral("Set Brackwyn Software Network File Location"));
  SetLocation1->setObjectName(QStringLiteral("SetLocation1"));
  File1->addSeparator();
  Exit1 = File1->addAction(QStringLiteral("Exit"));
  Exit1->setObjectName(QStringLiteral("Exit1"));
  Help1 = MainMenu1->addAction(QStringLiteral("Help"));
  Help1->setObjectName(QStringLiteral("Help1"));

  vg2Background1 = new GradientBackground(kTeal, kSilver, this);
  vg2Background1->setObjectName(QStringLiteral("vg2Background1"));
  setCentralWidget(vg2Background1);

  Label2 = label(vg2Background1, "Label2", QStringLiteral("Current Location:"), Qt::white, 8,
                 {4, 8});
  dunmere = label(vg2Background1, "dunmere", QStringLiteral("Current File Location"),
                  Qt::yellow, 8, {92, 8});
  dunmere->setTextFormat(Qt::PlainText);  // a folder's name, shown as it is

  Label1 = new QLabel(
      QStringLiteral("Click on the Set Location button below to select the location of the "
                     "Velmor Software data files.  This needs to be done \n"
                     "once on each workstation to set up the system to correctly locate the "
                     "system files."),
      vg2Background1);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Label1->setGeometry(12, 32, 585, 26);

  lblerror = label(vg2Background1, "lblerror", QString(), Qt::red, 12, {132, 68});
  lblerror->setAlignment(Qt::AlignCenter);
  lblerror->setFixedSize(359, 19);
  QPalette white = lblerror->palette();
  white.setColor(QPalette::Window, Qt::white);
  lblerror->setPalette(white);
  lblerror->setAutoFillBackground(true);
  lblerror->hide();

  btnSet = new FlatButton(QStringLiteral("Set Location"), kButtonColour, vg2Background1);
  btnSet->setObjectName(QStringLiteral("btnSet"));
  btnSet->setGeometry(56, 96, 81, 23);
  btnExit = new FlatButton(QStringLiteral("Exit"), kButtonColour, vg2Background1);
  btnExit->setObjectName(QStringLiteral("btnExit"));
  btnExit->setGeometry(480, 96, 81, 23);
  // Tab from Exit goes to Set Location.
  setTabOrder(btnExit, btnSet);

  resize(kWindowWidth - kFrameWidth, kWindowHeight - kFrameHeight);
  const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
  // virtualGeometry spans every screen of the primary screen's virtual desktop. Subtracting half
  // the framed size, (312, 96), places the window's centre at that area's centre.
  move(desktop.center() - QPoint(kWindowWidth / 2, kWindowHeight / 2));
}

void Tfmmain::bindHandlers() {
  bind(btnSet, &QToolButton::clicked, this, &Tfmmain::btnSetClick);
  bind(SetLocation1, &QAction::triggered, this, &Tfmmain::btnSetClick);
  bind(btnExit, &QToolButton::clicked, this, &Tfmmain::btnExitClick);
  bind(Exit1, &QAction::triggered, this, &Tfmmain::btnExitClick);
  bind(Help1, &QAction::triggered, this, &Tfmmain::Help1Click);
}

// A folder that happens to be named sys.adt fails this test.
bool Tfmmain::isSystemTableFile(const QString& path) { return QFileInfo(path).isFile(); }

// This is the stored text as written, including the ";A" that btnSetClick appends: choosing
// /srv/calls shows "/srv/calls;A".
QString Tfmmain::heldValue() const { return iniprop.value(kAliasKey); }

void Tfmmain::showHeldValue() {
  dunmere->setText(heldValue());
  dunmere->adjustSize();
}

void Tfmmain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Restoring a minimized window is no new show.
  if (event->spontaneous()) return;
  // The first show loads and then moves focus to Exit; FormShow below loads once more, so the
  // first show reads the file twice.
  if (!shownBefore_) {
    shownBefore_ = true;
    // The storage loads before the window's own handler on the first show.
    runGuarded([this] { tblads.loadAll(); });
    btnExit->setFocus();
  }
  runGuarded([this] { FormShow(); });
}

// QMainWindow accepts the close by default, so saving and emitting closed follow unless a handler
// refused it.
void Tfmmain::closeEvent(QCloseEvent* event) {
  QMainWindow::closeEvent(event);
  if (!event->isAccepted()) return;
  // A failed save shows the error box; the window closes all the same.
  runGuarded([this] { saveStoredValue(); });
  emit closed();
}

// The flag goes first so that a throwing saveAll still counts as the one save.
void Tfmmain::saveStoredValue() {
  saved_ = true;
  tblads.saveAll();
}

void Tfmmain::FormShow() {
  tblads.loadAll();
  showHeldValue();
}

// The file is reloaded before the dialog opens, so the shown value is current and the status line
// starts blank.
void Tfmmain::btnSetClick() {
  tblads.loadAll();
  showHeldValue();
  lblerror->clear();
  lblerror->hide();

  const std::optional<QString> folder = dlgdir.execute(this);
  if (!folder) return;  // a cancelled dialog changes nothing

  // The root "/" gives "//sys.adt", which the file test accepts.
  const QString tablePath = *folder + QStringLiteral("/sys.adt");
  if (!fileExists(tablePath)) lblerror->setText(QString::fromLatin1(kFilesMissingText));
  lblerror->show();
  // A missing file leaves the warning shown and ads.ini untouched; a present one goes on to
  // replace the blank status line with the success text.
  if (!fileExists(tablePath)) return;

  iniprop.setValue(kAliasKey, *folder + QStringLiteral(";A"));
  // The new location is written at once rather than on close.
  tblads.saveAll();
  lblerror->setText(QString::fromLatin1(kLocationSetText));
  lblerror->show();
  showHeldValue();
}

// close() goes through closeEvent, which saves again and emits closed, ending the program.
void Tfmmain::btnExitClick() { close(); }

// Built without VELMOR_HAVE_HELP, the Help menu does nothing.
void Tfmmain::Help1Click() {
#ifdef VELMOR_HAVE_HELP
  help::showContents(this, applicationHelpFile(), false);
#endif
}

}  // namespace velmor::netset
