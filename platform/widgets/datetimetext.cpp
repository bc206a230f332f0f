#include "widgets/datetimetext.h"

#include <QRegularExpression>
#include <QStringList>

#include "dataset/settings.h"

namespace velmor {
namespace {

bool allDigits(const QString& text) {
  for (QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

// One number of a date or time as typed so far: its digits, and whether it is done
// (a separator follows it, or it has all the digits it can have).
struct Part {
  QString digits;
  bool done = false;
  int value() const { return digits.toInt(); }
};

// The parts of a date text: day or month, month or day, year. False when the text is
// not made of them (other characters, too many digits, an empty part before a "/").
bool splitDate(const QString& text, Part parts[3], int& count) {
  const QChar slash = data::ClientSettings::instance().dateSeparator();
  if (!text.contains(slash)) {
    // Up to two digits may start either form; more are the eight-digit form.
    if (text.size() > 8 || !allDigits(text)) return false;
    const int lengths[3] = {2, 2, 4};
    int at = 0;
    count = 0;
    while (at < text.size()) {
      Part& p = parts[count];
      p.digits = text.mid(at, lengths[count]);
      p.done = p.digits.size() == lengths[count];
      at += int(p.digits.size());
      ++count;
    }
    return true;
  }
  const QStringList pieces = text.split(slash);
  if (pieces.size() > 3) return false;
  count = int(pieces.size());
  for (int i = 0; i < count; ++i) {
    const QString& piece = pieces[i];
    const bool last = i == count - 1;
    const int most = i == 2 ? 4 : 2;
    if (!allDigits(piece) || piece.size() > most || (!last && piece.isEmpty())) return false;
    parts[i] = {piece, !last || piece.size() == most};
  }
  return true;
}

// Whether a number typed so far can still be, or is, one of first..last.
bool fits(const Part& p, int first, int last, bool mayStayShort) {
  if (p.digits.isEmpty()) return true;
  if (p.done) return p.value() >= first && p.value() <= last;
  if (mayStayShort) return true;  // one digit now; a second one or a "/" may follow
  // The first of two digits: some two-digit number first..last starts with it.
  const int tens = p.value() * 10;
  return tens + 9 >= first && tens <= last;
}

bool couldBeDate(const QString& text) {
  Part parts[3];
  int count = 0;
  if (!splitDate(text, parts, count)) return false;
  const bool separated = text.contains(data::ClientSettings::instance().dateSeparator());
  const bool monthFirst = data::ClientSettings::instance().monthFirst();
  const Part& day = parts[monthFirst ? 1 : 0];
  const Part& month = parts[monthFirst ? 0 : 1];
  const bool dayTyped = count > (monthFirst ? 1 : 0);
  const bool monthTyped = count > (monthFirst ? 0 : 1);
  // A lone digit may become a one-digit number only where separators are typed.
  const bool shortAllowed = separated || count == 1;
  if (dayTyped && !fits(day, 1, 31, shortAllowed)) return false;
  if (monthTyped && !fits(month, 1, 12, shortAllowed)) return false;
  if (day.done && month.done && !QDate(2000, month.value(), day.value()).isValid()) return false;
  if (count == 3) {
    const Part& year = parts[2];
    if (year.done && (year.value() < 1 || !QDate(year.value(), month.value(), day.value()).isValid()))
      return false;
  }
  return true;
}

}  // namespace

bool isDigitsOnlyDate(const QString& text) { return text.size() == 8 && allDigits(text); }

QDate parseTypedDate(const QString& text) {
  const auto& settings = data::ClientSettings::instance();
  if (isDigitsOnlyDate(text)) {
    const QChar slash = settings.dateSeparator();
    return settings.parseDate(text.left(2) + slash + text.mid(2, 2) + slash + text.mid(4));
  }
  return settings.parseDate(text);
}

QValidator::State DateTextValidator::validate(QString& input, int&) const {
  if (input.isEmpty() || parseTypedDate(input).isValid()) return Acceptable;
  return couldBeDate(input) ? Intermediate : Invalid;
}

QValidator::State TimeTextValidator::validate(QString& input, int&) const {
  if (input.trimmed().isEmpty()) return Acceptable;
  // Hours, then ":" and minutes, then A or P with an optional M, blanks around them.
  static const QRegularExpression form(
      QStringLiteral("^\\s*(\\d{1,2})(:(\\d{0,2}))?\\s*(([AaPp])([Mm])?)?\\s*$"));
  const auto m = form.match(input);
  if (!m.hasMatch()) return Invalid;
  const Part hour{m.captured(1), m.captured(1).size() == 2 || m.hasCaptured(2) || m.hasCaptured(4)};
  const bool twelveHour = m.hasCaptured(4);
  if (!fits(hour, twelveHour ? 1 : 0, twelveHour ? 12 : 23, true)) return Invalid;
  const bool hasMinutes = m.hasCaptured(2);
  const Part minute{m.captured(3), m.captured(3).size() == 2};
  if (hasMinutes && !fits(minute, 0, 59, false)) return Invalid;
  // Nothing may follow minutes that are not whole yet but their second digit.
  if (hasMinutes && !minute.done && twelveHour) return Invalid;
  return !hasMinutes || minute.done ? Acceptable : Intermediate;
}

}  // namespace velmor
