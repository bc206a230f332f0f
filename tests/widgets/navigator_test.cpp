// The navigator bar: its buttons' enabling in every state of the table, its routing of
// insert and delete, and its own delete's question.
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/messages.h"
#include "scratchtables.h"
#include "widgets/dbnavigator.h"

namespace velmor {
namespace {

using Button = DbNavigator::Button;

// The enabled buttons as one text, in the bar's order: First Prior Next Last Insert
// Delete Edit Post Cancel Refresh, a letter for an enabled button and "-" for another.
QString enabling(const DbNavigator& bar) {
  // Each letter's position is the button's index, so Button(0) to Button(kButtonCount - 1) must
  // run in the bar's order: First, Prior, Next, Last, Insert, Delete, Edit, Post, cancel, Refresh.
  // Post and cancel are lower case so they differ from Prior and the rest.
  static const char letters[] = "FPNLIDEpcR";
  QString out;
  for (int i = 0; i < DbNavigator::kButtonCount; ++i) {
    // Worked example: a bar with only Next and Last enabled gives "--NL------".
    out += bar.button(Button(i))->isEnabled() ? QLatin1Char(letters[i]) : QLatin1Char('-');
  }
  return out;
}

// One row of the table below. The rows are added before the bar binds, reach then drives the table
// into its state, and enabled is the pattern expected from enabling().
struct StateCase {
  const char* name;
  int rows;
  std::function<void(data::TableComponent&)> reach;
  const char* enabled;
};

class NavigatorEnabling : public ::testing::TestWithParam<StateCase> {};

TEST_P(NavigatorEnabling, FollowsTheTablesState) {
  const StateCase& c = GetParam();
  testing::ScratchTables tables;
  // Rows go in through the engine first, because peopleSource() opens the people component at
  // bind.
  for (int i = 0; i < c.rows; ++i) tables.addPerson(QString("P%1").arg(i));
  DbNavigator bar;
  bar.bind(&tables.peopleSource());
  // The moves run after bind, so the bar has to follow them through its data source and not from a
  // look taken at bind time.
  c.reach(tables.people());
  EXPECT_EQ(enabling(bar).toStdString(), c.enabled);
}

// The last lambda names each case, for example
// States/NavigatorEnabling.FollowsTheTablesState/Closed.
INSTANTIATE_TEST_SUITE_P(
    States, NavigatorEnabling,
    ::testing::Values(
        StateCase{"Closed", 3, [](auto& t) { t.close(); }, "----------"},
        StateCase{"AtTheBeginning", 3, [](auto& t) { t.first(); }, "--NLIDE--R"},
        StateCase{"InTheMiddle", 3, [](auto& t) { t.first(); t.next(); }, "FPNLIDE--R"},
        StateCase{"AtTheEnd", 3, [](auto& t) { t.last(); }, "FP--IDE--R"},
        StateCase{"EmptyView", 0, [](auto& t) { t.first(); }, "----I-E--R"},
        StateCase{"Editing", 3, [](auto& t) { t.first(); t.next(); t.edit(); }, "FPNLID-pc-"},
        StateCase{"Inserting", 3, [](auto& t) { t.first(); t.next(); t.insert(); }, "FPNLID-pc-"},
        StateCase{"InsertingIntoAnEmptyView", 0, [](auto& t) { t.insert(); }, "----I--pc-"},
        // A post re-reads the row: the table knows its beginning again only after a
        // move that finds no prior row, and so do First and Prior.
        StateCase{"AfterPostOfTheFirstRow", 3,
                  [](auto& t) {
                    t.first();
                    t.edit();
                    t.fieldByName("Name").setAsString("P0x");
                    // Against AtTheBeginning's "--NLIDE--R", the only difference expected is F and
                    // P.
                    t.post();
                  },
                  "FPNLIDE--R"}),
    [](const auto& info) { return std::string(info.param.name); });

class NavigatorTest : public ::testing::Test {
 protected:
  // Scripted messages let queueAnswer() supply the boxes' answers. clearShown() empties the
  // record, so each test sees only its own boxes. first() puts the cursor on Ann, the first row in
  // NAME order.
  void SetUp() override {
    Messages::setScripted(true);
    Messages::clearShown();
    for (const char* name : {"Ann", "Bob", "Cid"}) tables.addPerson(name);
    bar.bind(&tables.peopleSource());
    tables.people().first();
  }
  void TearDown() override { Messages::setScripted(false); }
  // A real mouse click goes through the button's own click handling, so a disabled button does
  // nothing here.
  void press(Button b) { QTest::mouseClick(bar.button(b), Qt::LeftButton); }

