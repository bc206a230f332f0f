#include "uquestion.h"
#include "dialogkeys.h"
#include "fonts.h"

#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>

#include "core/guard.h"
#include "umain.h"
#include "widgets/gradientpanel.h"

Tfmquestion* fmquestion = nullptr;

namespace {

constexpr int kClientWidth = 221;
constexpr int kClientHeight = 99;
constexpr int kBorder = 1;

QPushButton* answerButton(QWidget* parent, const char* name, const QString& caption,
                          QStyle::StandardPixmap picture, const QRect& place) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(place);
  button->setIcon(parent->style()->standardIcon(picture));
  // Neither button is the dialog's default: Enter presses the focused one only.
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

}  // namespace

Tfmquestion::Tfmquestion(QWidget* parent) : QDialog(parent) {
  setObjectName("fmquestion");
  setWindowTitle("Answer Yes or No");
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  // The 1-pixel border around the client area is the window's own dark background.
  setFixedSize(kClientWidth + 2 * kBorder, kClientHeight + 2 * kBorder);
  setStyleSheet("Tfmquestion { background: #404040; }");

  Shader1 = new velmor::GradientPanel(this);
  Shader1->setObjectName("Shader1");
  Shader1->setGeometry(kBorder, kBorder, kClientWidth, kClientHeight);
  Shader1->setColors(QColor(0, 0, 255), QColor(192, 192, 192));
  Shader1->setSteps(100);

  EllipsLabel1 = new QLabel("This is a new value, should it be added to the database?", Shader1);
  EllipsLabel1->setObjectName("EllipsLabel1");
  EllipsLabel1->setGeometry(8, 8, 188, 32);
  EllipsLabel1->setAlignment(Qt::AlignCenter);
  EllipsLabel1->setWordWrap(true);
  EllipsLabel1->setTextFormat(Qt::PlainText);
  EllipsLabel1->setAttribute(Qt::WA_TranslucentBackground);
  EllipsLabel1->setFont(tahoma(13));
  EllipsLabel1->setStyleSheet("color: silver; background: transparent;");

  btnYes = answerButton(Shader1, "btnYes", "Yes", QStyle::SP_DialogYesButton, QRect(10, 63, 75, 25));
  btnNo = answerButton(Shader1, "btnNo", "No", QStyle::SP_DialogNoButton, QRect(138, 63, 75, 25));
  setTabOrder(btnYes, btnNo);

  velmor::guardedConnect(btnYes, &QPushButton::clicked, this, [](Tfmquestion* w, bool) { w->btnYesClick(); });
  velmor::guardedConnect(btnNo, &QPushButton::clicked, this, [](Tfmquestion* w, bool) { w->btnNoClick(); });
}

bool Tfmquestion::ask(const QString& preset) {
  questionAnswer = preset;
  exec();
  return questionAnswer == QLatin1String("Yes");
}

// The focus follows the preset: "No" on No; "Yes", or any other value (an asking code
// that preset nothing), on Yes, where the window puts it first.
void Tfmquestion::FormShow() {
  if (questionAnswer == QLatin1String("No"))
    btnNo->setFocus(Qt::OtherFocusReason);
  else
    btnYes->setFocus(Qt::OtherFocusReason);
}

void Tfmquestion::btnYesClick() {
  questionAnswer = QStringLiteral("Yes");
  accept();
}

void Tfmquestion::btnNoClick() {
  questionAnswer = QStringLiteral("No");
  reject();
}

void Tfmquestion::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  // Centred over the main window the first time; later shows keep the last place.
  if (!placed_ && fmmain) {
    move(fmmain->frameGeometry().center() - rect().center());
    placed_ = true;
  }
  velmor::runGuarded([this] { FormShow(); });
}

// Enter presses the focused button, as Space does; Escape does nothing, since there is
// no cancel button.
void Tfmquestion::keyPressEvent(QKeyEvent* event) {
  if (handleDialogEnterAndEscape(this, event)) return;
  QDialog::keyPressEvent(event);
}
