#pragma once
// Data-aware combo boxes.
//
// DbLookupCombo: the field's value chosen from a list data source. The list shows one
// or two list fields (no header) of the list source's rows in its order (or sorted
// ascending), with a given number of visible rows. With free text the user may type
// any text, which the field takes as typed; typed text is completed from the list and
// matched against it without regard to letter case, and keeps the spelling it was typed
// in (only a choice from the list puts the entry's spelling in). Without free text only
// the list's entries can be chosen. closedUp() follows every close of the drop-down list, after a
// chosen entry has reached the editor's text. newLookupText() is raised once for each
// confirmed text (Enter, or leaving the field) that the list does not hold, before the
// field takes it; an empty text is never reported. When the handler of an Enter's new
// text moves the focus to another control, that Enter goes no further.
//
// DbListCombo: a fixed list of texts; choosing one writes it to the field and posts.
#include <QComboBox>
#include <QStringList>

#include "widgets/editorkeys.h"
#include "widgets/fieldlink.h"

class QLineEdit;
class QStandardItemModel;

namespace velmor {

class DbLookupCombo : public QComboBox {
  Q_OBJECT
 public:
  explicit DbLookupCombo(QWidget* parent = nullptr);
  void bind(data::DataSource* source, const QString& fieldName);
  FieldLink& link() { return link_; }
  void setKeyHandler(KeyHandler handler) { keyHandler_ = std::move(handler); }

  // The list: its data source, the key field (the value the field gets) and one or two
  // shown fields (the first is the editor's text). Re-read when the list's rows change.
  void setListSource(data::DataSource* source, const QString& keyField,
                     const QStringList& listFields);
  void setListRows(int rows) { setMaxVisibleItems(rows); }
  void setFreeText(bool on);
  bool freeText() const { return freeText_; }
  void setSortedAscending(bool on);
  // Whether typing completes only entries that begin with the text as typed, letter case
  // included (default: without regard to case). A box whose entries count as listed only
  // when spelled exactly so turns it on, so that a completion never joins the typed case
  // of the beginning to the list's case of the rest, a spelling that is neither.
  void setCompletionCaseSensitive(bool on);

  QString shownText() const { return currentText(); }
  // Whether the list holds `text` as an entry, without regard to letter case.
  bool isListed(const QString& text);
  int listCount();

  void showPopup() override;
  void hidePopup() override;

 signals:
  void entered();
  void exited();
  void closedUp();
  void newLookupText(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void rebuildListIfStale();
  void readList();
  void showField();
  void writeField();
  void onChosen(int index);
  void confirmText();
  bool movedFocusAway() const;
  void emitCloseUp();

  FieldLink link_;
  KeyHandler keyHandler_;
  FocusTracker focus_;
  QStandardItemModel* list_;
  data::DataSource* listSource_ = nullptr;
  QString keyField_;
  QStringList listFields_;
  bool freeText_ = true;
  bool sorted_ = false;
  Qt::CaseSensitivity completionCase_ = Qt::CaseInsensitive;
  bool listStale_ = true;
  bool closeUpPending_ = false;
  bool showing_ = false;
  QString lastReported_;
  QString textBeforeMatch_;  // the text as typed, before the box's own match on Enter or exit
  QLineEdit* watchedEdit_ = nullptr;
};

class DbListCombo : public QComboBox {
  Q_OBJECT
 public:
  explicit DbListCombo(QWidget* parent = nullptr);
  void bind(data::DataSource* source, const QString& fieldName);
  FieldLink& link() { return link_; }
  void setItems(const QStringList& items);

 signals:
  void entered();
  void exited();

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void onChosen(int index);

  FieldLink link_;
  FocusTracker focus_;
};

}  // namespace velmor
