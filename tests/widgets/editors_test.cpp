// The data-aware editors: typing puts the row into editing, the typed value reaches the
// row at a post made while the caret is still in the editor, Escape drops it, and the
// editors that refuse a value keep the row as it was.
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QKeyEvent>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <map>
#include <gtest/gtest.h>

#include "core/messages.h"
#include "dataset/settings.h"
#include "scratchtables.h"
#include "widgets/dbcheckbox.h"
#include "widgets/dbedits.h"
#include "widgets/dblookupcombo.h"
#include "widgets/dbmemo.h"
#include "widgets/dbnavigator.h"

namespace velmor {
namespace {

using State = data::TableComponent::State;

// For every test, Messages is put into scripted mode with its record cleared, and tests check
// Messages::shown() for whatever an editor raised. The people table gets two rows: Ann, who has a
// phone number, and Bob.
class EditorTest : public ::testing::Test {
 public:
  void SetUp() override {
    Messages::setScripted(true);
    Messages::clearShown();
    tables.addPerson("Ann", "Open", "555-123-4567");
    tables.addPerson("Bob", "Completed");
    // Ann's row is made current, so editors act on it and stored(...).value(0) reads her value
    // back.
    tables.people().first();
    window.resize(400, 300);
    layout = new QVBoxLayout(&window);
    // The navigator is bound to the same source as the editors; clickPost presses its Post button.
    navigator = new DbNavigator(&window);
    navigator->bind(&tables.peopleSource());
    layout->addWidget(navigator);
    // A plain line edit outside the data-aware editors, used to take the focus away from an
    // editor.
    other = new QLineEdit(&window);
    layout->addWidget(other);
  }
  void TearDown() override { Messages::setScripted(false); }

  // Creates the editor as a child of window, binds it to field, and adds it to the layout. The
  // window owns it unless a test deletes it first.
  template <typename Editor>
  Editor* add(const QString& field) {
    auto* e = new Editor(&window);
    e->bind(&tables.peopleSource(), field);
    layout->addWidget(e);
    return e;
  }
  // Clicks Post with the mouse instead of calling post(), so the test also covers where the focus
  // is during the post.
  void clickPost() { QTest::mouseClick(navigator->button(DbNavigator::Button::Post), Qt::LeftButton); }
  // A point near the left edge at half height, where a click toggles the box, as the post-on-click
  // test shows.
  static QPoint indicator(QWidget* box) { return QPoint(6, box->height() / 2); }
  QString field(const QString& name) { return tables.people().fieldByName(name).asString(); }

  testing::ScratchTables tables;
  QWidget window;
  QVBoxLayout* layout = nullptr;
  DbNavigator* navigator = nullptr;
  QLineEdit* other = nullptr;
};

// One editor kind: how to make it, what to type into it, what the row then holds.
struct TypingCase {
  // Also used as the suffix of the generated test name.
  const char* name;
  std::function<QWidget*(EditorTest&)> make;
  const char* field;
  const char* keys;
  // What Ann's row holds in the table after the post.
  const char* stored;
  bool fromStart = false;  // type over the start of the text instead of after its end
};

class EditorTyping : public EditorTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(EditorTyping, TypedValueReachesTheRowAtAPostWithTheCaretStillInside) {
  const TypingCase& c = GetParam();
  QWidget* editor = c.make(*this);
  testing::activate(&window);
  editor->setFocus();
  ASSERT_TRUE(editor->hasFocus());
  // The mask case starts at Home and types over the first three digits: 613 over Ann's
  // 555-123-4567 gives 613-123-4567. The other cases append after End, for example "ing" after
  // Ann's "Open" gives "Opening".
  QTest::keyClick(editor, c.fromStart ? Qt::Key_Home : Qt::Key_End);
  QTest::keyClicks(editor, QString::fromUtf8(c.keys));
  EXPECT_EQ(tables.people().state(), State::Edit) << "typing puts the row into editing";

