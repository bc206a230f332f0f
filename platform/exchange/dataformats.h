#pragma once
// How dates, times, numbers and booleans are written as text in exchanged files, fixed
// by the caller rather than taken from the system's regional settings.
#include <QChar>
#include <QString>
#include <QVariant>

#include "exchange/sheet.h"

namespace velmor::exchange {

struct DataFormats {
  QChar dateSeparator = '/';
  QChar timeSeparator = ':';
  bool fourDigitYear = true;
  bool leadingZerosInDate = false;
  bool monthFirst = true;
  QChar thousandSeparator = ',';
  QChar decimalSeparator = '.';
  QString currencySign = "$";
  QString trueText = "True";
  QString falseText = "False";

  // The text of a cell; a null cell is "".
  QString format(const QVariant& cell, ColumnKind kind) const;
  // A text read from a file as a cell of `kind`; "" is a null cell. Integers may carry
  // thousand separators. Raises ExchangeError with a reason for a text that does not
  // convert.
  QVariant parse(const QString& text, ColumnKind kind) const;
};

}  // namespace velmor::exchange