  testing::ScratchTables tables;
  DbNavigator bar;
};

// In NAME order, Prior from Last (Cid) lands on Bob. Cancel throws away "Bea". The inserted "Dee"
// sorts last, so stored() lists it fourth.
TEST_F(NavigatorTest, ButtonsActOnTheTable) {
  press(Button::Last);
  EXPECT_EQ(tables.people().fieldByName("Name").asString(), "Cid");
  press(Button::Prior);
  EXPECT_EQ(tables.people().fieldByName("Name").asString(), "Bob");
  press(Button::Edit);
  tables.people().fieldByName("Name").setAsString("Bea");
  press(Button::Cancel);
  EXPECT_EQ(tables.stored("Name"), QStringList({"Ann", "Bob", "Cid"}));
  press(Button::Insert);
  tables.people().fieldByName("Name").setAsString("Dee");
  press(Button::Post);
  EXPECT_EQ(tables.stored("Name"), QStringList({"Ann", "Bob", "Cid", "Dee"}));
}

// The cursor stays on Ann after the cancelled question. The answer Ok therefore deletes Ann and
// leaves Bob and Cid.
TEST_F(NavigatorTest, OwnDeleteAsksAndOnlyOkDeletes) {
  Messages::queueAnswer(Answer::Cancel);
  press(Button::Delete);
  ASSERT_EQ(Messages::shown().size(), 1u);
  EXPECT_EQ(Messages::shown()[0].kind, BoxKind::Question);
  EXPECT_EQ(Messages::shown()[0].text, "Delete record?");
  EXPECT_EQ(tables.stored("Name").size(), 3);

  Messages::queueAnswer(Answer::Ok);
  press(Button::Delete);
  EXPECT_EQ(tables.stored("Name"), QStringList({"Bob", "Cid"}));
}

// With handlers set, the bar only calls them. It asks no question, starts no insert and deletes
// nothing.
TEST_F(NavigatorTest, InsertAndDeleteCanBeRoutedToTheWindow) {
  QStringList ran;
  bar.setInsertHandler([&] { ran << "insert"; });
  bar.setDeleteHandler([&] { ran << "delete"; });
  press(Button::Insert);
  press(Button::Delete);
  EXPECT_EQ(ran, QStringList({"insert", "delete"}));
  EXPECT_TRUE(Messages::shown().empty()) << "no question of its own";
  EXPECT_EQ(tables.people().state(), data::TableComponent::State::Browse);
  EXPECT_EQ(tables.stored("Name").size(), 3);
}

// The hook throws while the edit on Ann's row is being posted. The bar shows the error's text, the
// table stays in Edit with Post still enabled, and the stored first row is still "Ann".
TEST_F(NavigatorTest, RefusedPostShowsTheErrorAndLeavesTheRowInEditing) {
  tables.people().setOnBeforePost([](data::TableComponent&) { throw Error("Row refused"); });
  press(Button::Edit);
  tables.people().fieldByName("Name").setAsString("Bea");
  press(Button::Post);
  EXPECT_EQ(Messages::shownTexts(), QStringList({"Row refused"}));
  EXPECT_EQ(tables.people().state(), data::TableComponent::State::Edit);
  EXPECT_TRUE(bar.button(Button::Post)->isEnabled());
  EXPECT_EQ(tables.stored("Name").value(0), "Ann");
}

// Hints are on by default. Neither the bar nor its buttons ever take keyboard focus.
TEST_F(NavigatorTest, HintsOnOrOff) {
  EXPECT_EQ(bar.button(Button::Post)->toolTip(), "Post edit");
  bar.setHintsShown(false);
  EXPECT_TRUE(bar.button(Button::Post)->toolTip().isEmpty());
  EXPECT_EQ(bar.focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(bar.button(Button::Post)->focusPolicy(), Qt::NoFocus);
}

}  // namespace
}  // namespace velmor
