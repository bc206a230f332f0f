#pragma once
// XML files of records. The layout, with the three tag names the caller chooses:
//   <RECORDS>                        the records tag, the document's root
//     <RECORD>                       the record tag, one per record
//       <FName>Ann Lee</FName>       one element per column, named by the column
//     </RECORD>
//   </RECORDS>
// A reader also takes records under the row tag (<ROW>) in place of the record tag.
#include <QByteArray>
#include <QString>

#include "exchange/dataformats.h"
#include "exchange/sheet.h"

namespace velmor::exchange {

struct XmlTags {
  QString records = "RECORDS";
  QString record = "RECORD";
  QString row = "ROW";
};

// UTF-8. A column name that is no XML name is written as "Column" + its number. A
// carriage return in a value is written as "&#13;", so that it is read back as it was.
QByteArray writeXml(const Sheet& sheet, const DataFormats& formats, const XmlTags& tags = {});

// Columns are the element names met, in the order first met. Raises ExchangeError for
// a file that is not well-formed XML (with line and column) or has another root.
SourceRecords readXml(const QByteArray& bytes, const XmlTags& tags = {});

}  // namespace velmor::exchange
