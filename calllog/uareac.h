#pragma once
// The area codes dialog: the list of `areac.adt` that the main window's phone field
// looks its area up in.
#include "listdialog.h"

class Tfmareac : public ListDialog {
  Q_OBJECT
 public:
  explicit Tfmareac(QWidget* parent = nullptr);

  velmor::DbTextEdit* eAreaCode;
  velmor::DbTextEdit* elocation;

  void btnCloseClick();
  void NewCaller2Click();
  void DeleteCaller2Click();
  bool eAreaCodeKeyPress(QKeyEvent& key);
  void Help2Click();
  void About1Click();
};

extern Tfmareac* fmareac;
