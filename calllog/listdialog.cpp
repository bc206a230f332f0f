/*
 * Builds the list dialogs' layout by hand at fixed pixel positions and carries the steps their
 * handlers share. The constructor turns the framed outer size into a client size, then places the
 * grid, navigator and Close button on the gradient panel; addField keeps a running top, so fields
 * stack in the order they are added. The grid, navigator and fields all bind to the one data
 * source, and table() reaches the table through it.
 */
#include "listdialog.h"
#include "fonts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "dataset/datasource.h"
#include "core/nextcontrol.h"
#include "startup.h"
#include "uAboutBox.h"
#include "umain.h"
#include "widgets/dbgrid.h"
#include "widgets/dbnavigator.h"
#include "widgets/gradientpanel.h"
#include "widgets/menus.h"

namespace {

// Outer size less client size on the desktop the dialogs were drawn for: 4-pixel
// borders and a 19-pixel caption.
constexpr QSize kFrame(8, 27);
constexpr int kMenuHeight = 23;
constexpr int kMargin = 4;
constexpr int kListHeight = 349;
constexpr int kRowHeight = 21;
// Three pixels more than kRowHeight, so stacked field rows have a 3-pixel gap.
constexpr int kRowStep = 24;
constexpr int kLabelWidth = 72;

}  // namespace

ListDialog::ListDialog(const char* objectName, const Captions& captions, QSize outerSize,
                       velmor::data::DataSource* source, QWidget* parent)
    : QDialog(parent), source_(source) {
  setObjectName(QString::fromLatin1(objectName));
  setWindowTitle(captions.window);
  setSizeGripEnabled(false);
  setFont(tahoma(11));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  createMenus(captions);
  layout->setMenuBar(AdvMainMenu1);

  Shader1 = new velmor::GradientPanel(this);
  Shader1->setObjectName("Shader1");
  Shader1->setColors(QColor(240, 251, 255), QColor(192, 192, 192));
  Shader1->setSteps(100);
  layout->addWidget(Shader1);
  // Must run before the children are placed: they are positioned from width() and height(). For
  // example, an outer 700x500 gives a 692x473 client and a 692x450 panel below the 23-pixel menu.
  resize(outerSize - kFrame);
  const QSize panel(width(), height() - kMenuHeight);

  cxGrid1 = new velmor::DbGrid(Shader1);
  cxGrid1->setObjectName("cxGrid1");
  cxGrid1->setGeometry(kMargin, kMargin, panel.width() - 2 * kMargin, kListHeight);
  cxGrid1->setHeaderTools(true);
  cxGrid1->bind(source_);
  // The first field row starts 6 pixels under the list: 4 + 349 + 6 = 359.
  nextFieldTop_ = kMargin + kListHeight + 6;

  DBAdvNavigator1 = new velmor::DbNavigator(Shader1);
  DBAdvNavigator1->setObjectName("DBAdvNavigator1");
  // Bottom-left, 6 pixels above the panel's bottom edge; with a 450-pixel panel it sits at y =
  // 419.
  DBAdvNavigator1->setGeometry(8, panel.height() - 25 - 6, 230, 25);
  DBAdvNavigator1->setHintsShown(false);
  DBAdvNavigator1->bind(source_);

  btnClose = new QPushButton("Close", Shader1);
  btnClose->setObjectName("btnClose");
  // Bottom-right, 8 pixels in from the edge: a 692-pixel panel puts it at x = 609.
  btnClose->setGeometry(panel.width() - 75 - 8, panel.height() - 25 - 6, 75, 25);
  btnClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  // Enter reaches the button only when it has the focus (keyPressEvent): the button is
  // never the dialog's default, so Enter in a field without an Enter handler does nothing.
  btnClose->setAutoDefault(false);
  btnClose->setDefault(false);
}

// Dereferences the source's data set unchecked, so the source must have one.
velmor::data::TableComponent& ListDialog::table() const { return *source_->dataSet(); }

void ListDialog::createMenus(const Captions& captions) {
  AdvMainMenu1 = new QMenuBar(this);
  AdvMainMenu1->setObjectName("AdvMainMenu1");
  AdvMainMenu1->setNativeMenuBar(false);
  AdvMainMenu1->setFixedHeight(kMenuHeight);
  QStyle* s = style();

  QMenu* file = AdvMainMenu1->addMenu("File");
  velmor::keepLeadingSeparator(file);
  file->addSeparator();
  Close1 = file->addAction(s->standardIcon(QStyle::SP_DialogCloseButton), "Close");
  Close1->setObjectName("Close1");

  QMenu* edit = AdvMainMenu1->addMenu("Edit");
  mnuNew = edit->addAction(s->standardIcon(QStyle::SP_FileIcon), captions.newItem);
  mnuNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  edit->addSeparator();
  mnuDelete = edit->addAction(s->standardIcon(QStyle::SP_TrashIcon), captions.deleteItem);
  mnuDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
  // Adding the actions to the dialog itself keeps Ctrl+N and Ctrl+Del working anywhere in this
  // window, not only through the menu.
  for (QAction* a : {mnuNew, mnuDelete}) {
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
  }

  QMenu* help = AdvMainMenu1->addMenu("Help");
  Help2 = help->addAction(s->standardIcon(QStyle::SP_DialogHelpButton), "Help");
  Help2->setObjectName("Help2");
  help->addSeparator();
  mnuAbout = help->addAction(s->standardIcon(QStyle::SP_MessageBoxInformation), "About...");
}

