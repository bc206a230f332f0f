// The lookups of the main window's call fields, driven through the active window with
// real focus changes: the area of the stored phone number's area code, the offer to add
// a new Regarding text, and the caller lookup of From/To (fill-in, question, callers
// window, automatic add). The question and the callers window are answered by a script
// that acts on each as it comes up; a dialog that the script does not expect fails the
// test and is closed.
#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <deque>
#include <functional>

#include "mainwindowfixture.h"
#include "unames.h"
#include "uquestion.h"
#include "widgets/dbedits.h"
#include "widgets/dblookupcombo.h"
#include "widgets/dbmemo.h"

namespace {

// Acts on the modal dialogs of the program as they become active, in the given order.
class DialogScript {
 public:
  struct Step {
    QWidget* dialog;
    std::function<void()> act;  // expected to close the dialog
  };

  explicit DialogScript(std::vector<Step> steps) : steps_(steps.begin(), steps.end()) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    timer_.start();
  }
  ~DialogScript() {
    timer_.stop();
    EXPECT_TRUE(steps_.empty()) << steps_.size() << " expected dialog(s) did not come up";
  }

  // The focused control's name each time the question came up.
  const std::vector<QString>& questionFocus() const { return questionFocus_; }
  int questionsAsked() const { return int(questionFocus_.size()); }

 private:
  void tick() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || QApplication::activeWindow() != modal || acting_) return;
    if (steps_.empty() || steps_.front().dialog != modal) {
      ADD_FAILURE() << "unexpected dialog " << modal->objectName().toStdString();
      modal->hide();
      return;
    }
    Step step = steps_.front();
    steps_.pop_front();
    if (modal == fmquestion) {
      QWidget* focused = QApplication::focusWidget();
      questionFocus_.push_back(focused ? focused->objectName() : QString("<none>"));
    }
    acting_ = true;
    step.act();
    acting_ = false;
  }

  std::deque<Step> steps_;
  std::vector<QString> questionFocus_;
  QTimer timer_;
  bool acting_ = false;
};

void pressEnterOnFocus() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }
void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

DialogScript::Step questionByEnter() { return {fmquestion, pressEnterOnFocus}; }
DialogScript::Step questionYes() { return {fmquestion, [] { click(fmquestion->btnYes); }}; }
DialogScript::Step questionNo() { return {fmquestion, [] { click(fmquestion->btnNo); }}; }

}  // namespace

class LookupsTest : public MainWindowTest {
 protected:
  struct Caller {
    const char* name;
    const char* company = "";
    const char* phone = "";
    const char* ext = "";
  };

  // Rows written through the engine before the program opens the folder.
  void addCaller(const Caller& c) {
    appendNamed("name.adt", velmor::calllog::namesTable(),
                {{"FName", c.name}, {"FCompany", c.company}, {"Fphone1", c.phone}, {"FExt1", c.ext},
                 {"FCurrcust", false}});
  }
  void addAreaCode(const char* code, const char* area) {
    appendNamed("areac.adt", velmor::calllog::areaCodesTable(), {{"Aac", code}, {"acarea", area}});
  }
  void addRegarding(const char* text) {
    appendNamed("regs.adt", velmor::calllog::regardsTable(), {{"RRegarding", text}});
  }
  void appendNamed(const std::string& file, const velmor::table::TableDef& def,
                   const std::map<std::string, velmor::table::Value>& values) {
    velmor::table::Record row;
    for (const auto& f : def.fields) {
      auto v = values.find(f.name);
      row.push_back(v == values.end() ? velmor::table::Value() : v->second);
    }
    appendRow(file, row);
  }

  // Program-side changes of the running program's tables.
  void setOption(const char* field, bool on) {
    dm->dbsys.first();
    dm->dbsys.edit();
    dm->dbsys.fieldByName(field).setAsBoolean(on);
    dm->dbsys.post();
  }
  void setCountry(const QString& country) {
    dm->dbmask.first();
    dm->dbmask.edit();
    dm->dbmask.fieldByName("Country").setAsString(country);
    dm->dbmask.post();
  }
  void storePhone(const QString& phone) {
    dm->dbcalls.edit();
    dm->dbcalls.fieldByName("DPhone1").setAsString(phone);
    dm->dbcalls.post();
  }

