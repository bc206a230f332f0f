#pragma once
// The response texts dialog: the list of `resp.adt` behind the Actions field's pop-up
// menu. Its field has no Enter handling, and the navigator's delete asks first.
#include "listdialog.h"

class Tfmresp : public ListDialog {
  Q_OBJECT
 public:
  explicit Tfmresp(QWidget* parent = nullptr);

  velmor::DbTextEdit* eResponse;

  void btnCloseClick();
  void NewRegardingDescription1Click();
  void DBAdvNavigator1BtnInsert();
  void DeleteDescription1Click();
  void Help2Click();
  void About1_OLD_OLDClick();
  void FormShow();
};

extern Tfmresp* fmresp;
