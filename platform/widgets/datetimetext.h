#pragma once
// What a date or a time of day may look like while it is being typed. The editors use
// these validators to refuse, key by key, a character that cannot be part of a date or
// a time: a letter after a whole date, a thirteenth month, a 31st of February, a
// minute of 75. A text that is on its way to a value is let through as it stands.
#include <QDate>
#include <QValidator>

namespace velmor {

// A date in the program's short date format, day and month in its order, with its
// separators ("01/11/2026", "1/11/2026") or as eight digits without them ("01112026").
// Invalid when the text is no whole date.
QDate parseTypedDate(const QString& text);
// Whether a text has the eight-digit form, date or not.
bool isDigitsOnlyDate(const QString& text);

// Acceptable: empty or a whole date (parseTypedDate); Intermediate: the start of one.
class DateTextValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& position) const override;
};

// Times as the time editor reads them: "3:15 PM", "3:15p", "15:15", "7 a".
// Acceptable: empty or a whole time; Intermediate: the start of one.
class TimeTextValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& position) const override;
};

}  // namespace velmor