void ListDialog::setNavigatorHandlers(std::function<void()> insert, std::function<void()> remove) {
  DBAdvNavigator1->setInsertHandler(std::move(insert));
  DBAdvNavigator1->setDeleteHandler(std::move(remove));
}

void ListDialog::setColumns(std::vector<velmor::GridColumn> columns) {
  cxGrid1->setColumns(std::move(columns));
}

velmor::DbTextEdit* ListDialog::addField(const QString& label, const char* objectName,
                                         const QString& fieldName, int width, bool sameRow) {
  int left = 8;
  // Steps back up to the previous row and continues right of the last field; with no field yet,
  // sameRow is ignored. A field at left 8 and width 100 spans 82 to 181, so the next label starts
  // at 195 and its field at 269.
  if (sameRow && !fields_.empty()) {
    nextFieldTop_ -= kRowStep;
    left = fields_.back()->geometry().right() + 14;
  }
  auto* caption = new QLabel(label, Shader1);
  caption->setGeometry(left, nextFieldTop_, kLabelWidth, kRowHeight);
  labels_ << caption;

  auto* field = new velmor::DbTextEdit(Shader1);
  field->setObjectName(QString::fromLatin1(objectName));
  field->setGeometry(left + kLabelWidth + 2, nextFieldTop_, width, kRowHeight);
  field->setFrame(false);
  field->bind(source_, fieldName);
  // The label's mnemonic then moves the focus to this field.
  caption->setBuddy(field);
  fields_.push_back(field);
  // Advanced on every call, so the next field without sameRow lands on a fresh row.
  nextFieldTop_ += kRowStep;
  return field;
}

QList<QWidget*> ListDialog::usualTabChain() const {
  QList<QWidget*> chain(fields_.begin(), fields_.end());
  chain << btnClose << cxGrid1;
  return chain;
}

void ListDialog::setTabChain(const QList<QWidget*>& chain) {
  // Links each control to the next; a chain of fewer than two links nothing.
  for (qsizetype i = 0; i + 1 < chain.size(); ++i) setTabOrder(chain[i], chain[i + 1]);
}

void ListDialog::showModal() { exec(); }

void ListDialog::closePostingChanges() {
  auto& rows = table();
  if (rows.isActive()) {
    // Handed over before the modified check, so text still being typed in a field counts as a
    // change.
    source_->handOverPendingText();
    if (rows.modified()) rows.post();
  }
  // Closes even when the table is inactive or nothing was posted.
  accept();
}

void ListDialog::insertRow() {
  table().insert();
  // With no entry fields, the focus stays where it was.
  if (!fields_.empty()) fields_.front()->setFocus(Qt::OtherFocusReason);
}

void ListDialog::deleteRow() { table().deleteRecord(); }

bool ListDialog::enterMovesOn(QKeyEvent& key) {
  if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) return false;
  velmor::postNextControl(this);
  return true;
}

void ListDialog::showHelp() { showHelpContents(this); }

void ListDialog::showAbout() { showAboutBox(this); }

void ListDialog::moveToFirstRow() { table().first(); }

void ListDialog::showEvent(QShowEvent* event) {
  if (!placed_) {
    // Centred over the main window the first time; later shows keep the last place.
    placed_ = true;
    QRect over;
    // Falls back to the primary screen when there is no main window; with neither, the dialog
    // stays where it is.
    if (fmmain) {
      over = fmmain->frameGeometry();
    } else if (QScreen* screen = QApplication::primaryScreen()) {
      over = screen->availableGeometry();
    }
    if (over.isValid()) move(over.center() - QPoint(width() / 2, height() / 2));
  }
  QDialog::showEvent(event);
  // Runs after the base class has handled the show, on every show, not just the first.
  if (onShow_) velmor::runGuarded(onShow_);
}

// Escape does not close the dialog (it has no Cancel); Enter clicks a focused button
// and is otherwise left alone.
void ListDialog::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      event->accept();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
          button && button->window() == this && event->modifiers() == Qt::NoModifier) {
        button->click();
      }
      event->accept();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}
