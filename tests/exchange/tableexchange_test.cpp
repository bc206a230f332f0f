/*
 * Exercises appendRecords, mappingByName, sheetFromTable and importSummary against a real table
 * file that each test creates in a temporary folder. SetUp creates the table and opens a
 * TableComponent on it with a new-record handler and a before-post handler. Each test maps
 * SourceRecords columns to fields by name, appends them, and checks the stored rows through
 * sheetFromTable or through a second Table handle. The members are declared folder, then
 * connection, then component. Members are destroyed in reverse order, so the component goes first
 * and the folder outlives both.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include "core/errors.h"
#include "dataset/connection.h"
#include "exchange/tableexchange.h"

using namespace velmor::exchange;
using velmor::data::TableComponent;
namespace table = velmor::table;

namespace {

// A scratch table of people: a new row starts as a member; a post of the name
// "Refused" is refused, as a database client refuses a post.
class TableExchangeTest : public testing::Test {
 protected:
  // The fields are Name (10 characters), Seq as an auto-increment, Age, Member and Joined; the
  // indices 0 to 4 used below follow this order. Every new row gets Member true. A post whose Name
  // is Refused throws DatabaseError, which appendRecords reports as a failure.
  void SetUp() override {
    table::TableDef def;
    def.fields = {{"Name", table::FieldType::Character, 10}, {"Seq", table::FieldType::AutoInc, 0},
                  {"Age", table::FieldType::Integer, 0},    {"Member", table::FieldType::Logical, 0},
                  {"Joined", table::FieldType::Date, 0}};
    ASSERT_TRUE(table::Table::create((dir_.path() + "/people.adt").toStdString(), def).isOk());
    // The connection path is set before the component opens, so the table name is looked up in the
    // temporary folder.
    connection_.setConnectPath(dir_.path());
    people_.setTableName("people.adt");
    people_.setOnNewRecord([](TableComponent& t) { t.fieldByName("Member").setAsBoolean(true); });
    people_.setOnBeforePost([](TableComponent& t) {
      if (t.fieldByName("Name").asString() == "Refused") throw velmor::DatabaseError("dbpeople: the post was refused");
    });
    people_.open();
  }
  // Reads the first column of every stored row through sheetFromTable, which does not move the
  // component's current row.
  QStringList names() {
    QStringList all;
    for (const Row& row : sheetFromTable(people_).rows) all << row[0].toString();
    return all;
  }

  QTemporaryDir dir_;
  velmor::data::Connection connection_;
  // Built after connection_ because members are initialised in declaration order.
  TableComponent people_{connection_, "dbpeople"};
};

// The source columns differ from the table's fields in order and case and leave out Seq, so
// mappingByName has to match names without regard to case. Each record lists name, member, joined
// date, then age.
SourceRecords source(std::vector<QStringList> records) {
  return {{"name", "MEMBER", "Joined", "Age"}, std::move(records)};
}

}  // namespace

// Ann's empty Member keeps the handler's true, and her age is parsed with a thousands separator.
// Bob's False overrides the default. Seq values 1 and 2 come from the auto-increment, and the
// empty Age and Joined stay null.
TEST_F(TableExchangeTest, RecordsAreAppendedOverTheNewRowDefaults) {
  const SourceRecords s = source({{"Ann", "", "3/5/2024", "1,200"}, {"Bob", "False", "", ""}});
  const ImportResult r = appendRecords(people_, s, mappingByName(people_, s.columnNames), {});
  EXPECT_EQ(r.imported, 2);
  EXPECT_FALSE(r.failure);
  const Sheet sheet = sheetFromTable(people_);
  ASSERT_EQ(sheet.rows.size(), 2u);
  // An empty value keeps the new row's default, as a column that maps to nothing does.
  EXPECT_EQ(sheet.rows[0], (Row{QString("Ann"), 1, 1200, true, QDate(2024, 3, 5)}));
  EXPECT_EQ(sheet.rows[1], (Row{QString("Bob"), 2, QVariant(), false, QVariant()}));

  // A source with only a Name column still gets Member true from the new-row handler, checked in
  // column 3 of the third row.
  const SourceRecords onlyNames{{"Name"}, {{"Cid"}}};
  appendRecords(people_, onlyNames, mappingByName(people_, onlyNames.columnNames), {});
  EXPECT_EQ(sheetFromTable(people_).rows[2][3], QVariant(true));
}

// Each case puts a bad record third. Ann and Bob are stored, Eve is never reached, the failure
// names record 3 by its 1-based position, and the component is left in Browse state. Rows pile up
// across cases, hence the comparison against the names taken before.
TEST_F(TableExchangeTest, StopsAtTheFirstRecordThatFailsKeepingTheOnesBefore) {
  struct Case {
    QStringList bad;
    QString reason;
  };
  // A month-first date makes 31/12/2024 invalid, and a non-number Age is refused. Each reason
  // quotes the value and names the field.
  const Case cases[] = {
      {{"Refused", "", "", ""}, "dbpeople: the post was refused"},
      {{"Dee", "", "31/12/2024", ""}, "'31/12/2024' is not a valid date (field Joined)"},
      {{"Dee", "", "", "many"}, "'many' is not a valid integer value (field Age)"},
      // Percent signs of the value stay as they are, also in the summary.
      {{"Dee", "", "", "50%1 %2"}, "'50%1 %2' is not a valid integer value (field Age)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason.toStdString());
    const QStringList before = names();
    const SourceRecords s = source({{"Ann", "", "", ""}, {"Bob", "", "", ""}, c.bad, {"Eve", "", "", ""}});
    const ImportResult r = appendRecords(people_, s, mappingByName(people_, s.columnNames), {});
    EXPECT_EQ(r.imported, 2);
    ASSERT_TRUE(r.failure);
    EXPECT_EQ(r.failure->record, 3);
    EXPECT_EQ(r.failure->reason, c.reason);
    EXPECT_EQ(people_.state(), TableComponent::State::Browse);
    EXPECT_EQ(names(), before + QStringList({"Ann", "Bob"}));
    // The summary joins the record number, the reason and the count kept, so its exact wording is
    // part of what the test fixes.
    EXPECT_EQ(importSummary(r), "Record 3 could not be imported: " + c.reason + ". 2 record(s) before it were imported.");
  }
}

// Records are written some hundreds to a post; a failure or a stop anywhere keeps
// exactly the records before it, whether they were written yet or still held.
TEST_F(TableExchangeTest, ManyRecordsStopAtAFailureOrWhenToldKeepingTheOnesBefore) {
  // Each case gives where a Refused name sits, when the progress callback asks to stop, and how
  // many records must remain of 1300.
  struct Case {
    int refusedAt;  // 1-based; 0: none
    int stopAfter;  // progress says stop after this many; 0: never
    int kept;
  };
  // For example, refusedAt 700 keeps records 1 to 699 and reports record 700. stopAfter 499 makes
  // the callback return false when done reaches 499, so 499 records are kept and cancelled is set.
  const Case cases[] = {{0, 0, 1300}, {1, 0, 0}, {700, 0, 699}, {1001, 0, 1000}, {0, 499, 499}, {0, 1000, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "refused at " << c.refusedAt << ", stop after " << c.stopAfter);
    // The component is closed before its file is removed and reopened after a new table is
    // created, so every case starts empty.
    people_.close();
    ASSERT_TRUE(QFile::remove(dir_.path() + "/people.adt"));
    // The result is not checked, since that file need not exist.
    QFile::remove(dir_.path() + "/people.adm");  // where long names would go
    ASSERT_TRUE(table::Table::create((dir_.path() + "/people.adt").toStdString(),
                                     {{{"Name", table::FieldType::Character, 10}, {"Seq", table::FieldType::AutoInc, 0},
                                       {"Age", table::FieldType::Integer, 0}, {"Member", table::FieldType::Logical, 0},
                                       {"Joined", table::FieldType::Date, 0}}, {}})
                    .isOk());
    people_.open();
    std::vector<QStringList> records;
    for (int i = 1; i <= 1300; ++i)
      records.push_back({i == c.refusedAt ? "Refused" : QString::number(i), "", "", QString::number(i)});
    // The callback gets the running count of records done and returns whether to go on.
    std::vector<int> told;
    const SourceRecords s = source(records);
    const ImportResult r = appendRecords(people_, s, mappingByName(people_, s.columnNames), {}, [&](int done) {
      told.push_back(done);
      return done != c.stopAfter;
    });
    EXPECT_EQ(r.imported, c.kept);
    EXPECT_EQ(r.failure.has_value(), c.refusedAt != 0);
    if (r.failure) EXPECT_EQ(r.failure->record, c.refusedAt);
    EXPECT_EQ(r.cancelled, c.stopAfter != 0);
    // told holds exactly one entry per stored record. A refused record causes no call, and the
    // record whose call says stop is still kept.
    EXPECT_EQ(static_cast<int>(told.size()), c.kept);
    EXPECT_EQ(people_.state(), TableComponent::State::Browse);
    // Stored in source order, each whole, as another handle reads them from the files.
    auto other = table::Table::open((dir_.path() + "/people.adt").toStdString());
    ASSERT_TRUE(other.isOk());
    ASSERT_TRUE((*other)->verify().isOk());
    int n = 0;
    // Walks every stored row in order. Each row's Name and Age must equal its position n, and
    // Member must be true from the new-row handler.
    for (auto row = (*other)->first(-1); row; row = (*other)->next(-1, *row)) {
      ++n;
      const table::Record rec = *(*other)->read(*row);
      ASSERT_EQ(rec[0].text(), std::to_string(n));
      ASSERT_EQ(rec[2].integer(), n);
      ASSERT_TRUE(rec[3].logical());
    }
    EXPECT_EQ(n, c.kept);
    EXPECT_EQ(people_.recordCount(), c.kept);
  }
}

// Over-long values are cut to the field's width rather than failing the record. cutValues counts
// them, and firstCut gives the 1-based record, with reason holding the field name.
TEST_F(TableExchangeTest, AValueLongerThanItsFieldIsStoredCutAndReportedWithItsFirstRecordAndField) {
  // Name holds 10: the second and fourth names are longer, the third just fits.
  const SourceRecords s = source({{"Ann", "", "", ""},
                                  {"Bartholomew", "", "", ""},
                                  {"Exactly10!", "", "", ""},
                                  {"Christopher", "", "", ""}});
  const ImportResult r = appendRecords(people_, s, mappingByName(people_, s.columnNames), {});
  EXPECT_EQ(r.imported, 4);
  EXPECT_FALSE(r.failure);
  EXPECT_EQ(r.cutValues, 2);
  ASSERT_TRUE(r.firstCut);
  EXPECT_EQ(r.firstCut->record, 2);
  EXPECT_EQ(r.firstCut->reason, "Name");
  EXPECT_EQ(names(), QStringList({"Ann", "Bartholome", "Exactly10!", "Christophe"}));
  EXPECT_EQ(importSummary(r),
            "4 record(s) imported. 2 value(s) were longer than their fields and were cut, the first in record 2, "
            "field Name.");

  // A record that fits leaves cutValues at 0, and the summary then has no sentence about cutting.
  const ImportResult fits = appendRecords(people_, source({{"Dee", "", "", ""}}), mappingByName(people_, s.columnNames), {});
  EXPECT_EQ(fits.cutValues, 0);
  EXPECT_EQ(importSummary(fits), "1 record(s) imported.");

  // Only the stored records count: the over-long name of the failing record does not.
  const ImportResult failed = appendRecords(
      people_, source({{"Bartholomew", "", "", ""}, {"Maximiliane", "", "31/12/2024", ""}}),
      mappingByName(people_, s.columnNames), {});
  // The first record is stored with its cut and the second fails on its date, so the summary
  // carries both the failure sentence and the cut sentence.
  EXPECT_EQ(failed.imported, 1);
  EXPECT_EQ(failed.cutValues, 1);
  EXPECT_EQ(importSummary(failed),
            "Record 2 could not be imported: '31/12/2024' is not a valid date (field Joined). 1 record(s) before it "
            "were imported. 1 value(s) were longer than their fields and were cut, the first in record 1, field Name.");
}

// Width counts characters, not UTF-8 bytes. A 40-character name fits the 40-wide field whole, and
// one extra character is cut back to the same 40.
TEST_F(TableExchangeTest, AnAccentedNameAsLongAsItsFieldIsStoredWhole) {
  ASSERT_TRUE(table::Table::create((dir_.path() + "/callers.adt").toStdString(),
                                   {{{"FName", table::FieldType::Character, 40}}, {}})
                  .isOk());
  TableComponent callers{connection_, "dbcallers"};
  callers.setTableName("callers.adt");
  callers.open();
  // 40 characters, 47 bytes of UTF-8.
  const QString name = QString::fromUtf8("ánné-Sophié Dûpont-Lévêque de Montmorçy!");
  ASSERT_EQ(name.size(), 40);
  const SourceRecords s{{"FName"}, {{name}, {name + "x"}}};
  const ImportResult r = appendRecords(callers, s, mappingByName(callers, s.columnNames), {});
  EXPECT_EQ(r.imported, 2);
  EXPECT_EQ(r.cutValues, 1);  // only the 41st character
  ASSERT_TRUE(r.firstCut);
  EXPECT_EQ(r.firstCut->record, 2);
  auto other = table::Table::open((dir_.path() + "/callers.adt").toStdString());
  ASSERT_TRUE(other.isOk());
  // Rows 0 and 1 both read back as the 40-character name, the second after its extra character was
  // cut.
  for (table::RowId row : {0u, 1u}) EXPECT_EQ(QString::fromStdString((*(*other)->read(row))[0].text()), name);
}

// The rows keep insertion order B, A, C. The cursor is moved to the second row, and building the
// sheet must leave it there. The columns carry the field's width and map Logical to Boolean.
TEST_F(TableExchangeTest, TheSheetHoldsEveryRowWithoutMovingTheCurrentOne) {
  const SourceRecords s{{"Name"}, {{"B"}, {"A"}, {"C"}}};
  appendRecords(people_, s, mappingByName(people_, s.columnNames), {});
  people_.first();
  people_.next();
  const auto here = people_.currentRowId();
  EXPECT_EQ(names(), QStringList({"B", "A", "C"}));
  EXPECT_EQ(people_.currentRowId(), here);
  const std::vector<Column> columns = sheetFromTable(people_).columns;
  ASSERT_EQ(columns.size(), 5u);
  EXPECT_EQ(columns[0].width, 10);
  EXPECT_EQ(columns[3].kind, ColumnKind::Boolean);
}

// pairs reduces each mapping to (field index, source column index). Names match ignoring case and
// surrounding blanks, the AutoInc Seq is never mapped, and unknown names are dropped. Field1-style
// names map by position instead, still skipping Seq, so source column 1 maps to nothing.
TEST_F(TableExchangeTest, ColumnsMapByNameOrElseByPositionNeverToAnAutoIncrement) {
  auto pairs = [](const std::vector<FieldMapping>& m) {
    std::vector<std::pair<int, int>> out;
    for (const FieldMapping& f : m) out.emplace_back(f.field, f.sourceColumn);
    return out;
  };
  using P = std::vector<std::pair<int, int>>;
  EXPECT_EQ(pairs(mappingByName(people_, {"age", " NAME ", "seq", "other"})), (P{{0, 1}, {2, 0}}));
  EXPECT_EQ(pairs(mappingByName(people_, {"Field1", "Field2", "Field3"})), (P{{0, 0}, {2, 2}}));
}
