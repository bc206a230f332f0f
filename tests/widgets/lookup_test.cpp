// The lookup combo box: its list, the new-text event raised once per confirmed text
// that the list does not hold, the close-up event, list-only choice, and the fixed-list
// box that posts when an entry is chosen.
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "core/messages.h"
#include "rowcolours.h"
#include "scratchtables.h"
#include "widgets/dblookupcombo.h"

namespace velmor {
namespace {

using State = data::TableComponent::State;

class LookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Messages::setScripted(true);
    Messages::clearShown();
    tables.addPerson("Ann", "Open");
    tables.addWord("Completed", "done");
    tables.addWord("Open", "to do");
    tables.addWord("Waiting", "on hold");
    tables.people().first();
    auto* layout = new QVBoxLayout(&window);
    combo = new DbLookupCombo(&window);
    combo->bind(&tables.peopleSource(), "Status");
    combo->setListSource(&tables.wordsSource(), "Word", {"Word", "Note"});
    layout->addWidget(combo);
    other = new QLineEdit(&window);
    layout->addWidget(other);
    QObject::connect(combo, &DbLookupCombo::newLookupText,
                     [this](const QString& text) { reported << text; });
    QObject::connect(combo, &DbLookupCombo::closedUp, [this] { closeUps << combo->shownText(); });
  }
  void TearDown() override { Messages::setScripted(false); }

  void typeAndLeave(const QString& text) {
    combo->setFocus();
    combo->lineEdit()->selectAll();
    QTest::keyClick(combo, Qt::Key_Delete);
    // Typed one by one with the completion taken back, so the text is exactly `text`.
    combo->lineEdit()->setText(text);
    emit combo->lineEdit()->textEdited(text);
    other->setFocus();
  }

  testing::ScratchTables tables;
  QWidget window;
  DbLookupCombo* combo = nullptr;
  QLineEdit* other = nullptr;
  QStringList reported;
  QStringList closeUps;
};

TEST_F(LookupTest, ListHoldsTheListSourcesRowsInItsOrder) {
  EXPECT_EQ(combo->listCount(), 3);
  EXPECT_EQ(combo->model()->columnCount(), 2);
  EXPECT_EQ(combo->model()->index(0, 0).data().toString(), "Completed");
  EXPECT_EQ(combo->model()->index(2, 1).data().toString(), "on hold");
  EXPECT_EQ(combo->shownText(), "Open");

  // A row added to the list's table is offered at once.
  auto& words = tables.words();
  words.insert();
  words.fieldByName("Word").setAsString("Archived");
  words.post();
  EXPECT_EQ(combo->listCount(), 4);
  EXPECT_TRUE(combo->isListed("archived"));
}

TEST_F(LookupTest, NewTextIsReportedOncePerConfirmedUnknownText) {
  testing::activate(&window);
  typeAndLeave("Parked");
  EXPECT_EQ(reported, QStringList({"Parked"}));
  EXPECT_EQ(tables.people().fieldByName("Status").asString(), "Parked")
      << "the field takes the text as typed";

  combo->setFocus();  // in and out again with the same text: already reported
  other->setFocus();
  EXPECT_EQ(reported.size(), 1);

  combo->setFocus();  // Enter confirms too, and the exit after it adds nothing
  combo->lineEdit()->setText("Stalled");
  emit combo->lineEdit()->textEdited("Stalled");
  QTest::keyClick(combo, Qt::Key_Return);
  EXPECT_EQ(reported, QStringList({"Parked", "Stalled"}));
  other->setFocus();
  EXPECT_EQ(reported.size(), 2);
}

TEST_F(LookupTest, TextsTheListHoldsAreNotReported) {
  testing::activate(&window);
  for (const char* text : {"waiting", "OPEN", "Completed", ""}) typeAndLeave(text);
  EXPECT_TRUE(reported.isEmpty()) << reported.join(",").toStdString();
  EXPECT_EQ(tables.people().fieldByName("Status").asString(), "")
      << "an emptied field holds nothing";
}

TEST_F(LookupTest, TypedTextInAnotherLetterCaseKeepsItsSpelling) {
  testing::activate(&window);
  for (Qt::Key confirm : {Qt::Key_Tab, Qt::Key_Return}) {
    SCOPED_TRACE(int(confirm));
    combo->setFocus();
    combo->lineEdit()->setText("waiting");
    emit combo->lineEdit()->textEdited("waiting");
    QTest::keyClick(combo, confirm);
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(tables.people().fieldByName("Status").asString(), "waiting");
    EXPECT_TRUE(reported.isEmpty()) << "listed without regard to case";
    EXPECT_TRUE(closeUps.isEmpty()) << "no list closed";
    tables.people().cancel();
  }
}

TEST_F(LookupTest, EnterGoesNoFurtherWhenTheNewTextHandlerMovedTheFocus) {
  testing::activate(&window);
  int keysHandled = 0;
  combo->setKeyHandler([&](QKeyEvent&) { return ++keysHandled, true; });
  QObject::connect(combo, &DbLookupCombo::newLookupText, other, [this] { other->setFocus(); });
  combo->setFocus();
  combo->lineEdit()->setText("Parked");
  emit combo->lineEdit()->textEdited("Parked");
  QTest::keyClick(combo, Qt::Key_Return);
  EXPECT_EQ(reported, QStringList({"Parked"}));
  EXPECT_EQ(keysHandled, 0);
  EXPECT_TRUE(other->hasFocus());

  combo->setFocus();  // a listed text: the Enter reaches the key handler as usual
  combo->lineEdit()->setText("Open");
  emit combo->lineEdit()->textEdited("Open");
  QTest::keyClick(combo, Qt::Key_Return);
  EXPECT_EQ(keysHandled, 1);
}

