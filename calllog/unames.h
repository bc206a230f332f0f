#pragma once
// The callers window: the callers list of `name.adt` with its fields, phone masks by the
// country of the phone mask record, and the import and export wizards. It follows the
// pattern of the list maintenance dialogs with more fields.
#include "listdialog.h"

class QAction;
class QLabel;

namespace velmor {
class DbCheckBox;
class DbMaskEdit;
class DbMemo;
}  // namespace velmor
namespace velmor::exchange {
struct ExportSettings;
struct ImportSettings;
}  // namespace velmor::exchange

class Tfmnames : public ListDialog {
  Q_OBJECT
 public:
  explicit Tfmnames(QWidget* parent = nullptr);

  // The phone fields' mask before any show applies the country's.
  static constexpr const char* kStartingPhoneMask = "000\\-000\\-0000;1;_";

  velmor::DbTextEdit* eName;
  QLabel* lblCompanyName;
  velmor::DbTextEdit* eCompany;
  velmor::DbTextEdit* eAdd1;
  velmor::DbTextEdit* eAdd2;
  velmor::DbTextEdit* eAdd3;
  velmor::DbMaskEdit* ePhone1;
  velmor::DbTextEdit* eExt1;
  velmor::DbMaskEdit* ePhone2;
  velmor::DbTextEdit* eExt2;
  velmor::DbTextEdit* eEmail;
  velmor::DbMemo* eNotes;
  velmor::DbCheckBox* eCurrcust;
  QAction* ImportNames1;
  QAction* ExportCallers1;

  // The company heading: "Name:" and "Name" while the company field holds a person's
  // name, otherwise "Company:" and "Company". The main window's set-up calls it.
  void setCompanyHeading(bool names);

  // The settings the window gives its wizards; the named setups are kept in
  // `setupsFile`.
  velmor::exchange::ImportSettings importSettings() const;
  velmor::exchange::ExportSettings exportSettings() const;
  QString setupsFile;

  void btnCloseClick();
  void DBAdvNavigator1BtnInsert();
  void DBAdvNavigator1BtnDelete();
  bool eNameKeyPress(QKeyEvent& key);
  void FormShow();
  void ImportNames1Click();
  void ExportCallers1Click();
  void Help2Click();
  void About1_OLD_OLDClick();

 private:
  void placeFields();
  void addImportExportMenu();
};

extern Tfmnames* fmnames;
