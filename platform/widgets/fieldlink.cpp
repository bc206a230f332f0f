#include "fieldlink.h"

#include <QEvent>
#include <QLineEdit>
#include <QWidget>
#include <memory>

#include "core/guard.h"

namespace velmor {

FieldLink::FieldLink(QObject* editor) : QObject(editor) {}

FieldLink::~FieldLink() {
  if (source_) source_->removeLink(this);
}

void FieldLink::setDataSource(data::DataSource* source) {
  if (source_ == source) return;
  for (const auto& c : connections_) disconnect(c);
  connections_.clear();
  if (source_) source_->removeLink(this);
  source_ = source;
  if (source_) {
    source_->addLink(this);
    connections_ << connect(source_, &data::DataSource::dataSetChanged, this, &FieldLink::reset)
                 << connect(source_, &data::DataSource::rowMoved, this, &FieldLink::reset)
                 << connect(source_, &data::DataSource::fieldChanged, this,
                            &FieldLink::onFieldChanged)
                 << connect(source_, &data::DataSource::stateChanged, this,
                            &FieldLink::onStateChanged)
                 << connect(source_, &QObject::destroyed, this, [this] {
                      source_ = nullptr;
                      connections_.clear();
                      reset();
                    });
  }
  reset();
}

void FieldLink::setFieldName(const QString& name) {
  fieldName_ = name;
  reset();
}

std::optional<data::Field> FieldLink::field() const {
  if (!source_ || fieldName_.isEmpty()) return std::nullopt;
  data::TableComponent* table = source_->dataSet();
  if (!table || !table->isActive()) return std::nullopt;
  return table->findField(fieldName_);
}

bool FieldLink::isEditing() const {
  if (!source_) return false;
  const auto state = source_->state();
  return state == data::TableComponent::State::Edit ||
         state == data::TableComponent::State::Insert;
}

bool FieldLink::beginChange() {
  if (!isActive()) return false;
  if (isEditing()) return true;
  return source_->edit();
}

void FieldLink::reset() {
  modified_ = false;
  // Runs from the data source's signals: nothing may escape into the event loop.
  if (onShowField) runGuarded(onShowField);
}

void FieldLink::updateData() {
  if (!modified_ || !isActive() || !onWriteField) return;
  writing_ = true;
  try {
    onWriteField();
  } catch (...) {
    writing_ = false;
    throw;
  }
  writing_ = false;
  modified_ = false;
}

void FieldLink::onFieldChanged(const QString& name) {
  // The editor's own write is already on screen; another writer's value is shown.
  if (!writing_ && name.compare(fieldName_, Qt::CaseInsensitive) == 0) reset();
}

void FieldLink::onStateChanged() {
  if (!isActive()) reset();
}

void FieldLink::limitToField(QLineEdit* edit, std::function<bool()> applies) {
  // The last text that fitted, as the editor showed it (also after a programmatic change).
  auto kept = std::make_shared<QString>(edit->text());
  connect(edit, &QLineEdit::textChanged, this, [this, kept](const QString& text) {
    const auto f = field();
    if (!f || f->holds(text)) *kept = text;
  });
  connect(edit, &QLineEdit::textEdited, this, [this, edit, kept, applies](const QString& text) {
    const auto f = field();
    if (!f || f->holds(text) || (applies && !applies())) return;
    const int cursor = edit->cursorPosition() - int(text.size() - kept->size());
    edit->setText(*kept);
    edit->setCursorPosition(std::max(0, cursor));
  });
}

void FieldLink::watchWindow() {
  auto* editor = qobject_cast<QWidget*>(parent());
  QWidget* window = editor ? editor->window() : nullptr;
  if (!window || window == watchedWindow_) return;
  if (watchedWindow_) watchedWindow_->removeEventFilter(this);
  watchedWindow_ = window;
  window->installEventFilter(this);
}

bool FieldLink::eventFilter(QObject* watched, QEvent* event) {
  const bool closing = event->type() == QEvent::Close || (event->type() == QEvent::Hide && !event->spontaneous());
  if (watched != watchedWindow_ || !closing || !modified_) return false;
  // No error box over a window that is going away (it may be closing as the program
  // ends): a text that the field refuses stays with the editor, as when Escape drops it.
  try {
    updateData();
  } catch (...) {
  }
  return false;
}

bool tryBeginChange(FieldLink& link) {
  bool ok = false;
  runGuarded([&] { ok = link.beginChange(); });
  return ok;
}

}  // namespace velmor
