#pragma once
// The texts that the main window's call operations build (umaincalls.cpp), and the
// clock that dates a new call, a follow-up and every stamp.
#include <QDateTime>
#include <QString>
#include <functional>

namespace velmor::calllog {

// The moment used for new calls, follow-ups and stamps: the workstation's clock, or
// the one a test sets (an empty function restores the workstation's).
QDateTime callClockNow();
void setCallClockForTesting(std::function<QDateTime()> clock);

// The date in the program's short date format, a blank and the time in the
// workstation's long time format; at midnight exactly the date alone.
QString dateTimeStamp(const QDateTime& moment);

// `text` with `line` added as its last paragraph (paragraphs separated by CR LF):
// after an empty text or one that ends with CR LF the line and a CR LF; after any
// other text a CR LF and the line, with no line break after it.
QString withLineAppended(const QString& text, const QString& line);

// What a follow-up carries in its details: the details and actions it was made from.
QString historyText(const QString& details, const QString& actions);

// The part of a response item's caption that goes into the actions: its first 40
// characters, from the character after the first "&" on when it holds one.
QString responseText(const QString& caption);

}  // namespace velmor::calllog
