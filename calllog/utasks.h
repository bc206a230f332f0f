#pragma once
// The tasks dialog: the list of `task.adt` behind the main window's Task field.
#include "listdialog.h"

class Tfmtasks : public ListDialog {
  Q_OBJECT
 public:
  explicit Tfmtasks(QWidget* parent = nullptr);

  velmor::DbTextEdit* etask;

  void btnCloseClick();
  void DBAdvNavigator1BtnInsert();
  void DBAdvNavigator1BtnDelete();
  bool etaskKeyPress(QKeyEvent& key);
  void Help2Click();
  void About1_OLD_OLDClick();
};

extern Tfmtasks* fmtasks;
