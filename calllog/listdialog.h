#pragma once
// The pattern of the list maintenance dialogs: one window over one table of the data
// module, reached through that table's data source. From top to bottom: a menu bar
// (File > Close; Edit > New and Delete with Ctrl+N and Ctrl+Del; Help > Help and
// About...), the read-only list, the entry fields with their labels, the navigator bar
// at the bottom left and "Close" at the bottom right, all on the main window's gradient.
//
// A dialog class builds its fields and list in its constructor and binds its own named
// handlers to the menu items, the navigator and the fields' Enter key with bindHandlers()
// and the helpers below; the handlers call the shared steps (closePostingChanges,
// insertRow, deleteRow, ...). The dialog never closes its table; closing the window by
// its title-bar button or Alt+F4 hides it and posts nothing.
#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <functional>
#include <vector>

#include "core/guard.h"
#include "widgets/dbedits.h"
#include "widgets/dbgrid.h"
#include "widgets/dbnavigator.h"
#include "widgets/gradientpanel.h"

class QKeyEvent;
class QLabel;
class QMenuBar;
namespace velmor::data {
class DataSource;
class TableComponent;
}  // namespace velmor::data

class ListDialog : public QDialog {
  Q_OBJECT

 public:
  // Shows the dialog modally; returns when it closes (its result is not used).
  void showModal();

  velmor::data::DataSource* dataSource() const { return source_; }
  velmor::data::TableComponent& table() const;

  velmor::GradientPanel* Shader1;
  QMenuBar* AdvMainMenu1;
  QAction* Close1;
  QAction* mnuNew;     // Edit's first item, Ctrl+N
  QAction* mnuDelete;  // Edit's second item, Ctrl+Del
  QAction* Help2;
  QAction* mnuAbout;
  velmor::DbGrid* cxGrid1;
  velmor::DbNavigator* DBAdvNavigator1;
  QPushButton* btnClose;

 protected:
  struct Captions {
    QString window;
    QString newItem;
    QString deleteItem;
  };
  // `outerSize` is the window's size with its frame.
  ListDialog(const char* objectName, const Captions& captions, QSize outerSize,
             velmor::data::DataSource* source, QWidget* parent);

  // ---- building (in the dialog's constructor)
  // The list's columns, in order.
  void setColumns(std::vector<velmor::GridColumn> columns);
  // An entry field with its label on a new row under the list, or (`sameRow`) right of
  // the previous field. The first field added is the one New focuses.
  velmor::DbTextEdit* addField(const QString& label, const char* objectName,
                               const QString& fieldName, int width, bool sameRow = false);
  // The tab order: these controls in this order, then round to the first.
  void setTabChain(const QList<QWidget*>& chain);
  // The entry fields, then "Close", then the list (the usual order).
  QList<QWidget*> usualTabChain() const;

  // Binds the handlers: Close to the button and File > Close, New and Delete to the Edit
  // items and the navigator's insert and delete (a null navigatorDelete leaves the
  // navigator's own delete, which asks first), Help and About to the Help items.
  template <typename D>
  void bindHandlers(D* self, void (D::*close)(), void (D::*newItem)(), void (D::*deleteItem)(),
                    void (D::*navigatorInsert)(), void (D::*navigatorDelete)(), void (D::*help)(),
                    void (D::*about)());
  // The field's Enter key runs `handler` (which returns true when it took the key).
  template <typename D>
  void bindEnterKey(velmor::DbTextEdit* field, D* self, bool (D::*handler)(QKeyEvent&)) {
    field->setKeyHandler([self, handler](QKeyEvent& key) { return (self->*handler)(key); });
  }
  // Runs `handler` each time the window is shown, after it has been placed.
  template <typename D>
  void bindShow(D* self, void (D::*handler)()) {
    onShow_ = [self, handler] { (self->*handler)(); };
  }

  // ---- the shared steps of the handlers
  // Hands the fields' text to the row, posts it when its modified flag is set, closes.
  void closePostingChanges();
  // Starts a new row and puts the focus into the first entry field.
  void insertRow();
  // Deletes the current row at once (the table's own rules: a new row is discarded, an
  // empty list raises the data-set error).
  void deleteRow();
  // Enter: consumed, and the focus moves on to the next control as Tab would.
  bool enterMovesOn(QKeyEvent& key);
  void showHelp();
  void showAbout();
  void moveToFirstRow();

  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void createMenus(const Captions& captions);
  void placeBottomBar();
  void setNavigatorHandlers(std::function<void()> insert, std::function<void()> remove);
  template <typename D>
  static void bindAction(QAction* action, D* self, void (D::*handler)()) {
    velmor::guardedConnect(action, &QAction::triggered, self, [handler](D* d, bool) { (d->*handler)(); });
  }

  velmor::data::DataSource* source_;
  std::vector<velmor::DbTextEdit*> fields_;
  QList<QLabel*> labels_;
  int nextFieldTop_ = 0;
  std::function<void()> onShow_;
  bool placed_ = false;
};

template <typename D>
void ListDialog::bindHandlers(D* self, void (D::*close)(), void (D::*newItem)(),
                              void (D::*deleteItem)(), void (D::*navigatorInsert)(),
                              void (D::*navigatorDelete)(), void (D::*help)(), void (D::*about)()) {
  bindAction(Close1, self, close);
  velmor::guardedConnect(btnClose, &QAbstractButton::clicked, self, [close](D* d, bool) { (d->*close)(); });
  bindAction(mnuNew, self, newItem);
  bindAction(mnuDelete, self, deleteItem);
  bindAction(Help2, self, help);
  bindAction(mnuAbout, self, about);
  setNavigatorHandlers([self, navigatorInsert] { (self->*navigatorInsert)(); },
                       navigatorDelete ? std::function<void()>([self, navigatorDelete] { (self->*navigatorDelete)(); })
                                       : std::function<void()>());
}
