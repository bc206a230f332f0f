// The main window's record operations on the calls table: a new call with the next
// call number, a follow-up with the history of the call it was made from, the
// completion line, the date-and-time stamps, the response lines and Exit.
#include "umaincalls.h"

#include <QAction>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include "udm.h"
#include "umain.h"
#include "widgets/dbgrid.h"
#include "widgets/dblookupcombo.h"
#include "widgets/dbmemo.h"

namespace velmor::calllog {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

std::function<QDateTime()>& callClock() {
  static std::function<QDateTime()> clock;
  return clock;
}

// The workstation's long time format without its time-zone part, which the stamps
// do not show.
QString longTimeFormat() {
  QString format = QLocale().timeFormat(QLocale::LongFormat);
  static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b\\s*"));
  return format.remove(zone).trimmed();
}

}  // namespace

QDateTime callClockNow() {
  return callClock() ? callClock()() : QDateTime::currentDateTime();
}

void setCallClockForTesting(std::function<QDateTime()> clock) { callClock() = std::move(clock); }

QString dateTimeStamp(const QDateTime& moment) {
  const QString date = data::ClientSettings::instance().formatDate(moment.date());
  if (moment.time() == QTime(0, 0)) return date;
  return date + ' ' + QLocale().toString(moment.time(), longTimeFormat());
}

QString withLineAppended(const QString& text, const QString& line) {
  if (text.isEmpty() || text.endsWith(kCrLf)) return text + line + kCrLf;
  return text + kCrLf + line;
}

QString historyText(const QString& details, const QString& actions) {
  return QStringLiteral("Previous Details....") + kCrLf + details + kCrLf +
         QStringLiteral("Previous Actions....") + kCrLf + actions + kCrLf;
}

QString responseText(const QString& caption) {
  const QString start = caption.left(40);
  const int ampersand = start.indexOf('&');
  return ampersand < 0 ? start : start.mid(ampersand + 1);
}

}  // namespace velmor::calllog

using velmor::calllog::callClockNow;
using velmor::calllog::dateTimeStamp;
using velmor::calllog::withLineAppended;
using velmor::data::TableComponent;

namespace {

// The memo gets the line as if typed: the row goes into editing and the memo's whole
// text reaches the field at the row's next post.
void appendLine(velmor::DbMemo* memo, const QString& line) {
  memo->setEditText(withLineAppended(memo->editText(), line));
}

// Date and time of a call or follow-up being started; the date and time fields follow
// the row.
void dateAndTimeFromClock() {
  const QDateTime now = callClockNow();
  dm->dbcalls.fieldByName("DDate").setAsDate(now.date());
  dm->dbcalls.fieldByName("DTime").setAsTime(now.time());
}

// Adds one to the User record's last call number and stores it at once; the row stays
// locked against other workstations from the edit to the post. A refused post keeps
// nothing, so that no number is taken and the lock is not left behind.
int takeCallNumber() {
  auto& users = dm->dbusers;
  // Every workstation counts on the one User record: a users table that is still empty
  // gets its first row once, by whichever workstation comes first.
  if (users.isEmpty()) users.storeFirstRow();
  users.edit();
  try {
    auto counter = users.fieldByName("Ucurrcallno");
    counter.setAsInteger(counter.asInteger() + 1);
    users.post();
  } catch (...) {
    users.cancel();
    throw;
  }
  return users.fieldByName("Ucurrcallno").asInteger();
}

bool rowPending(const TableComponent& table) {
  return table.state() == TableComponent::State::Edit ||
         table.state() == TableComponent::State::Insert;
}

}  // namespace

void Tfmmain::dbnavBtnInsert() {
  auto& calls = dm->dbcalls;
  calls.insert();
  const int number = takeCallNumber();
  calls.fieldByName("DUser").setAsString(dm->dbusers.fieldByName("Uuser").asString());
  calls.fieldByName("Dcnumber").setAsInteger(number);
  calls.fieldByName("Dcpointer").setAsInteger(0);
  dateAndTimeFromClock();
  calls.fieldByName("Dctype").setAsString("C");
  eTask->setFocus(Qt::OtherFocusReason);
}

void Tfmmain::dbnavBtnDelete() { dm->dbcalls.deleteRecord(); }

void Tfmmain::btnfollowupClick() {
  auto& calls = dm->dbcalls;
  calls.edit();
  calls.fieldByName("DFollowup").setAsBoolean(true);
  struct Carried {
    const char* field;
    QString text;
  } carried[] = {{"DName", {}}, {"DPhone1", {}}, {"DExt1", {}}, {"DRegarding", {}}, {"DCompany", {}}};
  for (Carried& c : carried) c.text = calls.fieldByName(c.field).asString();

  // The fields as they show, typed text not yet in the row included.
  const QString history = velmor::calllog::historyText(eDetails->editText(), eActions->editText());
  wrkmemo->setPlainText(QString(history).replace("\r\n", "\n"));
  if (calls.modified()) calls.post();
  const int number = calls.fieldByName("Dcnumber").asInteger();
  const int source = calls.fieldByName("Dseq").asInteger();

  calls.insert();
  calls.fieldByName("DUser").setAsString(dm->dbusers.fieldByName("Uuser").asString());
  calls.fieldByName("Dcnumber").setAsInteger(number);
  calls.fieldByName("Dcpointer").setAsInteger(source);
  dateAndTimeFromClock();
  for (const Carried& c : carried) calls.fieldByName(c.field).setAsString(c.text);
  calls.fieldByName("DStatus").setAsString("Open");
  calls.fieldByName("DFollowup").setAsBoolean(false);
  calls.fieldByName("Dctype").setAsString("F");
  calls.fieldByName("DDetails").setAsString(history);
  eTask->setFocus(Qt::OtherFocusReason);
  calls.post();
}

// Runs at every close of the status list, whether an entry was chosen or not.
void Tfmmain::eStatusPropertiesCloseUp() {
  auto& calls = dm->dbcalls;
  if (rowPending(calls)) dm->dscalls.handOverPendingText();
  if (calls.modified()) calls.post();
  if (eStatus->shownText() == QLatin1String("Completed")) {
    appendLine(eActions, "Completed :" + dateTimeStamp(callClockNow()));
    calls.post();
  }
  grdcalls->viewport()->repaint();
}

void Tfmmain::btnInsertTimeClick() { appendLine(eDetails, dateTimeStamp(callClockNow())); }

void Tfmmain::btnInsertActionTimeClick() { appendLine(eActions, dateTimeStamp(callClockNow())); }

// The item at the clicked item's tag gives the text (the set-up numbers them in order).
void Tfmmain::mnuActionsItemsClick(QAction* sender) {
  QAction* item = mnuActions->actions().value(sender->data().toInt(), sender);
  const QString response = velmor::calllog::responseText(item->text());
  appendLine(eActions, dateTimeStamp(callClockNow()));
  appendLine(eActions, response + ' ');
}

void Tfmmain::Exit1Click() {
  postModifiedCall();
  close();
}
