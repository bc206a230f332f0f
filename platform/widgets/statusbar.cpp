/*
 * Builds a status bar with a fixed-width hint label and a permanent date label. The date is
 * refreshed by a minute timer, at every show and on each date-format change. The hint comes from
 * an application-wide event filter: entering a widget of this window shows the nearest tool tip up
 * its parent chain, and this window's status tips go to the hint label.
 */
#include "statusbar.h"

#include <QApplication>
#include <QDate>
#include <QEvent>
#include <QLabel>
#include <QStatusTipEvent>
#include <QTimer>

#include "dataset/settings.h"

namespace velmor {

HintStatusBar::HintStatusBar(QWidget* parent, int hintWidth, int dateWidth)
    : QStatusBar(parent), hint_(new QLabel(this)), date_(new QLabel(this)) {
  setSizeGripEnabled(false);
  // Removes the frame Qt draws around each status bar item.
  setStyleSheet(QStringLiteral("QStatusBar::item { border: none; }"));
  hint_->setFixedWidth(hintWidth);
  hint_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  date_->setMinimumWidth(dateWidth);  // grows when a font needs more for the date
  date_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  addWidget(hint_);
  addPermanentWidget(date_);
  refreshDate();
  connect(&data::ClientSettings::instance(), &data::ClientSettings::dateFormatChanged, this,
          &HintStatusBar::refreshDate);
  // The day may change while the program runs.
  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, &HintStatusBar::refreshDate);
  // Once a minute, so a new day appears at most about a minute late.
  timer->start(60 * 1000);
  // Installed on the application, so Enter and StatusTip events of every object pass through here.
  // The destructor removes it.
  qApp->installEventFilter(this);
}

HintStatusBar::~HintStatusBar() { qApp->removeEventFilter(this); }

QString HintStatusBar::hintText() const { return hint_->text(); }
QString HintStatusBar::dateText() const { return date_->text(); }
void HintStatusBar::setHint(const QString& text) { hint_->setText(text); }

void HintStatusBar::refreshDate() {
  date_->setText(data::ClientSettings::instance().formatDate(QDate::currentDate()));
}

void HintStatusBar::showEvent(QShowEvent* event) {
  refreshDate();
  QStatusBar::showEvent(event);
}

bool HintStatusBar::belongsToMyWindow(QObject* object) const {
  // Menus are windows of their own; follow their parents back to this window.
  for (QWidget* w = qobject_cast<QWidget*>(object); w; w = w->parentWidget()) {
    // Compared with this bar's own top-level window. An object with no widget parent chain leading
    // there returns false.
    if (w == window()) return true;
  }
  return false;
}

bool HintStatusBar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter && watched->isWidgetType() && belongsToMyWindow(watched)) {
    QString text;
    // Walks up until a non-empty tool tip turns up, without leaving the window. A label with no
    // tip inside a box with one shows the box's tip. When none is found, the empty text clears the
    // hint.
    for (QWidget* w = static_cast<QWidget*>(watched); w && text.isEmpty(); w = w->parentWidget()) {
      text = w->toolTip();
      if (w->isWindow()) break;
    }
    setHint(text);
  } else if (event->type() == QEvent::StatusTip && belongsToMyWindow(watched)) {
    setHint(static_cast<QStatusTipEvent*>(event)->tip());
    return true;  // a main window would otherwise cover the panels with the tip
  }
  // Every other event passes through untouched.
  return false;
}

}  // namespace velmor
