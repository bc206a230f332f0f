#pragma once
// The users dialog: every row of `users.adt`. The first row is the User record: its
// user name goes on new calls and its "Last Call #:" is the call-number counter. The
// password is kept only as a salted one-way hash (userpassword.h) and never shown.
#include "listdialog.h"

class Tfmusers : public ListDialog {
  Q_OBJECT
 public:
  explicit Tfmusers(QWidget* parent = nullptr);

  velmor::DbTextEdit* eUser;
  velmor::DbTextEdit* edept;
  velmor::DbTextEdit* cxDBTextEdit1;  // Last Call #
  velmor::DbTextEdit* cxDBTextEdit2;  // Password

  void btnCloseClick();
  void DBAdvNavigator1BtnInsert();
  void DBAdvNavigator1BtnDelete();
  bool eUserKeyPress(QKeyEvent& key);
  void Help2Click();
  void About1_OLD_OLDClick();

 private:
  void makePasswordEntry();
};

extern Tfmusers* fmusers;
