#pragma once
// A field of a table component's current row, by name. A Field is a small handle
// (component and field number): copy it freely; it reads and writes whatever row is
// current when it is used. Get one with TableComponent::fieldByName().
#include <QDate>
#include <QString>
#include <QTime>

#include "table/table.h"

namespace velmor::data {

class TableComponent;

class Field {
 public:
  Field(TableComponent& table, int index) : table_(&table), index_(index) {}

  TableComponent& table() const { return *table_; }
  int index() const { return index_; }             // position in the file's field list
  QString name() const;                            // as the file spells it
  table::FieldType type() const;
  int size() const;                                // width of a character field, else 0
  // True when the field keeps `text` whole; false when storing it would cut it (a
  // character field holds size() characters of any script; one of an older table still
  // open elsewhere, size() bytes of UTF-8). Fields of other types: always true.
  bool holds(const QString& text) const;
  // `text` as this field reads it back once stored: a character field keeps no
  // trailing blanks and no more than its width; other types' texts are unchanged.
  // Compare typed texts with stored ones in this form.
  QString storedForm(const QString& text) const;

  // ---- reading (a field without a value reads as "", 0, false, a null QDate/QTime)
  bool isNull() const;
  table::Value value() const;
  // Character and memo: the text (character fields without trailing blanks once
  // stored). Integer and autoincrement: decimal. Logical: "True" or "False". Date: the
  // program's short date format. Time: "hh:mm:ss". Null: "".
  QString asString() const;
  // Integer fields as stored; a character field holding a decimal number converts;
  // anything else raises velmor::DatabaseError ("'abc' is not a valid integer value").
  int asInteger() const;
  // Logical fields as stored; other types raise velmor::DatabaseError.
  bool asBoolean() const;
  QDate asDate() const;  // date fields; other types raise velmor::DatabaseError
  QTime asTime() const;  // time fields; other types raise velmor::DatabaseError

  // ---- writing: only while the row is in edit or insert, otherwise
  // velmor::DatabaseError "NAME: Dataset not in edit or insert mode". Every assignment
  // sets the component's modified flag (also of an equal value) except inside the
  // new-record event, and tells the data sources fieldChanged(). An autoincrement field
  // cannot be assigned ("NAME: Field 'Dseq' cannot be modified").
  // Character fields keep at most size() characters (see holds(); cut at a character
  // boundary). setAsString converts for the other types: integer text, "True"/"False"
  // (also "T"/"F", "Y"/"N", any case) for logicals, a date in the short date format,
  // "hh:mm" or "hh:mm:ss" for times; "" clears the field; a text that does not convert
  // raises velmor::DatabaseError and leaves the field unchanged.
  void setAsString(const QString& text);
  void setAsInteger(int number);
  void setAsBoolean(bool flag);
  void setAsDate(const QDate& date);  // a null QDate clears the field
  void setAsTime(const QTime& time);  // a null QTime clears the field; kept to the ms
  void setValue(const table::Value& value);  // of the field's own type, or Null
  void clear();

 private:
  TableComponent* table_;
  int index_;
};

}  // namespace velmor::data
