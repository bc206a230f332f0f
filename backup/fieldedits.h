#pragma once
// The window's two entry fields with a browse button: the data folder field, whose button
// opens the folder browser, and the archive-name field, whose button (or F4) opens the
// save dialog. Both take typed text as well.
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace velmor::backup {

class ButtonEdit : public QWidget {
  Q_OBJECT
 public:
  explicit ButtonEdit(QWidget* parent = nullptr);
  QString text() const;
  void setText(const QString& text);
  QLineEdit* lineEdit() const { return edit_; }
  QToolButton* button() const { return button_; }

 protected:
  // What the button does; runs guarded.
  virtual void browse() = 0;

 private:
  void onButtonClicked(bool checked);

  QLineEdit* edit_;
  QToolButton* button_;
};

// The browser starts at the folder in the field; a confirmed choice replaces the text.
class FolderEdit : public ButtonEdit {
  Q_OBJECT
 public:
  using ButtonEdit::ButtonEdit;

 protected:
  void browse() override;
};

// The save dialog starts in initialDir() with the field's text as file name (a text
// that holds a folder of its own starts there); a confirmed choice replaces the text
// with the chosen full path.
class FileNameEdit : public ButtonEdit {
  Q_OBJECT
 public:
  explicit FileNameEdit(QWidget* parent = nullptr);
  QString initialDir() const { return initialDir_; }
  void setInitialDir(const QString& folder) { initialDir_ = folder; }
  void setDialogTitle(const QString& title) { dialogTitle_ = title; }
  void setFilter(const QString& filter) { filter_ = filter; }

 protected:
  void browse() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString initialDir_;
  QString dialogTitle_;
  QString filter_;
};

}  // namespace velmor::backup