TEST_F(LookupTest, EnteringSelectsNothing) {
  testing::activate(&window);
  other->setFocus();
  QTest::keyClick(other, Qt::Key_Backtab);
  ASSERT_TRUE(combo->hasFocus());
  EXPECT_FALSE(combo->lineEdit()->hasSelectedText());
  EXPECT_EQ(combo->lineEdit()->cursorPosition(), 4);
}

TEST_F(LookupTest, ReportIsRaisedBeforeTheFieldTakesTheText) {
  QString seenInField = "unset";
  QObject::connect(combo, &DbLookupCombo::newLookupText, [&] {
    seenInField = tables.people().fieldByName("Status").asString();
  });
  testing::activate(&window);
  typeAndLeave("Parked");
  EXPECT_EQ(seenInField, "Open");
}

TEST_F(LookupTest, ChoosingFromTheListReachesTheTextBeforeTheCloseUp) {
  testing::activate(&window);
  combo->setFocus();
  combo->showPopup();
  QAbstractItemView* list = combo->view();
  list->setCurrentIndex(combo->model()->index(2, 0));
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(closeUps, QStringList({"Waiting"}));
  EXPECT_EQ(tables.people().state(), State::Edit);
  EXPECT_EQ(tables.people().fieldByName("Status").asString(), "Open") << "pending until handed over";
  tables.people().post();
  EXPECT_EQ(tables.stored("Status").value(0), "Waiting");

  combo->showPopup();  // closed without a choice: the close-up still comes
  combo->hidePopup();
  QApplication::processEvents();
  EXPECT_EQ(closeUps, QStringList({"Waiting", "Waiting"}));
}

// Typing completes the text inline from the list; a box whose completion keeps to the
// letter case completes only what begins as typed, never a mix of both spellings.
TEST_F(LookupTest, TypingCompletesFromTheListInTheBoxsLetterCaseRule) {
  struct Case {
    bool caseSensitive;
    const char* typed;
    const char* shown;
  } cases[] = {
      {false, "Wa", "Waiting"},
      {false, "wa", "waiting"},  // the typed beginning stays, the list gives the rest
      {true, "Wa", "Waiting"},
      {true, "wa", "wa"},
      {true, "Co", "Completed"},
  };
  testing::activate(&window);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.caseSensitive ? " (case kept)" : ""));
    combo->setCompletionCaseSensitive(c.caseSensitive);
    combo->setFocus();
    combo->lineEdit()->clear();
    QTest::keyClicks(combo->lineEdit(), c.typed);
    EXPECT_EQ(combo->shownText(), QString(c.shown));
  }
}

TEST_F(LookupTest, ListOnlyBoxTakesOnlyListedEntries) {
  combo->setFreeText(false);
  testing::activate(&window);
  EXPECT_EQ(combo->currentText(), "Open");
  combo->setFocus();
  QTest::keyClicks(combo, "w");  // keyboard search in the list, letter case ignored
  EXPECT_EQ(combo->currentText(), "Waiting");
  other->setFocus();
  EXPECT_TRUE(reported.isEmpty());
  tables.people().post();
  EXPECT_EQ(tables.stored("Status").value(0), "Waiting");
}

TEST_F(LookupTest, FixedListBoxPostsWhenAnEntryIsChosen) {
  auto* country = new DbListCombo(&window);
  country->setItems({"USA", "CANADA", "UK"});
  country->bind(&tables.peopleSource(), "Company");
  EXPECT_EQ(country->currentIndex(), -1);
  emit country->activated(1);  // as a choice in its list does
  EXPECT_EQ(tables.people().state(), State::Browse);
  EXPECT_EQ(tables.stored("Company").value(0), "CANADA");
}

// A keyboard user must see which entry Enter will pick: the highlighted row stands out
// from the others and its text can be read on it, in the lookup list as in the fixed one.
TEST_F(LookupTest, HighlightedEntryOfTheOpenListCanBeRead) {
  auto* fixed = new DbListCombo(&window);
  fixed->setItems({"USA", "CANADA", "UK"});
  window.layout()->addWidget(fixed);
  testing::activate(&window);
  for (QComboBox* box : {static_cast<QComboBox*>(combo), static_cast<QComboBox*>(fixed)}) {
    SCOPED_TRACE(box->metaObject()->className());
    box->setFocus();
    box->showPopup();
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    list->setCurrentIndex(list->model()->index(1, 0));
    const testing::RowLook highlighted = testing::rowLook(list, 1);
    const testing::RowLook plain = testing::rowLook(list, 2);
    EXPECT_GT(testing::contrast(highlighted.background, plain.background), 1.5);
    EXPECT_GE(highlighted.contrast(), 3.0) << highlighted.text.name().toStdString() << " on "
                                           << highlighted.background.name().toStdString();
    EXPECT_GE(plain.contrast(), 3.0);
    box->hidePopup();
  }
}

}  // namespace
}  // namespace velmor
