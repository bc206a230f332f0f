/*
 * Checks runGuarded and the Messages boxes. A handler that throws, whether a velmor error or a
 * plain std::exception, is stopped; runGuarded returns false and records one error box carrying
 * the exception's text under the application name, while a handler that returns normally records
 * nothing. In scripted mode, questions take queued answers first and the preset answer once the
 * queue is empty. With scripting off, real boxes show their text as plain text. SetUp fixes the
 * application name and clears the record so each test sees only its own boxes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <stdexcept>

#include "core/errors.h"
#include "core/guard.h"
#include "core/messages.h"

using namespace velmor;

class GuardTest : public testing::Test {
 protected:
  void SetUp() override {
    // The caption expected on error boxes is this name.
    QApplication::setApplicationName("Quorrin");
    Messages::setScripted(true);
    // Recorded boxes outlive a test, so the record is emptied to make counts start at zero.
    Messages::clearShown();
  }
};

TEST_F(GuardTest, ErrorStopsHandlerAndShowsItsTextUnderTheApplicationTitle) {
  bool after = false;
  bool completed = runGuarded([&] {
    throw TableClosedError("dbsys: Cannot perform this operation on a closed dataset");
    // Never reached; after staying false shows that the throw left the handler.
    after = true;
  });
  EXPECT_FALSE(completed);
  EXPECT_FALSE(after);
  ASSERT_EQ(Messages::shown().size(), 1u);
  EXPECT_EQ(Messages::shown()[0].kind, BoxKind::ErrorBox);
  EXPECT_EQ(Messages::shown()[0].caption, "Quorrin");
  EXPECT_EQ(Messages::shown()[0].text, "dbsys: Cannot perform this operation on a closed dataset");
}

TEST_F(GuardTest, ForeignExceptionsAreCaughtToo) {
  // The exception's what() text becomes the box text.
  EXPECT_FALSE(runGuarded([] { throw std::out_of_range("index 7"); }));
  EXPECT_EQ(Messages::shownTexts(), QStringList{"index 7"});
}

TEST_F(GuardTest, HandlerThatRunsThroughShowsNothing) {
  EXPECT_TRUE(runGuarded([] {}));
  EXPECT_TRUE(Messages::shown().empty());
}

TEST_F(GuardTest, ScriptedQuestionsTakeQueuedAnswersThenThePreset) {
  Messages::queueAnswer(Answer::No);
  // The first ask takes the queued No; the queue is then empty, so the second returns the preset
  // Yes. Both questions are recorded.
  EXPECT_EQ(Messages::ask(nullptr, "Q", "Add?", {Answer::Yes, Answer::No}, Answer::Yes), Answer::No);
  EXPECT_EQ(Messages::ask(nullptr, "Q", "Add?", {Answer::Yes, Answer::No}, Answer::Yes), Answer::Yes);
  EXPECT_EQ(Messages::shownTexts(), (QStringList{"Add?", "Add?"}));
}

// A message quoting what a user typed shows it as typed: "<b>" is no markup there.
TEST_F(GuardTest, MessageBoxesShowTheirTextPlain) {
  // Real boxes are needed here, because only a shown QMessageBox can be asked for its text format.
  Messages::setScripted(false);
  const QString text = "'<b>50%</b> & <i>x' is not a valid integer value";
  Qt::TextFormat shownAs = Qt::RichText;
  QString shownText;
  auto look = [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shownAs = box->textFormat();
      shownText = box->text();
      box->accept();
    }
  };
  // A zero timer fires inside the modal box's own event loop, where it reads the active box and
  // accepts it so that error() returns.
  QTimer::singleShot(0, look);
  Messages::error(nullptr, text);
  EXPECT_EQ(shownAs, Qt::PlainText);
  EXPECT_EQ(shownText, text);
  // Reset so that the second check cannot pass on the value read from the first box.
  shownAs = Qt::RichText;
  QTimer::singleShot(0, look);
  Messages::ask(nullptr, "Q", text, {Answer::Yes, Answer::No}, Answer::Yes);
  EXPECT_EQ(shownAs, Qt::PlainText);
  // Restores scripted boxes for the tests that run later in the same process.
  Messages::setScripted(true);
}
