// The Yes/No question: its window, the focus following the preset answer, the keys and
// the buttons, and a close without a button keeping the preset.
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QWindow>
#include <functional>

#include "mainwindowfixture.h"
#include "uquestion.h"
#include "widgets/gradientpanel.h"

namespace {

// A close asked for by the window system (Alt+F4).
void closeByWindowSystem(QWidget* window) {
  QCloseEvent close;
  QCoreApplication::sendEvent(window->windowHandle(), &close);
  QApplication::processEvents();
}

}  // namespace

class QuestionTest : public MainWindowTest {
 protected:
  struct Asked {
    bool yes;             // what ask() returned
    QString answer;       // the Question answer afterwards
    QString focusAtShow;  // the focused button when the window came up
  };

  // Asks with `preset`; `act` runs once the window is shown and active, and is expected
  // to close it. A window left open fails the test.
  Asked ask(const QString& preset, const std::function<void()>& act) {
    Asked asked;
    QTimer::singleShot(0, fmquestion, [&] {
      if (!QTest::qWaitForWindowActive(fmquestion)) ADD_FAILURE() << "the question is not active";
      asked.focusAtShow = focusName();
      act();
    });
    QTimer::singleShot(10000, fmquestion, [] {
      if (!fmquestion->isVisible()) return;
      ADD_FAILURE() << "the question stayed open";
      fmquestion->hide();
    });
    asked.yes = fmquestion->ask(preset);
    asked.answer = questionAnswer;
    return asked;
  }

 public:
  void pressOnFocus(Qt::Key k) { key(QApplication::focusWidget(), k); }
};

TEST_F(QuestionTest, WindowIsABorderlessBoxWithTheFixedMessageAndTwoButtons) {
  start();
  EXPECT_EQ(fmquestion->windowTitle(), "Answer Yes or No");
  EXPECT_TRUE(fmquestion->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(fmquestion->Shader1->size(), QSize(221, 99));
  EXPECT_EQ(fmquestion->size(), QSize(223, 101));  // a 1-pixel border around it
  EXPECT_EQ(fmquestion->EllipsLabel1->text(), "This is a new value, should it be added to the database?");
  EXPECT_EQ(fmquestion->EllipsLabel1->geometry(), QRect(8, 8, 188, 32));
  EXPECT_TRUE(fmquestion->EllipsLabel1->wordWrap());
  struct Button {
    QPushButton* button;
    const char* caption;
    QRect place;
  } buttons[] = {{fmquestion->btnYes, "Yes", QRect(10, 63, 75, 25)},
                 {fmquestion->btnNo, "No", QRect(138, 63, 75, 25)}};
  for (const Button& b : buttons) {
    SCOPED_TRACE(b.caption);
    EXPECT_EQ(b.button->text(), b.caption);
    EXPECT_EQ(b.button->geometry(), b.place);
    EXPECT_FALSE(b.button->isDefault());
    EXPECT_FALSE(b.button->autoDefault());
  }

  // Centred over the main window, and modal over it.
  fmmain->move(100, 50);
  QPoint centre;
  bool modal = false;
  ask("Yes", [&] {
    centre = fmquestion->frameGeometry().center();
    modal = QApplication::activeModalWidget() == fmquestion;
    fmquestion->btnYes->click();
  });
  EXPECT_LE((centre - fmmain->frameGeometry().center()).manhattanLength(), 2);
  EXPECT_TRUE(modal);
}

TEST_F(QuestionTest, FocusFollowsThePresetAndEachWayOfAnsweringSetsTheAnswer) {
  start();
  // Run one after the other on the one window, so each show follows its own preset
  // whatever the show before it left.
  struct Case {
    const char* what;
    const char* preset;
    std::function<void(QuestionTest&)> act;
    const char* focusAtShow;
    const char* answer;
  } cases[] = {
      {"No, Enter", "No", [](QuestionTest& t) { t.pressOnFocus(Qt::Key_Return); }, "btnNo", "No"},
      {"Yes, Enter", "Yes", [](QuestionTest& t) { t.pressOnFocus(Qt::Key_Return); }, "btnYes", "Yes"},
      {"No, click on Yes", "No",
       [](QuestionTest&) { QTest::mouseClick(fmquestion->btnYes, Qt::LeftButton); }, "btnNo", "Yes"},
      {"Yes, click on No", "Yes",
       [](QuestionTest&) { QTest::mouseClick(fmquestion->btnNo, Qt::LeftButton); }, "btnYes", "No"},
      {"No, Space", "No", [](QuestionTest& t) { t.pressOnFocus(Qt::Key_Space); }, "btnNo", "No"},
      {"Yes, Tab to No, keypad Enter", "Yes",
       [](QuestionTest& t) {
         t.pressOnFocus(Qt::Key_Tab);
         t.pressOnFocus(Qt::Key_Enter);
       },
       "btnYes", "No"},
      {"Yes, Alt+F4", "Yes", [](QuestionTest&) { closeByWindowSystem(fmquestion); }, "btnYes", "Yes"},
      {"No, Alt+F4", "No", [](QuestionTest&) { closeByWindowSystem(fmquestion); }, "btnNo", "No"},
      // An asking code that preset nothing: the focus on Yes, the value left as it was.
      {"neither, Alt+F4", "maybe", [](QuestionTest&) { closeByWindowSystem(fmquestion); }, "btnYes",
       "maybe"},
      {"empty, Enter", "", [](QuestionTest& t) { t.pressOnFocus(Qt::Key_Return); }, "btnYes", "Yes"},
      {"yes in small letters, Alt+F4", "yes", [](QuestionTest&) { closeByWindowSystem(fmquestion); },
       "btnYes", "yes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Asked asked = ask(c.preset, [&] { c.act(*this); });
    EXPECT_EQ(asked.focusAtShow, QString(c.focusAtShow));
    EXPECT_EQ(asked.answer, QString(c.answer));
    EXPECT_EQ(asked.yes, asked.answer == "Yes");
    EXPECT_FALSE(fmquestion->isVisible());
  }
}

TEST_F(QuestionTest, EscapeDoesNothing) {
  start();
  const Asked asked = ask("No", [&] {
    pressOnFocus(Qt::Key_Escape);
    EXPECT_TRUE(fmquestion->isVisible());
    EXPECT_EQ(questionAnswer, "No");
    EXPECT_EQ(focusName(), "btnNo");
    fmquestion->btnNo->click();
  });
  EXPECT_EQ(asked.answer, "No");
}
