// Fields by name: reading, assigning and converting; the field list checked at open.
#include <gtest/gtest.h>

#include <functional>

#include "core/errors.h"
#include "datafolder.h"
#include "dataset/settings.h"

namespace velmor::data::testing {
namespace {

using table::FieldDef;
using table::FieldType;

// The table holds no stored rows. Every test starts on a new, unposted row inserted by SetUp.
class FieldsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calls = folder.calls();
    calls->open();
    calls->insert();
  }
  DataFolder folder;
  std::unique_ptr<TableComponent> calls;
};

// findField reports a missing name with an empty optional. fieldByName throws instead, with the
// component's name first in the text.
TEST_F(FieldsTest, NamesMatchWithoutRegardToCase) {
  calls->fieldByName("DPhone1").setAsString("555-1234");
  EXPECT_EQ(text(*calls, "Dphone1"), "555-1234");
  EXPECT_EQ(text(*calls, "DPHONE1"), "555-1234");
  EXPECT_EQ(calls->fieldByName("dphone1").name(), "DPhone1");
  EXPECT_FALSE(calls->findField("DFDate").has_value());
  try {
    calls->fieldByName("DFDate");
    ADD_FAILURE() << "found";
  } catch (const DatabaseError& e) {
    EXPECT_EQ(e.text(), "dbcalls: Field 'DFDate' not found");
  }
}

