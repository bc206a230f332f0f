/*
 * Builds a row of ten tool buttons, one per Button value in enum order, each with a drawn icon and
 * a hint, and sends their clicks to press(), which calls the matching operation on the bound
 * source's data set. updateButtons works out every button's enabled state from the table's state.
 * bind connects it to the source's change signals, and press runs it after each operation. A
 * destroyed source is forgotten, which disables all buttons.
 */
#include "dbnavigator.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include "core/guard.h"
#include "core/messages.h"

namespace velmor {

namespace {

using Button = DbNavigator::Button;

const char* hintFor(Button b) {
  switch (b) {
    case Button::First: return "First record";
    case Button::Prior: return "Prior record";
    case Button::Next: return "Next record";
    case Button::Last: return "Last record";
    case Button::Insert: return "Insert record";
    case Button::Delete: return "Delete record";
    case Button::Edit: return "Edit record";
    case Button::Post: return "Post edit";
    case Button::Cancel: return "Cancel edit";
    case Button::Refresh: return "Refresh data";
  }
  // Reached only for a value outside the enum: no hint.
  return "";
}

// The glyph of a button, drawn in `color` on a 16 x 16 pixmap.
QPixmap glyph(Button b, const QColor& color) {
  // Each glyph is drawn in 16 x 16 coordinates. The triangle's tip is at (tipX, 8) and its base is
  // the vertical line at baseX from 3.5 to 12.5; a tip left of the base points left, as with Prior
  // (tip 4.5, base 11), and a tip right of it points right, as with Next (tip 11.5, base 5).
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  auto triangle = [&](double tipX, double baseX) {
    QPainterPath path;
    path.moveTo(tipX, 8);
    path.lineTo(baseX, 3.5);
    path.lineTo(baseX, 12.5);
    path.closeSubpath();
    p.drawPath(path);
  };
  switch (b) {
    // A bar from x 3 to 5 with a left-pointing triangle whose tip at 5.5 sits just past the bar;
    // Last mirrors it on the right.
    case Button::First: p.drawRect(QRectF(3, 3.5, 2, 9)); triangle(5.5, 12); break;
    case Button::Prior: triangle(4.5, 11); break;
    case Button::Next: triangle(11.5, 5); break;
    case Button::Last: p.drawRect(QRectF(11, 3.5, 2, 9)); triangle(10.5, 4); break;
    case Button::Insert: p.drawRect(QRectF(7, 3, 2, 10)); p.drawRect(QRectF(3, 7, 10, 2)); break;
    case Button::Delete: p.drawRect(QRectF(3, 7, 10, 2)); break;
    case Button::Edit: {
      QPainterPath path;  // a pencil
      path.moveTo(3, 13);
      path.lineTo(4, 10);
      path.lineTo(11, 3);
      path.lineTo(13, 5);
      path.lineTo(6, 12);
      path.closeSubpath();
      p.drawPath(path);
      break;
    }
    case Button::Post:
      p.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(Qt::NoBrush);
      p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
      break;
    case Button::Cancel:
      p.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(4, 4), QPointF(12, 12));
      p.drawLine(QPointF(12, 4), QPointF(4, 12));
      break;
    case Button::Refresh: {
      p.setPen(QPen(color, 2, Qt::SolidLine, Qt::FlatCap));
      p.setBrush(Qt::NoBrush);
      // Qt gives arc angles in sixteenths of a degree: the arc starts at the top (90°) and runs
      // 270° counterclockwise, leaving the upper right quarter open where the arrow head at x 8 to
      // 12 points right.
      p.drawArc(QRectF(3, 3, 10, 10), 90 * 16, 270 * 16);
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      QPainterPath head;
      head.moveTo(8, 0.5);
      head.lineTo(12, 3);
      head.lineTo(8, 5.5);
      head.closeSubpath();
      p.drawPath(head);
      break;
    }
  }
  return pm;
}

QIcon iconFor(Button b) {
  QIcon icon;
  // A separate grey pixmap for the Disabled mode lets disabled buttons show grey glyphs.
  icon.addPixmap(glyph(b, QColor(40, 60, 110)), QIcon::Normal);
  icon.addPixmap(glyph(b, QColor(170, 170, 170)), QIcon::Disabled);
  return icon;
}

}  // namespace

