#pragma once
// The status codes dialog: the list of `stat.adt` behind the main window's Status field.
// It edits only the description; "Open" and "Completed" cannot be deleted here.
#include "listdialog.h"

class Tfmstats : public ListDialog {
  Q_OBJECT
 public:
  explicit Tfmstats(QWidget* parent = nullptr);

  velmor::DbTextEdit* eDesc;

  void btnCloseClick();
  void DBAdvNavigator1BtnInsert();
  void DBAdvNavigator1BtnDelete();
  bool eDescKeyPress(QKeyEvent& key);
  void Help2Click();
  void About1_OLD_OLDClick();
};

extern Tfmstats* fmstats;
