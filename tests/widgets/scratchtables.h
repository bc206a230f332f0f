#pragma once
// Scratch tables for the widget tests, made through the engine's create call in a
// temporary data folder, with components and data sources over them.
//
// people.adt: Seq autoinc, Name c40, Company c40, Phone c20, Status c10, Flag logical,
//             Day date, At time, Notes memo; indexes NAME (Name), STATUS (Status).
// words.adt:  Word c20, Note c20; index WORD (Word). The lists of the lookup editors.
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <ostream>

#include "dataset/connection.h"
#include "dataset/datasource.h"
#include "dataset/tablecomponent.h"

// Readable texts in the test failures.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os) {
  *os << '{' << list.join(QStringLiteral(", ")).toStdString() << '}';
}

namespace velmor::testing {

class ScratchTables {
 public:
  ScratchTables();
  ~ScratchTables();

  // Appends rows through the engine, before the components open.
  void addPerson(const QString& name, const QString& status = "Open",
                 const QString& phone = {});
  void addPeople(int count);  // "Person 00001" ... with statuses cycling through three
  void addWord(const QString& word, const QString& note = {});
  // Flips one bit of the first stored `text` in people.adt, so that its row's slot no
  // longer reads back.
  void damagePerson(const QByteArray& text);

  // The components, opened at first use, and their data sources.
  data::TableComponent& people(const QString& index = "NAME");
  data::DataSource& peopleSource();
  data::TableComponent& words();
  data::DataSource& wordsSource();

  // One field of every stored row of people.adt, in NAME order, read by a fresh cursor.
  QStringList stored(const QString& field);

 private:
  QTemporaryDir dir_;
  data::Connection connection_;
  std::unique_ptr<data::TableComponent> people_;
  std::unique_ptr<data::DataSource> peopleSource_;
  std::unique_ptr<data::TableComponent> words_;
  std::unique_ptr<data::DataSource> wordsSource_;
};

// Shows `window`, makes it the active window and waits for it, so that focus events
// reach its controls (Qt sends them only to the active window).
void activate(QWidget* window);

}  // namespace velmor::testing
