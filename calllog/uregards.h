#pragma once
// The regarding texts dialog: the list of `regs.adt` behind the main window's Regarding
// field, sorted ascending.
#include "listdialog.h"

class Tfmregards : public ListDialog {
  Q_OBJECT
 public:
  explicit Tfmregards(QWidget* parent = nullptr);

  velmor::DbTextEdit* eRegards;

  void btnCloseClick();
  void DBAdvNavigator1BtnInsert();
  void DBAdvNavigator1BtnDelete();
  bool eRegardsKeyPress(QKeyEvent& key);
  void Help2Click();
  void About1_OLD_OLDClick();
  void FormShow();
};

extern Tfmregards* fmregards;
