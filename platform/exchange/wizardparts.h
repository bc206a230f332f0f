#pragma once
// Pieces that the import and the export wizard share: the text options controls, the
// named setups controls and a wizard page that checks itself before Next.
#include <QWidget>
#include <QWizardPage>
#include <functional>

#include "exchange/delimitedtext.h"
#include "exchange/setups.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace velmor::exchange {

class TextOptionsPanel : public QWidget {
  Q_OBJECT
 public:
  // `forReading` adds "blanks kept"; otherwise "fixed width" is shown.
  TextOptionsPanel(bool forReading, QWidget* parent = nullptr);
  TextOptions options() const;
  void setOptions(const TextOptions& options);
  QVariantMap toMap() const;
  void fromMap(const QVariantMap& map);

  QComboBox* separator;       // Tab, Comma, Semicolon, Space, Other
  QLineEdit* otherSeparator;
  QComboBox* qualifier;       // Double quote, Single quote, None
  QComboBox* recordSeparator; // CR LF, LF, CR
  QComboBox* charset;         // ANSI (Windows), UTF-8
  QCheckBox* keepBlanks;      // reading only
  QCheckBox* fixedWidth;      // writing only
  QCheckBox* titleLine;

 private:
  bool forReading_;
};

// A list of the saved names, a name field, and Save, Load and Delete.
class SetupsPanel : public QWidget {
  Q_OBJECT
 public:
  SetupsPanel(Setups store, std::function<QVariantMap()> current,
                      std::function<void(const QVariantMap&)> apply, QWidget* parent = nullptr);
  void saveAs(const QString& name);
  void loadNamed(const QString& name);
  void deleteNamed(const QString& name);
  QStringList names() const { return store_.names(); }

  QComboBox* list;

 private:
  void refill();
  Setups store_;
  std::function<QVariantMap()> current_;
  std::function<void(const QVariantMap&)> apply_;
};

// A wizard page whose Next or Finish runs `check` first and stays on the page when it
// returns false, and that runs `enter` each time it is entered.
class CheckedPage : public QWizardPage {
  Q_OBJECT
 public:
  explicit CheckedPage(const QString& title, QWidget* parent = nullptr);
  std::function<bool()> check;
  std::function<void()> enter;
  std::function<int()> next;
  bool validatePage() override;
  void initializePage() override;
  int nextId() const override;
};

}  // namespace velmor::exchange
