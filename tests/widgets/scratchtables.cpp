/*
 * Creates people.adt and words.adt in a temporary folder through the engine, and points the
 * Connection at that folder. The add helpers write rows by opening the table file through the
 * engine directly, not through the components. people(), words() and their data sources are made
 * and opened at first call and then reused. A data source's first call opens its component.
 * stored() opens a new cursor on every call, so it reads what is on disk.
 */
#include "scratchtables.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "filedamage.h"
#include "table/table.h"

namespace velmor::testing {

namespace {

using table::FieldType;

// Each field gives its name, its type and a width, with 0 for types that take no width. The second
// list names each index with its key fields.
table::TableDef peopleDef() {
  return {{{"Seq", FieldType::AutoInc, 0},
           {"Name", FieldType::Character, 40},
           {"Company", FieldType::Character, 40},
           {"Phone", FieldType::Character, 20},
           {"Status", FieldType::Character, 10},
           {"Flag", FieldType::Logical, 0},
           {"Day", FieldType::Date, 0},
           {"At", FieldType::Time, 0},
           {"Notes", FieldType::Memo, 0}},
          {{"NAME", {"Name"}}, {"STATUS", {"Status"}}}};
}

table::TableDef wordsDef() {
  return {{{"Word", FieldType::Character, 20}, {"Note", FieldType::Character, 20}},
          {{"WORD", {"Word"}}}};
}

// On failure it records a non-fatal failure and returns null, and callers assert on the result.
std::unique_ptr<table::Table> openTable(const QString& path) {
  auto t = table::Table::open(path.toStdString());
  EXPECT_TRUE(t.isOk()) << t.status().message();
  return t.isOk() ? std::move(t.value()) : nullptr;
}

// ASSERT_TRUE in a void helper returns from this helper only, not from the calling test.
void append(const QString& path, const table::Record& record) {
  auto t = openTable(path);
  ASSERT_TRUE(t);
  auto r = t->append(record);
  ASSERT_TRUE(r.isOk()) << r.status().message();
}

}  // namespace

ScratchTables::ScratchTables() {
  // A failed create is recorded, but construction still goes on to the second table.
  for (const auto& [file, def] : {std::pair{"people.adt", peopleDef()}, {"words.adt", wordsDef()}}) {
    const auto s = table::Table::create(dir_.filePath(file).toStdString(), def);
    EXPECT_TRUE(s.isOk()) << s.message();
  }
  connection_.setConnectPath(dir_.path());
}

// The data sources hold pointers to the components, so both sources are released before either
// component.
ScratchTables::~ScratchTables() {
  peopleSource_.reset();
  wordsSource_.reset();
  people_.reset();
  words_.reset();
}

void ScratchTables::addPerson(const QString& name, const QString& status, const QString& phone) {
  // Values go in field order: an empty Seq for the autoinc, then Name, an empty Company, Phone and
  // Status. The later fields are left out.
  append(dir_.filePath("people.adt"), {table::Value(), name.toStdString(), table::Value(),
                                       phone.toStdString(), status.toStdString()});
}

void ScratchTables::addPeople(int count) {
  auto t = openTable(dir_.filePath("people.adt"));
  ASSERT_TRUE(t);
  static const char* statuses[] = {"Open", "Completed", "Waiting"};
  // The table is opened once for all rows. For i = 7 the name is "Person 00007" and 7 % 3 = 1
  // gives "Completed". The zero padding keeps NAME order equal to number order up to 99999.
  for (int i = 1; i <= count; ++i) {
    const std::string name = QStringLiteral("Person %1").arg(i, 5, 10, QLatin1Char('0')).toStdString();
    ASSERT_TRUE(t->append({table::Value(), name, table::Value(), table::Value(), statuses[i % 3]}).isOk());
  }
}

void ScratchTables::addWord(const QString& word, const QString& note) {
  append(dir_.filePath("words.adt"), {word.toStdString(), note.toStdString()});
}

void ScratchTables::damagePerson(const QByteArray& text) { damageText(dir_.filePath("people.adt"), text); }

// The index is used only by the call that opens the component. Later calls return the same
// component with its first index.
data::TableComponent& ScratchTables::people(const QString& index) {
  if (!people_) {
    people_ = std::make_unique<data::TableComponent>(connection_, "dbpeople");
    people_->setTableName("people.adt");
    people_->setIndexName(index);
    people_->open();
  }
  return *people_;
}

// If people() has not been called yet, this opens it with the NAME index.
data::DataSource& ScratchTables::peopleSource() {
  if (!peopleSource_) peopleSource_ = std::make_unique<data::DataSource>(&people());
  return *peopleSource_;
}

data::TableComponent& ScratchTables::words() {
  if (!words_) {
    words_ = std::make_unique<data::TableComponent>(connection_, "dbwords");
    words_->setTableName("words.adt");
    words_->setIndexName("WORD");
    words_->open();
  }
  return *words_;
}

data::DataSource& ScratchTables::wordsSource() {
  if (!wordsSource_) wordsSource_ = std::make_unique<data::DataSource>(&words());
  return *wordsSource_;
}

// The cursor is local, so it closes on return and never moves people()'s position.
QStringList ScratchTables::stored(const QString& field) {
  data::TableComponent reader(connection_, "dbcheck");
  reader.setTableName("people.adt");
  reader.setIndexName("NAME");
  reader.open();
  QStringList values;
  for (reader.first(); !reader.eof(); reader.next()) values << reader.fieldByName(field).asString();
  return values;
}

void activate(QWidget* window) {
  window->show();
  window->activateWindow();
  // As in append(), this assertion ends only this helper on failure.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

}  // namespace velmor::testing