DbNavigator::DbNavigator(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  setFocusPolicy(Qt::NoFocus);
  for (int i = 0; i < kButtonCount; ++i) {
    // The cast relies on the enum's values running from 0 to kButtonCount - 1 in declaration
    // order.
    const auto which = Button(i);
    auto* b = new QToolButton(this);
    b->setIcon(iconFor(which));
    b->setIconSize(QSize(16, 16));
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(false);
    // Expanding buttons share the bar's width equally, and none shrinks below 20 x 22.
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    b->setMinimumSize(20, 22);
    layout->addWidget(b);
    buttons_[size_t(i)] = b;
    // Each click handler captures its own Button value, which press() maps to a table operation.
    guardedConnect(b, &QToolButton::clicked, this, [which](DbNavigator* self, bool) { self->press(which); });
  }
  setHintsShown(true);
  updateButtons();
}

void DbNavigator::bind(data::DataSource* source) {
  // Every connection from the old source to this bar goes, the destroyed handler included, so the
  // old source no longer updates the buttons.
  if (source_) disconnect(source_, nullptr, this, nullptr);
  source_ = source;
  if (source_) {
    connect(source_, &data::DataSource::dataSetChanged, this, &DbNavigator::updateButtons);
    connect(source_, &data::DataSource::rowMoved, this, &DbNavigator::updateButtons);
    connect(source_, &data::DataSource::stateChanged, this, &DbNavigator::updateButtons);
    // Clearing the pointer here keeps press() and updateButtons() from reaching a source that no
    // longer exists.
    connect(source_, &QObject::destroyed, this, [this] {
      source_ = nullptr;
      updateButtons();
    });
  }
  // Also run with a null source, which leaves every button disabled.
  updateButtons();
}

void DbNavigator::setHintsShown(bool on) {
  for (int i = 0; i < kButtonCount; ++i) {
    buttons_[size_t(i)]->setToolTip(on ? QString::fromLatin1(hintFor(Button(i))) : QString());
  }
}

void DbNavigator::updateButtons() {
  data::TableComponent* table = source_ ? source_->dataSet() : nullptr;
  // All flags start false, so with no table, an inactive table or an exception part-way through,
  // the buttons not yet decided stay disabled.
  std::array<bool, kButtonCount> on{};
  runGuarded([&] {
    if (!table || !table->isActive()) return;
    const auto state = table->state();
    const bool editing = state == data::TableComponent::State::Edit ||
                         state == data::TableComponent::State::Insert;
    const bool canModify = table->canModify();
    // At the first row bof() holds, so First and Prior are disabled and Next and Last follow eof()
    // alone.
    on[size_t(Button::First)] = on[size_t(Button::Prior)] = !table->bof();
    on[size_t(Button::Next)] = on[size_t(Button::Last)] = !table->eof();
    on[size_t(Button::Insert)] = canModify;
    on[size_t(Button::Delete)] = canModify && !table->isEmpty();
    // Refresh shares Edit's rule, so it is disabled while a row is being edited or inserted.
    on[size_t(Button::Edit)] = on[size_t(Button::Refresh)] = canModify && !editing;
    on[size_t(Button::Post)] = on[size_t(Button::Cancel)] = editing;
  });
  // Applied outside the guard, so the buttons get the states decided so far even after an
  // exception.
  for (int i = 0; i < kButtonCount; ++i) buttons_[size_t(i)]->setEnabled(on[size_t(i)]);
}

void DbNavigator::press(Button which) {
  data::TableComponent* table = source_ ? source_->dataSet() : nullptr;
  // With no table the click does nothing, not even a refresh of the buttons.
  if (!table) return;
  switch (which) {
    case Button::First: table->first(); break;
    case Button::Prior: table->prior(); break;
    case Button::Next: table->next(); break;
    case Button::Last: table->last(); break;
    case Button::Insert:
      // A handler set by the window replaces the table's own insert completely.
      if (insertHandler_) {
        insertHandler_();
      } else {
        table->insert();
      }
      break;
    case Button::Delete:
      if (deleteHandler_) {
        deleteHandler_();
      } else if (Messages::ask(window(), QStringLiteral("Confirm"), QStringLiteral("Delete record?"),
                               {Answer::Ok, Answer::Cancel}, Answer::Ok) == Answer::Ok) {
        table->deleteRecord();
      }
      break;
    case Button::Edit: table->edit(); break;
    case Button::Post: table->post(); break;
    case Button::Cancel: table->cancel(); break;
    case Button::Refresh: table->refresh(); break;
  }
  // The states are refreshed right after the operation, whether or not the source signals a
  // change.
  updateButtons();
}

}  // namespace velmor