  QString call(const char* field) { return dm->dbcalls.fieldByName(field).asString(); }
  // The callers table's rows as "name|company|phone|ext", in index order.
  std::vector<QString> callers() {
    std::vector<QString> rows;
    auto reader = dm->dbname.createViewReader();
    const int n = reader->fieldIndex("FName"), c = reader->fieldIndex("FCompany"),
              p = reader->fieldIndex("FPhone1"), e = reader->fieldIndex("FExt1");
    for (bool more = reader->first(); more; more = reader->next())
      rows.push_back(reader->text(n) + "|" + reader->text(c) + "|" + reader->text(p) + "|" + reader->text(e));
    return rows;
  }
  std::vector<QString> regardingTexts() {
    std::vector<QString> rows;
    auto reader = dm->dbregs.createViewReader();
    const int r = reader->fieldIndex("RRegarding");
    for (bool more = reader->first(); more; more = reader->next()) rows.push_back(reader->text(r));
    return rows;
  }

  // Focus into a field as the user would (the field's enter runs), then type over its text.
  void typeInto(QLineEdit* field, const QString& text) { typeOver(field, field, text); }
  void typeInto(velmor::DbLookupCombo* field, const QString& text) { typeOver(field, field->lineEdit(), text); }
  void typeOver(QWidget* field, QLineEdit* edit, const QString& text) {
    field->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    edit->selectAll();
    QTest::keyClicks(field, text);
  }
  void typeName(const QString& text) {
    fmmain->eName->setFocus(Qt::TabFocusReason);
    fmmain->eName->lineEdit()->clear();
    QTest::keyClicks(fmmain->eName, text);
    ASSERT_EQ(fmmain->eName->shownText(), text);
  }
  // Tab, then the window active again (a dialog on the way takes the activation).
  void tab(QWidget* from, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    key(from, Qt::Key_Tab, mods);
    settle();
  }
  void settle() {
    QApplication::processEvents();
    fmmain->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fmmain));
    QApplication::processEvents();
  }
};

// ---------------------------------------------------------------- area lookup

TEST_F(LookupsTest, AreaLabelShowsTheAreaOfTheStoredNumbersCodeByCountry) {
  addCall({1});
  addAreaCode("212", "Manhattan");
  addAreaCode("21", "Twenty-one");
  start();
  EXPECT_EQ(fmmain->lblarea->text(), "");
  struct Case {
    const char* country;
    const char* phone;
    const char* label;
  } cases[] = {
      {"USA", "212-555-0100", "( Manhattan )"},
      {"CANADA", "212-555-0100", "( Manhattan )"},
      {"UK", "212-555-0100", "( Manhattan )"},
      {"OTHER", "212-555-0100", "( Manhattan )"},
      {"USA", "999-555-0100", ""},          // no match after a match
      {"AUSTRALIA", "21-5555-0100", "( Twenty-one )"},
      {"AUSTRALIA", "212-555-0100", "( Twenty-one )"},  // only two characters count
      {"USA", "21", "( Twenty-one )"},      // a shorter number gives a shorter code
      {"USA", "(212) 555-0100", ""},        // a leading literal is part of the code
      {"USA", "", ""},
      {"usa", "212-555-0100", ""},          // countries compared with letter case
      {"MEXICO", "212-555-0100", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.country) + " " + c.phone);
    setCountry(c.country);
    storePhone(c.phone);
    EXPECT_EQ(fmmain->lblarea->text(), c.label);
  }

  // A row with an empty code is the area of an empty number and of an unknown country.
  dm->dbareac.append();
  dm->dbareac.fieldByName("acarea").setAsString("Unknown");
  dm->dbareac.post();
  setCountry("USA");
  storePhone("");
  EXPECT_EQ(fmmain->lblarea->text(), "( Unknown )");
  setCountry("MEXICO");
  storePhone("212-555-0100");
  EXPECT_EQ(fmmain->lblarea->text(), "( Unknown )");
}