// On a new row every field is null, including the autoincrement Dseq. Reading a null character
// field as an integer gives 0.
TEST_F(FieldsTest, EmptyFieldsReadAsEmptyTextZeroOrFalse) {
  for (const char* name : {"DUser", "Dcnumber", "DFollowup", "DDate", "DTime", "DDetails", "Dseq"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(calls->fieldByName(name).isNull());
    EXPECT_EQ(text(*calls, name), "");
  }
  EXPECT_EQ(calls->fieldByName("Dcnumber").asInteger(), 0);
  EXPECT_EQ(calls->fieldByName("DUser").asInteger(), 0);
  EXPECT_FALSE(calls->fieldByName("DFollowup").asBoolean());
  EXPECT_FALSE(calls->fieldByName("DDate").asDate().isValid());
  EXPECT_FALSE(calls->fieldByName("DTime").asTime().isValid());
}

TEST_F(FieldsTest, AssignedValuesReadBackBeforeAndAfterThePost) {
  // "Mary   " has trailing blanks, which the post drops.
  calls->fieldByName("DUser").setAsString("Mary   ");
  calls->fieldByName("Dcnumber").setAsInteger(42);
  calls->fieldByName("DFollowup").setAsBoolean(true);
  calls->fieldByName("DDate").setAsDate(QDate(2016, 4, 8));
  calls->fieldByName("DTime").setAsTime(QTime(15, 15, 7));
  calls->fieldByName("DDetails").setAsString("line 1\r\nline 2\r\n");
  calls->post();
  // refresh reads the row back from the file, so the checks below see stored values.
  calls->refresh();
  EXPECT_EQ(text(*calls, "DUser"), "Mary");  // stored without trailing blanks
  EXPECT_EQ(calls->fieldByName("Dcnumber").asInteger(), 42);
  EXPECT_EQ(text(*calls, "Dcnumber"), "42");
  EXPECT_TRUE(calls->fieldByName("DFollowup").asBoolean());
  // Logical fields read as "True" or "False". Dates read in the default client format, 04/08/2016,
  // and times as hh:mm:ss.
  EXPECT_EQ(text(*calls, "DFollowup"), "True");
  EXPECT_EQ(calls->fieldByName("DDate").asDate(), QDate(2016, 4, 8));
  EXPECT_EQ(text(*calls, "DDate"), "04/08/2016");
  EXPECT_EQ(calls->fieldByName("DTime").asTime(), QTime(15, 15, 7));
  EXPECT_EQ(text(*calls, "DTime"), "15:15:07");
  EXPECT_EQ(text(*calls, "DDetails"), "line 1\r\nline 2\r\n");
}

// Width is counted in code points. toUcs4 is used because emoji outside the BMP take two UTF-16
// units each, so QString::size would give 20 for the emoji text.
TEST_F(FieldsTest, CharacterFieldsKeepTheirWidthInCharactersOfAnyScript) {
  // DStatus holds 10 characters: each text is exactly 10, then one more is added.
  const char* const texts[] = {"Completed!", "Erledigté!", "Ολοκληρώθη", "Завершено!", "完了しました完了です",
                               "😀🎉👍🚀🌍🐍🍕🎈🎁🔔", "aÉ日😀Ωж z-1"};
  EXPECT_EQ(calls->fieldByName("DStatus").size(), 10);
  for (const char* utf8 : texts) {
    const QString exact = QString::fromUtf8(utf8);
    SCOPED_TRACE(utf8);
    ASSERT_EQ(exact.toUcs4().size(), 10);
    velmor::data::Field status = calls->fieldByName("DStatus");
    EXPECT_TRUE(status.holds(exact));
    EXPECT_FALSE(status.holds(exact + "x"));
    status.setAsString(exact + "x");  // the eleventh character is cut, before the post too
    EXPECT_EQ(text(*calls, "DStatus"), exact);
    calls->post();
    calls->refresh();
    EXPECT_EQ(text(*calls, "DStatus"), exact);
    // Inserts a new row so that each text is posted as a separate row.
    calls->insert();
  }
  // One character of one byte: a two-byte character fits as well.
  calls->fieldByName("Dctype").setAsString(QString::fromUtf8("\xc3\xa9X"));
  EXPECT_EQ(text(*calls, "Dctype"), QString::fromUtf8("\xc3\xa9"));
}

// storedForm gives what a field reads back after a post: compared with stored texts, a
// typed text in this form matches the row it would become.
TEST_F(FieldsTest, StoredFormIsWhatThePostedFieldReadsBack) {
  // The cases are trailing blanks, leading blanks, only blanks, empty, a 10-character text with
  // "é", and inner plus trailing blanks.
  const QString typedTexts[] = {"Mary  ", "  Mary", "   ", "", QString::fromUtf8("Erledigt\xc3\xa9t"), "Open  x "};
  for (const QString& typed : typedTexts) {
    SCOPED_TRACE(typed.toStdString());
    calls->edit();
    calls->fieldByName("DStatus").setAsString(typed);
    calls->fieldByName("DDetails").setAsString(typed);
    calls->post();
    calls->refresh();
    EXPECT_EQ(calls->fieldByName("DStatus").storedForm(typed), text(*calls, "DStatus"));
    EXPECT_EQ(calls->fieldByName("DDetails").storedForm(typed), typed);  // memos keep blanks
  }
}

// Cases with no readBack must throw DatabaseError and leave the field null.
TEST_F(FieldsTest, SetAsStringConvertsForEachType) {
  struct Case {
    const char* field;
    const char* text;
    const char* readBack;  // nullptr: the text does not convert
  };
  const Case cases[] = {
      {"Dcnumber", "17", "17"},
      {"Dcnumber", " -3 ", "-3"},
      {"Dcnumber", "", ""},
      {"Dcnumber", "12a", nullptr},
      {"DFollowup", "True", "True"},
      {"DFollowup", "f", "False"},
      {"DFollowup", "Y", "True"},
      {"DFollowup", "maybe", nullptr},
      {"DDate", "12/31/1999", "12/31/1999"},
      {"DDate", "31/12/1999", nullptr},
      {"DDate", "", ""},
      {"DTime", "9:05", "09:05:00"},
      {"DTime", "23:59:59", "23:59:59"},
      {"DTime", "25:00", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.text);
    velmor::data::Field f = calls->fieldByName(c.field);
    // Clearing first means isNull can only pass if the failed conversion stored nothing.
    f.clear();
    if (c.readBack) {
      f.setAsString(c.text);
      EXPECT_EQ(f.asString(), c.readBack);
    } else {
      EXPECT_THROW(f.setAsString(c.text), DatabaseError);
      EXPECT_TRUE(f.isNull());
    }
  }
}

// ClientSettings is a shared singleton, so the format is set back to MM/dd/ccyy at the end for
// later tests. setAsString parses with the format in force at the time.
TEST_F(FieldsTest, DatesShowAndReadInTheClientsDateFormat) {
  calls->fieldByName("DDate").setAsDate(QDate(2016, 4, 8));
  ClientSettings::instance().setDateFormat("dd/MM/ccyy");
  EXPECT_EQ(text(*calls, "DDate"), "08/04/2016");
  calls->fieldByName("DDate").setAsString("31/12/1999");
  EXPECT_EQ(calls->fieldByName("DDate").asDate(), QDate(1999, 12, 31));
  ClientSettings::instance().setDateFormat("MM/dd/ccyy");
  EXPECT_EQ(text(*calls, "DDate"), "12/31/1999");
}

// A text Value is not converted into an integer field. Reading a value as another type throws
// rather than converting.
TEST_F(FieldsTest, WrongTypeAccessAndForbiddenAssignmentsRaise) {
  const std::pair<const char*, std::function<void(TableComponent&)>> cases[] = {
      {"boolean of a date", [](TableComponent& t) { t.fieldByName("DDate").asBoolean(); }},
      {"date of a text", [](TableComponent& t) { t.fieldByName("DName").asDate(); }},
      {"time of an integer", [](TableComponent& t) { t.fieldByName("Dcnumber").asTime(); }},
      {"integer of a logical", [](TableComponent& t) { t.fieldByName("DFollowup").asInteger(); }},
      {"text value into an integer",
       [](TableComponent& t) { t.fieldByName("Dcnumber").setValue(table::Value("7")); }},
      {"autoincrement", [](TableComponent& t) { t.fieldByName("Dseq").setAsInteger(5); }},
  };
  for (const auto& [name, access] : cases) {
    SCOPED_TRACE(name);
    EXPECT_THROW(access(*calls), DatabaseError);
  }
  try {
    calls->fieldByName("Dseq").setAsInteger(5);
  } catch (const DatabaseError& e) {
    EXPECT_EQ(e.text(), "dbcalls: Field 'Dseq' cannot be modified");
  }
}

// The component's field list against the file: missing or retyped fields fail the
// open, another width of a character field does not, nor does the letter case.
TEST(FieldListTest, OpenChecksTheFileAgainstTheFieldList) {
  // change edits a copy of callsDef's fields. resize(3) keeps DUser, Dcnumber and Dseq.
  struct Case {
    const char* name;
    std::function<void(std::vector<FieldDef>&)> change;
    bool opens;
  };
  const Case cases[] = {
      {"same list", [](std::vector<FieldDef>&) {}, true},
      {"empty list", [](std::vector<FieldDef>& f) { f.clear(); }, true},
      {"a field the file lacks", [](std::vector<FieldDef>& f) { f.push_back({"DFDate", FieldType::Date, 0}); },
       false},
      {"another type", [](std::vector<FieldDef>& f) { f[1].type = FieldType::Character; }, false},
      {"a wider phone", [](std::vector<FieldDef>& f) { f[9].width = 30; }, true},
      {"a narrower phone", [](std::vector<FieldDef>& f) { f[9].width = 12; }, true},
      {"other letter case", [](std::vector<FieldDef>& f) { f[9].name = "Dphone1"; }, true},
      {"fewer fields", [](std::vector<FieldDef>& f) { f.resize(3); }, true},
  };
  // One folder serves every case, and each case builds a new component on it.
  DataFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<FieldDef> fields = callsDef().fields;
    c.change(fields);
    auto t = folder.calls();
    t->setFieldDefs(fields);
    if (c.opens) {
      EXPECT_NO_THROW(t->open());
      EXPECT_TRUE(t->isActive());
      // fieldCount counts the file's 11 fields even when the list is empty or shortened.
      EXPECT_EQ(t->fieldCount(), 11);  // every field of the file, listed or not
    } else {
      EXPECT_THROW(t->open(), TableOpenError);
      EXPECT_FALSE(t->isActive());
    }
  }
}

TEST(FieldListTest, MissingFileOrIndexFailsTheOpenWithTheComponentsName) {
  DataFolder folder;
  auto t = folder.calls();
  t->setTableName("nosuch.adt");
  try {
    t->open();
    ADD_FAILURE() << "opened";
  } catch (const TableOpenError& e) {
    // rfind with position 0 is a prefix check: the text must start with the component's name.
    EXPECT_EQ(e.text().rfind("dbcalls: ", 0), 0u) << e.text();
  }
  auto u = folder.calls("dbcalls", "NOSUCH");
  EXPECT_THROW(u->open(), TableOpenError);
  EXPECT_FALSE(u->isActive());
}

}  // namespace
}  // namespace velmor::data::testing