  clickPost();  // the navigator takes no focus: the caret stays in the editor
  EXPECT_TRUE(editor->hasFocus());
  EXPECT_EQ(tables.people().state(), State::Browse);
  // stored() reads back the table's posted values, not the field's pending one.
  EXPECT_EQ(tables.stored(QString::fromUtf8(c.field)).value(0).toStdString(), c.stored);
  EXPECT_TRUE(Messages::shown().empty()) << Messages::shownTexts().join("; ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EditorTyping,
    ::testing::Values(
        TypingCase{"Text", [](EditorTest& t) { return t.add<DbTextEdit>("Company"); }, "Company",
                   "Acme", "Acme"},
        TypingCase{"Mask",
                   [](EditorTest& t) {
                     // The mask keeps its literals, so the stored number includes the dashes.
                     auto* e = t.add<DbMaskEdit>("Phone");
                     e->setEditMask("999\\-999\\-9999;1;_");
                     return e;
                   },
                   "Phone", "613", "613-123-4567", true},
        TypingCase{"Memo", [](EditorTest& t) { return t.add<DbMemo>("Notes"); }, "Notes",
                   "line one\rline two", "line one\r\nline two"},
        TypingCase{"Lookup",
                   [](EditorTest& t) {
                     auto* e = t.add<DbLookupCombo>("Status");
                     // The lookup lists the Word column of the words table.
                     e->setListSource(&t.tables.wordsSource(), "Word", {"Word"});
                     return e;
                   },
                   "Status", "ing", "Opening"},
        TypingCase{"Date", [](EditorTest& t) { return t.add<DbDateEdit>("Day"); }, "Day",
                   "04/08/2016", "04/08/2016"},
        TypingCase{"Time", [](EditorTest& t) { return t.add<DbTimeEdit>("At"); }, "At",
                   "3:15 PM", "15:15:00"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every editor that takes free text, bound to Phone (20 characters wide).
struct WidthCase {
  const char* name;
  std::function<QWidget*(EditorTest&)> make;
};

class EditorWidth : public EditorTest, public ::testing::WithParamInterface<WidthCase> {
 public:
  // The line edit inside a combo box, or the editor itself. It is null for any other widget, and
  // the ASSERT on it then fails.
  static QLineEdit* lineOf(QWidget* editor) {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) return combo->lineEdit();
    return qobject_cast<QLineEdit*>(editor);
  }
};

TEST_P(EditorWidth, TypingStopsAtTheFieldsWidthAndThePostStoresWhatIsShown) {
  // Both texts are longer than the 20-character field. The second has characters outside ASCII, so
  // the kept text depends on what Field::holds accepts, not on a plain character count.
  const QString texts[] = {QString(25, 'x'), QString::fromUtf8("Ünïcødé-Ωmega-日本語-éèêëēė")};
  for (const QString& typed : texts) {
    SCOPED_TRACE(typed.toStdString());
    QWidget* editor = GetParam().make(*this);
    QLineEdit* line = lineOf(editor);
    ASSERT_TRUE(line);
    testing::activate(&window);
    editor->setFocus();
    line->selectAll();
    for (const QChar c : typed) {  // key by key, as typed: QTest types ASCII only
      // Key_unknown carries the character only as event text, which the line edit inserts.
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(line, &press);
    }
    const data::Field phone = tables.people().fieldByName("Phone");
    // Each key is taken when the field still keeps the text whole, and refused otherwise.
    QString kept;
    // The expected text follows the same rule: each character is kept only if the field still
    // holds the whole text with it added. A refused character is skipped, and later ones may still
    // fit.
    for (const QChar c : typed)
      if (phone.holds(kept + c)) kept += c;
    EXPECT_EQ(line->text(), kept);
    // At least one character must have been refused, otherwise the width was never tested.
    EXPECT_LT(kept.size(), typed.size());
    clickPost();
    EXPECT_EQ(field("Phone"), kept);  // nothing cut on the way
    EXPECT_EQ(tables.stored("Phone").front(), kept);  // Ann's row, read back
    // Deleted so the next text gets a fresh editor; a Qt child removes itself from its parent when
    // destroyed.
    delete editor;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EditorWidth,
    ::testing::Values(WidthCase{"Text", [](EditorTest& t) { return t.add<DbTextEdit>("Phone"); }},
                      WidthCase{"MaskWithoutMask", [](EditorTest& t) { return t.add<DbMaskEdit>("Phone"); }},
                      WidthCase{"Lookup",
                                [](EditorTest& t) {
                                  auto* e = t.add<DbLookupCombo>("Phone");
                                  e->setListSource(&t.tables.wordsSource(), "Word", {"Word"});
                                  return e;
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorTest, TheTwentyFirstCharacterOfATwentyCharacterFieldIsRefused) {
  auto* phone = add<DbTextEdit>("Phone");
  testing::activate(&window);
  phone->setFocus();
  phone->selectAll();
  // Twenty sevens fill the field exactly.
  QTest::keyClicks(phone, QString(20, '7'));
  EXPECT_EQ(phone->text(), QString(20, '7'));
  QTest::keyClick(phone, Qt::Key_Home);
  QTest::keyClicks(phone, "8");  // also in the middle of the text
  EXPECT_EQ(phone->text(), QString(20, '7'));
  EXPECT_EQ(phone->cursorPosition(), 0);
  // Deleting one character at the caret frees room, and the next "8" is taken: "8" followed by 19
  // sevens.
  QTest::keyClick(phone, Qt::Key_Delete);
  QTest::keyClicks(phone, "8");  // room again
  EXPECT_EQ(phone->text(), "8" + QString(19, '7'));
}

TEST_F(EditorTest, AnEditorHandsItsPendingTextToTheFieldWhenItsWindowClosesHoweverItCloses) {
  // Both ways of closing must hand the typed text to the field, while the row itself stays
  // unposted.
  const std::function<void(QWidget&)> closings[] = {
      [](QWidget& w) { w.close(); },  // as the title bar's close button does
      [](QWidget& w) { w.hide(); },   // as a dialog's reject() does
  };
  for (const auto& closeIt : closings) {
    auto* company = add<DbTextEdit>("Company");
    testing::activate(&window);
    company->setFocus();
    company->selectAll();
    QTest::keyClicks(company, "Typed Last");
    ASSERT_TRUE(company->hasFocus());
    ASSERT_EQ(tables.people().state(), State::Edit);
    closeIt(window);
    EXPECT_EQ(field("Company"), "Typed Last");  // in the row, which is still pending
    EXPECT_EQ(tables.people().state(), State::Edit);
    // Cancelling drops the pending row, so the next closing starts from Browse again.
    tables.people().cancel();
    delete company;
  }
}

TEST_F(EditorTest, EscapeDropsThePendingTextAndLeavingHandsItOver) {
  auto* company = add<DbTextEdit>("Company");
  testing::activate(&window);
  company->setFocus();
  QTest::keyClicks(company, "Acme");
  // Escape drops what was typed; Ann's Company is empty, as the text check shows, and the row
  // stays unmodified.
  QTest::keyClick(company, Qt::Key_Escape);
  EXPECT_EQ(company->text(), "");
  EXPECT_FALSE(tables.people().modified());

  int exits = 0;
  QObject::connect(company, &DbTextEdit::exited, [&] {
    ++exits;
    EXPECT_EQ(field("Company"), "Globex") << "the field holds the text when the exit event runs";
  });
  QTest::keyClicks(company, "Globex");
  EXPECT_EQ(field("Company"), "") << "what the editor shows is not yet in the row";
  // Moving the focus to other makes the editor leave: the text reaches the field first, then
  // exited fires once.
  other->setFocus();
  EXPECT_EQ(exits, 1);
  EXPECT_TRUE(tables.people().modified());
}

TEST_F(EditorTest, FocusMovedOnByAnExitHandlerEntersOnlyItsTarget) {
  auto* a = add<DbTextEdit>("Name");
  auto* b = add<DbTextEdit>("Company");
  auto* c = add<DbTextEdit>("Phone");
  QStringList events;
  for (auto [editor, name] : {std::pair{a, "a"}, {b, "b"}, {c, "c"}}) {
    QObject::connect(editor, &DbTextEdit::entered, [&events, name] { events << QString("enter %1").arg(name); });
    QObject::connect(editor, &DbTextEdit::exited, [&events, name] { events << QString("exit %1").arg(name); });
  }
  // Focused before activation, so a is entered when the window activates.
  a->setFocus();
  testing::activate(&window);
  EXPECT_EQ(events, QStringList({"enter a"})) << "the first control is entered as the window activates";

  // The handler runs while a is left, before b receives the focus, and sends the focus on to c.
  QObject::connect(a, &DbTextEdit::exited, c, [c] { c->setFocus(); });
  b->setFocus();  // on its way to b, a's exit handler sends the focus to c
  EXPECT_TRUE(c->hasFocus());
  EXPECT_EQ(events, QStringList({"enter a", "exit a", "enter c"})) << "b is neither entered nor left";

  // Activating another window and coming back adds neither an exit nor an enter.
  QWidget other;  // another window taking the activation leaves nothing
  testing::activate(&other);
  testing::activate(&window);
  EXPECT_EQ(events.size(), 3);
}

TEST_F(EditorTest, AnotherRowShowsInTheEditorsAndDropsNothingTyped) {
  auto* company = add<DbTextEdit>("Name");
  testing::activate(&window);
  EXPECT_EQ(company->text(), "Ann");
  company->setFocus();
  QTest::keyClick(company, Qt::Key_End);
  QTest::keyClicks(company, "e");
  // The editor hands over "Anne" before the row moves on, and the stored names show it was posted.
  tables.people().next();  // settles the row: the editor hands "Anne" over first
  EXPECT_EQ(company->text(), "Bob");
  EXPECT_EQ(tables.stored("Name"), QStringList({"Anne", "Bob"}));
}

TEST_F(EditorTest, IncompleteMaskIsRefusedAndTheRowStaysInEditing) {
  auto* phone = add<DbMaskEdit>("Phone");
  phone->setEditMask("000\\-000\\-0000;1;_");
  testing::activate(&window);
  phone->setFocus();
  phone->selectAll();
  // Delete empties the mask. Then "55" fills only two of the ten required digits.
  QTest::keyClick(phone, Qt::Key_Delete);
  phone->setCursorPosition(0);
  QTest::keyClicks(phone, "55");
  clickPost();
  EXPECT_EQ(tables.people().state(), State::Edit);
  // Exactly one message, and the row stays in Edit with Ann's phone as it was stored.
  ASSERT_EQ(Messages::shown().size(), 1u);
  EXPECT_TRUE(Messages::shown()[0].text.startsWith("Invalid input value"));
  EXPECT_EQ(tables.stored("Phone").value(0), "555-123-4567");

  // With blanks ignored, the same partial value is posted as "55".
  phone->setIgnoreBlanks(true);
  clickPost();
  EXPECT_EQ(tables.stored("Phone").value(0), "55");
}

// A mask of more positions than the field keeps is cut to the field's width: the
// editor takes no digit that the post would drop.
TEST_F(EditorTest, AMaskLongerThanItsFieldTakesOnlyWhatTheFieldKeeps) {
  // The cut keeps the first 20 stored characters, "+99 (999) 9999-9999 ", ending at the space
  // before "x". Only 2 + 3 + 4 + 4 = 13 of the 16 typed digits fit, so the last three are refused.
  const QString notation = "+99 (999) 9999-9999 x9999;1;_";  // 25 characters stored
  auto* phone = add<DbMaskEdit>("Phone");                     // 20 wide
  phone->setEditMask(notation);
  testing::activate(&window);
  phone->setFocus();
  phone->selectAll();
  QTest::keyClick(phone, Qt::Key_Delete);
  phone->setCursorPosition(0);
  QTest::keyClicks(phone, "4412345678901234");
  EXPECT_EQ(phone->shownText(), "+44 (123) 4567-8901 ");
  // The notation the editor reports is the full one, although the editor works with the cut mask.
  EXPECT_EQ(phone->editMask().notation(), notation);
  clickPost();
  EXPECT_EQ(tables.stored("Phone").value(0), "+44 (123) 4567-8901");
}

TEST_F(EditorTest, ReadOnlyCheckBoxRefusesAClick) {
  auto* box = add<DbCheckBox>("Flag");
  box->setReadOnly(true);
  testing::activate(&window);
  // Both a click on the indicator and Space are tried; neither may toggle the box or start
  // editing.
  QTest::mouseClick(box, Qt::LeftButton, {}, indicator(box));
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_FALSE(box->isChecked());
  EXPECT_EQ(tables.people().state(), State::Browse);
  EXPECT_FALSE(tables.people().fieldByName("Flag").asBoolean());
}

TEST_F(EditorTest, CheckBoxPostingAtEachClick) {
  auto* box = add<DbCheckBox>("Flag");
  // Each click posts at once, so the row is back in Browse after the click.
  box->setPostOnClick(true);
  testing::activate(&window);
  QTest::mouseClick(box, Qt::LeftButton, {}, indicator(box));
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(tables.people().state(), State::Browse);
  EXPECT_EQ(tables.stored("Flag").value(0), "True");
  QTest::mouseClick(box, Qt::LeftButton, {}, indicator(box));
  EXPECT_EQ(tables.stored("Flag").value(0), "False");
}

TEST_F(EditorTest, DateEditWritesAChangeToTheFieldAtOnce) {
  auto* day = add<DbDateEdit>("Day");
  testing::activate(&window);
  day->setFocus();
  QTest::keyClicks(day, "12/2");
  // "12/2" is not a whole date yet, so the field stays null. Adding "5/2024" makes 12/25/2024 in
  // MM/dd/ccyy, which is written at once.
  EXPECT_TRUE(tables.people().fieldByName("Day").isNull()) << "not a date yet";
  QTest::keyClicks(day, "5/2024");
  EXPECT_EQ(tables.people().fieldByName("Day").asDate(), QDate(2024, 12, 25));

  day->showCalendar();
  // A click on the calendar writes the date to the field and shows it in the current format.
  emit day->calendar()->clicked(QDate(2025, 1, 2));
  EXPECT_EQ(tables.people().fieldByName("Day").asDate(), QDate(2025, 1, 2));
  EXPECT_EQ(day->text(), "01/02/2025");

  data::ClientSettings::instance().setDateFormat("dd/MM/ccyy");
  EXPECT_EQ(day->text(), "02/01/2025") << "the editor follows the date format";
  // ClientSettings is one instance for all tests, so the format is set back to MM/dd/ccyy.
  data::ClientSettings::instance().setDateFormat("MM/dd/ccyy");
}

// Keys that cannot be part of a date or a time are refused as they are typed; eight
// digits without separators are the date they spell.
TEST_F(EditorTest, DateAndTimeEditorsRefuseWhatCannotBePartOfAValue) {
  auto* day = add<DbDateEdit>("Day");
  auto* at = add<DbTimeEdit>("At");
  testing::activate(&window);
  struct Case {
    QLineEdit* editor;
    const char* format;
    const char* keys;
    const char* shown;
  };
  // A key that would make the value impossible is dropped, and later keys go on. For "13/45/2020":
  // "3" after "1" would be month 13 and is dropped, then "5" after "4" would be day 45 and is
  // dropped, leaving 1/4/2020. For "25:00", the "5" would make hour 25, leaving 2:00. For "13:00
  // PM", "P" is dropped after a 24-hour hour.
  const Case cases[] = {
      {day, "MM/dd/ccyy", "12/25/2024Cust", "12/25/2024"},
      {day, "MM/dd/ccyy", "13/45/2020", "1/4/2020"},       // no 13th month, no 45th day
      {day, "MM/dd/ccyy", "02/30", "02/3"},                // no 30 February
      {day, "MM/dd/ccyy", "02/29/2023", "02/29/202"},      // nor a 29th in 2023
      {day, "MM/dd/ccyy", "12252024", "12/25/2024"},
      {day, "dd/MM/ccyy", "15/12/2026Cust", "15/12/2026"},
      {day, "dd/MM/ccyy", "01112026", "01/11/2026"},
      {day, "dd/MM/ccyy", "4/7/2026", "4/7/2026"},
      {day, "dd/MM/ccyy", "41", "4"},
      {at, "MM/dd/ccyy", "3:15 PMx", "3:15 PM"},
      {at, "MM/dd/ccyy", "25:00", "2:00"},
      {at, "MM/dd/ccyy", "3:75", "3:5"},
      {at, "MM/dd/ccyy", "13:00 PM", "13:00 "},
      {at, "MM/dd/ccyy", "noon", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    data::ClientSettings::instance().setDateFormat(QString::fromLatin1(c.format));
    c.editor->setFocus();
    c.editor->selectAll();
    QTest::keyClick(c.editor, Qt::Key_Delete);
    QTest::keyClicks(c.editor, QString::fromLatin1(c.keys));
    EXPECT_EQ(c.editor->text(), QString::fromLatin1(c.shown));
    // Escape drops each case's text so that none of it reaches the field.
    QTest::keyClick(c.editor, Qt::Key_Escape);
  }
  data::ClientSettings::instance().setDateFormat("MM/dd/ccyy");

  // The whole date reached the field as typed, digits only too.
  data::ClientSettings::instance().setDateFormat("dd/MM/ccyy");
  day->setFocus();
  // Eight digits in dd/MM/ccyy spell the first of November 2026, which is written to the field.
  QTest::keyClicks(day, "01112026");
  EXPECT_EQ(tables.people().fieldByName("Day").asDate(), QDate(2026, 11, 1));
  data::ClientSettings::instance().setDateFormat("MM/dd/ccyy");
  EXPECT_TRUE(Messages::shown().empty()) << Messages::shownTexts().join("; ").toStdString();
}

// A half-typed value left behind is refused with its message, and the focus goes back
// into its editor, which was never left: no exit, no second enter.
TEST_F(EditorTest, RefusedTextKeepsTheFocusInItsEditor) {
  auto* day = add<DbDateEdit>("Day");
  auto* at = add<DbTimeEdit>("At");
  testing::activate(&window);
  struct Case {
    QLineEdit* editor;
    const char* keys;
    const char* message;
  };
  const Case cases[] = {{day, "12/25/", "'12/25/' is not a valid date"},
                        {at, "3:", "'3:' is not a valid time"}};
  std::map<QObject*, int> enters, exits;
  QObject::connect(day, &DbDateEdit::entered, [&] { ++enters[day]; });
  QObject::connect(day, &DbDateEdit::exited, [&] { ++exits[day]; });
  QObject::connect(at, &DbTimeEdit::entered, [&] { ++enters[at]; });
  QObject::connect(at, &DbTimeEdit::exited, [&] { ++exits[at]; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Messages::clearShown();
    c.editor->setFocus();
    QTest::keyClicks(c.editor, QString::fromLatin1(c.keys));
    other->setFocus();
    // Lets posted events run before the message and the focus are checked.
    QApplication::processEvents();
    EXPECT_EQ(Messages::shownTexts(), QStringList{QString::fromLatin1(c.message)});
    EXPECT_EQ(QApplication::focusWidget(), c.editor);
    // The refused text is selected in full, ready to be typed over.
    EXPECT_EQ(c.editor->selectedText(), QString::fromLatin1(c.keys));
    EXPECT_EQ(exits[c.editor], 0);
    EXPECT_EQ(enters[c.editor], 1);
    // Escape drops the text, so both fields stay null at the end.
    QTest::keyClick(c.editor, Qt::Key_Escape);
  }
  EXPECT_TRUE(tables.people().fieldByName("Day").isNull());
  EXPECT_TRUE(tables.people().fieldByName("At").isNull());
}

TEST(DbTimeEdit, ReadsAndShowsTwelveHourTimes) {
  struct Case {
    const char* text;
    QTime time;
  };
  // An hour above 12 with AM or PM, 75 minutes, and a word all parse to an invalid QTime. A lone
  // "a" reads as AM.
  const Case cases[] = {{"3:15 PM", QTime(15, 15)}, {"3:15pm", QTime(15, 15)},
                        {"12:00 AM", QTime(0, 0)},  {"12:30 PM", QTime(12, 30)},
                        {"15:15", QTime(15, 15)},   {"7 a", QTime(7, 0)},
                        {"13:00 PM", QTime()},      {"3:75", QTime()},
                        {"noon", QTime()}};
  for (const Case& c : cases) EXPECT_EQ(DbTimeEdit::parse(c.text), c.time) << c.text;
  // format drops seconds and writes midnight's hour as 12 AM.
  EXPECT_EQ(DbTimeEdit::format(QTime(15, 15, 7)), "3:15 PM");
  EXPECT_EQ(DbTimeEdit::format(QTime(0, 5)), "12:05 AM");
}

TEST_F(EditorTest, MemoKeepsCrLfAndTheTabRuleIsTheWindows) {
  auto* notes = add<DbMemo>("Notes");
  bool tabMovesOn = false;
  // The callback decides at each Tab whether Tab inserts a tab character or moves the focus on.
  notes->setTabMovesOn([&] { return tabMovesOn; });
  testing::activate(&window);
  notes->setFocus();
  QTest::keyClicks(notes, "a");
  QTest::keyClick(notes, Qt::Key_Tab);
  EXPECT_EQ(notes->editText(), "a\t");
  EXPECT_TRUE(notes->hasFocus());

  tabMovesOn = true;
  QTest::keyClick(notes, Qt::Key_Tab);
  // The move to the next control is posted, so it needs the event loop; the text keeps its tab.
  QApplication::processEvents();  // the move to the next control is posted
  EXPECT_EQ(notes->editText(), "a\t");
  EXPECT_FALSE(notes->hasFocus());
  tables.people().post();
  EXPECT_EQ(tables.stored("Notes").value(0), "a\t");

  // Setting the text puts the row into editing. The field keeps CR LF pairs, while the widget
  // itself shows plain line feeds.
  notes->setEditText("one\r\ntwo\r\n");
  EXPECT_EQ(tables.people().state(), State::Edit);
  tables.people().post();
  EXPECT_EQ(tables.stored("Notes").value(0), "one\r\ntwo\r\n");
  EXPECT_EQ(notes->toPlainText(), "one\ntwo\n");
}

}  // namespace
}  // namespace velmor