TEST_F(LookupsTest, AreaLabelFollowsTheCurrentCallAndATypedNumberOnceTheFieldIsLeft) {
  addCalls({{1}, {2}});
  addAreaCode("212", "Manhattan");
  addAreaCode("305", "Miami");
  start();
  dm->dbcalls.first();
  storePhone("212-555-0100");
  dm->dbcalls.last();
  storePhone("999-555-0100");

  dm->dbcalls.first();
  EXPECT_EQ(fmmain->lblarea->text(), "( Manhattan )");
  dm->dbcalls.last();
  EXPECT_EQ(fmmain->lblarea->text(), "");

  // Typing changes nothing until the number is stored, which leaving the field does.
  fmmain->ePhone->setFocus(Qt::TabFocusReason);
  fmmain->ePhone->selectAll();
  QTest::keyClicks(fmmain->ePhone, "3055550100");
  EXPECT_EQ(fmmain->lblarea->text(), "");
  tab(fmmain->ePhone);
  EXPECT_EQ(call("DPhone1"), "305-555-0100");
  EXPECT_EQ(fmmain->lblarea->text(), "( Miami )");
}

// ---------------------------------------------------------------- Regarding lookup

TEST_F(LookupsTest, NewRegardingTextIsOfferedWithThePresetOfTheOption) {
  addCall({1});
  addRegarding("Billing");
  start();
  struct Case {
    const char* name;
    bool defaultNo;                 // qopt11
    Qt::Key leaveBy;                // how Regarding is left
    DialogScript::Step answer;
    const char* focusAtQuestion;
    std::vector<QString> texts;     // regs.adt afterwards
    const char* focusAfter;
  } cases[] = {
      {"preset Yes, Enter adds", false, Qt::Key_Return, questionByEnter(), "btnYes",
       {"Billing", "Delivery"}, "eDetails"},
      {"preset No, Enter adds nothing", true, Qt::Key_Return, questionByEnter(), "btnNo",
       {"Billing"}, "eDetails"},
      {"Tab, No", false, Qt::Key_Tab, questionNo(), "btnYes", {"Billing"}, "eDetails"},
      {"Enter, a click on Yes over preset No", true, Qt::Key_Return, questionYes(), "btnNo",
       {"Billing", "Delivery"}, "eDetails"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (dm->dbregs.seek({"Delivery"})) dm->dbregs.deleteRecord();  // the list as it was
    setOption("qopt11", c.defaultNo);
    activate();
    typeInto(fmmain->eRegards, "Delivery");
    {
      DialogScript script({c.answer});
      key(fmmain->eRegards, c.leaveBy);
      settle();
      EXPECT_EQ(script.questionFocus(), std::vector<QString>{c.focusAtQuestion});
    }
    EXPECT_EQ(regardingTexts(), c.texts);
    EXPECT_EQ(focusName(), c.focusAfter);
    // The call keeps the typed text whatever the answer; it is posted with the call.
    EXPECT_EQ(call("DRegarding"), "Delivery");
    EXPECT_EQ(dm->dbcalls.state(), TableComponent::State::Edit);
    dm->dbcalls.post();
    EXPECT_EQ(call("DRegarding"), "Delivery");
  }
}

// Trailing blanks are not kept by the field, so they make no new text; nor do blanks alone.
TEST_F(LookupsTest, ListedRegardingTextInOtherLetterCaseOrWithTrailingBlanksAsksNothing) {
  addCall({1});
  addRegarding("Billing");
  start();
  for (const QString typed : {"BILLING", "Billing  ", "   "}) {
    SCOPED_TRACE(typed.toStdString());
    DialogScript none({});
    typeInto(fmmain->eRegards, typed);
    tab(fmmain->eRegards);
    EXPECT_EQ(none.questionsAsked(), 0);
    EXPECT_EQ(regardingTexts(), std::vector<QString>{"Billing"});
    EXPECT_EQ(focusName(), "eDetails");
  }
}

// ---------------------------------------------------------------- caller lookup

TEST_F(LookupsTest, ListedNameFillsInTheCallAndMovesToExt) {
  addCall({1, "C", "Open", false, "Ann Archer"});
  addCaller({"Ann Archer", "Acme", "212-555-0100", "12"});
  addCaller({"Bob Baker", "Baker & Co", "305-555-0199", "7"});
  addAreaCode("212", "Manhattan");
  start();
  struct Case {
    const char* name;
    std::function<void()> reachName;  // leaves the focus in From/To with a listed name
    const char* company;
    const char* phone;
    const char* ext;
  } cases[] = {
      {"passed through on a stored call not in editing",
       [this] {
         dm->dbcalls.cancel();
         dm->dbcalls.first();
         fmmain->eName->setFocus(Qt::TabFocusReason);
       },
       "Acme", "212-555-0100", "12"},
      {"typed on the stored call", [this] { typeName("Bob Baker"); }, "Baker & Co", "305-555-0199", "7"},
      {"typed on a new call",
       [this] {
         dm->dbcalls.insert();
         typeName("Ann Archer");
       },
       "Acme", "212-555-0100", "12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    activate();
    c.reachName();
    ASSERT_EQ(focusName(), "eName");
    DialogScript none({});
    tab(fmmain->eName);
    EXPECT_EQ(focusName(), "eExt");
    EXPECT_NE(dm->dbcalls.state(), TableComponent::State::Browse);
    EXPECT_EQ(call("DCompany"), c.company);
    EXPECT_EQ(call("DPhone1"), c.phone);
    EXPECT_EQ(call("DExt1"), c.ext);
    EXPECT_EQ(fmmain->eCompany->text(), c.company);
    EXPECT_EQ(fmmain->eExt->text(), c.ext);
    EXPECT_EQ(fmmain->lblarea->text(), QString(c.phone).startsWith("212") ? "( Manhattan )" : "");
    dm->dbcalls.post();
    EXPECT_EQ(call("DCompany"), c.company);  // kept in the stored call
  }
  EXPECT_EQ(callers().size(), 2u);
}

TEST_F(LookupsTest, NewNameIsAskedAboutWithThePresetAndAskedAgainAfterNo) {
  addCall({1});
  addCaller({"Ann Archer", "Acme", "212-555-0100", "12"});
  start();
  struct Case {
    const char* name;
    bool defaultNo;  // qopt10
    const char* focusAtQuestion;
  } cases[] = {{"Ann archer", false, "btnYes"}, {"Carl Cole", true, "btnNo"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setOption("qopt10", c.defaultNo);
    activate();
    typeName(c.name);
    DialogScript script({questionNo(), questionNo()});
    tab(fmmain->eName);
    EXPECT_EQ(focusName(), "ePhone");  // where the Tab sent it
    tab(fmmain->ePhone, Qt::ShiftModifier);
    ASSERT_EQ(focusName(), "eName");
    tab(fmmain->eName);  // the same name again: asked again
    EXPECT_EQ(script.questionFocus(), (std::vector<QString>{c.focusAtQuestion, c.focusAtQuestion}));
    EXPECT_EQ(callers().size(), 1u);
    EXPECT_EQ(call("DCompany"), "");
    EXPECT_EQ(call("DName"), c.name);
    dm->dbcalls.cancel();
  }
}

TEST_F(LookupsTest, YesOpensTheCallersWindowOnTheNewCallerAndTheCallTakesItsValues) {
  addCall({1, "C", "Open", false, "Cy Cole"});
  start();
  auto closeAfterTypingAPhone = [] {
    fmnames->ePhone1->setFocus();
    QTest::keyClicks(fmnames->ePhone1, "2125550000");
    click(fmnames->btnClose);
  };
  struct Case {
    const char* name;
    bool passThrough;  // the stored call's own name, the call not in editing
    std::function<void()> inCallersWindow;
    const char* company;  // what the call gets
    const char* phone;
  } cases[] = {
      {"Cy Cole", true, closeAfterTypingAPhone, "", "212-555-0000"},
      {"Dana Dunn", false,
       [] {
         fmnames->eCompany->setFocus();
         QTest::keyClicks(fmnames->eCompany, "Dunn Ltd");
         fmnames->ePhone1->setFocus();
         QTest::keyClicks(fmnames->ePhone1, "4155550123");
         click(fmnames->btnClose);
       },
       "Dunn Ltd", "415-555-0123"},
      // Closed by the close box: the caller stays pending with its name, the call takes
      // what it holds, and entering Regarding (through the seek) saves it.
      {"Eve Eaton", false, [] { fmnames->reject(); }, "", ""},
      // Closed by the title bar with the caret still in Company: the typed company
      // reaches the pending caller first, so the call takes it as well.
      {"Fay Ford", false,
       [] {
         fmnames->eCompany->setFocus();
         QTest::keyClicks(fmnames->eCompany, "Ford & Sons");
         fmnames->close();
       },
       "Ford & Sons", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    activate();
    if (c.passThrough) {
      ASSERT_EQ(dm->dbcalls.state(), TableComponent::State::Browse);
      fmmain->eName->setFocus(Qt::TabFocusReason);
    } else {
      typeName(c.name);
    }
    {
      DialogScript script({questionByEnter(), {fmnames, c.inCallersWindow}});
      tab(fmmain->eName);
      EXPECT_EQ(script.questionFocus(), std::vector<QString>{"btnYes"});
    }
    EXPECT_EQ(focusName(), "eRegards");
    EXPECT_EQ(dm->dbname.state(), TableComponent::State::Browse);
    EXPECT_EQ(call("DName"), c.name);
    EXPECT_EQ(call("DCompany"), c.company);
    EXPECT_EQ(call("DPhone1"), c.phone);
    EXPECT_EQ(fmmain->eCompany->text(), c.company);
    dm->dbcalls.post();  // the copied values are kept in the stored call
    EXPECT_EQ(call("DPhone1"), c.phone);
  }
  EXPECT_EQ(callers(), (std::vector<QString>{"Cy Cole||212-555-0000|", "Dana Dunn|Dunn Ltd|415-555-0123|",
                                             "Eve Eaton|||", "Fay Ford|Ford & Sons||"}));
}

TEST_F(LookupsTest, OptionAddsANewNameOnceFromExtOrRegardingWithWhatTheFieldsShow) {
  addCall({1});
  addCaller({"Ann Archer", "Acme", "212-555-0100", "12"});
  start();
  setOption("qopt03", true);
  activate();
  DialogScript none({});
  typeInto(fmmain->eCompany, "Frost Inc");
  typeName("ann archer");  // another letter case: a further caller
  tab(fmmain->eName);
  EXPECT_EQ(focusName(), "ePhone");
  EXPECT_EQ(callers().size(), 1u);  // nothing yet
  QTest::keyClicks(fmmain->ePhone, "6175550111");
  tab(fmmain->ePhone);
  QTest::keyClicks(fmmain->eExt, "44");
  tab(fmmain->eExt);  // Ext left and Regarding entered: added once
  EXPECT_EQ(focusName(), "eRegards");
  const std::vector<QString> expected = {"Ann Archer|Acme|212-555-0100|12", "ann archer|Frost Inc|617-555-0111|44"};
  EXPECT_EQ(callers(), expected);
  // Later passes add nothing more; the call is not changed by the add.
  tab(fmmain->eRegards, Qt::ShiftModifier);
  tab(fmmain->eExt);
  EXPECT_EQ(callers(), expected);
  EXPECT_EQ(call("DCompany"), "Frost Inc");
  EXPECT_EQ(none.questionsAsked(), 0);
}

TEST_F(LookupsTest, EmptyNameAsksNothingAndAddsNothing) {
  addCall({1});
  start();
  for (bool addWithoutAsking : {false, true}) {
    SCOPED_TRACE(addWithoutAsking);
    setOption("qopt03", addWithoutAsking);
    activate();
    for (const QString name : {"", "   "}) {  // blanks alone are stored as no name
      DialogScript none({});
      typeName(name);
      tab(fmmain->eName);
      tab(fmmain->ePhone);
      tab(fmmain->eExt);
      EXPECT_EQ(focusName(), "eRegards");
      EXPECT_TRUE(callers().empty());
      EXPECT_EQ(none.questionsAsked(), 0);
    }
  }
}

// The callers table keeps no trailing blanks: a name typed with them is the stored name.
TEST_F(LookupsTest, TrailingBlanksOfANameMakeNoOtherCaller) {
  addCall({1});
  addCaller({"Ann Archer", "Acme", "212-555-0100", "12"});
  start();
  activate();
  DialogScript none({});
  typeName("Ann Archer  ");
  tab(fmmain->eName);
  EXPECT_EQ(focusName(), "eExt");  // listed: filled in
  EXPECT_EQ(call("DCompany"), "Acme");
  setOption("qopt03", true);
  activate();
  typeName("Bo Brand ");
  tab(fmmain->eName);
  tab(fmmain->ePhone);
  tab(fmmain->eExt);  // Ext left and Regarding entered: one caller added, once
  tab(fmmain->eRegards, Qt::ShiftModifier);
  tab(fmmain->eExt);
  EXPECT_EQ(callers(), (std::vector<QString>{"Ann Archer|Acme|212-555-0100|12", "Bo Brand|Acme|212-555-0100|12"}));
  EXPECT_EQ(none.questionsAsked(), 0);
}

// From/To completes a typed beginning only from a caller spelled so, letter case
// included: "o'b" is not turned into "o'brien" (a spelling of neither, and a new caller).
TEST_F(LookupsTest, NameCompletionKeepsToTheTypedLetterCase) {
  addCall({1});
  addCaller({"O'Brien", "Acme", "212-555-0100", "12"});
  start();
  activate();
  for (const auto& [typed, shown] : {std::pair{"o'b", "o'b"}, std::pair{"O'B", "O'Brien"}}) {
    SCOPED_TRACE(typed);
    fmmain->eName->setFocus(Qt::TabFocusReason);
    fmmain->eName->lineEdit()->clear();
    QTest::keyClicks(fmmain->eName, typed);
    EXPECT_EQ(fmmain->eName->shownText(), QString(shown));
  }
}

TEST_F(LookupsTest, ListPickFillsInAtOnceAndAnUnlistedCloseOnlyMovesTheCaret) {
  addCall({1});
  addCaller({"Ann Archer", "Acme", "212-555-0100", "12"});
  addCaller({"Bob Baker", "Baker & Co", "305-555-0199", "7"});
  start();
  DialogScript none({});

  // The close-up handler runs as the list closes, with the text the field then shows
  // (the offscreen platform cannot hold a popup list open over the field).
  typeName("Nobody here");
  fmmain->eNamePropertiesCloseUp();
  QApplication::processEvents();
  EXPECT_EQ(focusName(), "eName");
  EXPECT_EQ(fmmain->eName->lineEdit()->cursorPosition(), 0);
  EXPECT_EQ(call("DCompany"), "");

  // "Bob Baker" picked: the list puts the entry's text into the field, then closes up.
  fmmain->eName->lineEdit()->setText("Bob Baker");
  emit fmmain->eName->lineEdit()->textEdited("Bob Baker");
  fmmain->eNamePropertiesCloseUp();
  settle();
  EXPECT_EQ(focusName(), "eExt");
  EXPECT_EQ(fmmain->eName->shownText(), "Bob Baker");
  EXPECT_EQ(call("DName"), "Bob Baker");
  EXPECT_EQ(call("DCompany"), "Baker & Co");
  EXPECT_EQ(call("DPhone1"), "305-555-0199");
  EXPECT_EQ(call("DExt1"), "7");
  EXPECT_EQ(fmmain->eName->lineEdit()->cursorPosition(), 0);
  EXPECT_EQ(callers().size(), 2u);
}
