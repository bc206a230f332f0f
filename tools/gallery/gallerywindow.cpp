/*
 * Builds a demo main window over a ScratchData set. A gradient panel holds a grid, data-bound
 * editors, two memos, a check box, lookup and list combos and a navigator, all bound to
 * data.calls. The lookups draw their lists from data.tasks, data.people, data.statuses and from
 * calls itself. The constructor also makes a separate caller-list window over data.people and a
 * notification icon with Restore and Hide actions. saveScreenshots() then grabs the window, the
 * name lookup's popup, the date calendar and the list dialog in turn, and saves each as a PNG in
 * the folder.
 */
#include "gallerywindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/dbcheckbox.h"
#include "widgets/dbedits.h"
#include "widgets/dbgrid.h"
#include "widgets/dblookupcombo.h"
#include "widgets/dbmemo.h"
#include "widgets/dbnavigator.h"
#include "widgets/gradientpanel.h"
#include "widgets/notificationicon.h"
#include "widgets/statusbar.h"

using namespace velmor;

namespace {

// The buddy lets the label's & mnemonic move focus to its control.
QLabel* label(const QString& text, QWidget* buddy) {
  auto* l = new QLabel(text);
  l->setBuddy(buddy);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

}  // namespace

// data_ is a reference, so the data set must outlive the window.
GalleryWindow::GalleryWindow(ScratchData& data, QWidget* parent) : QMainWindow(parent), data_(data) {
  setWindowTitle("Widget gallery");
  auto* panel = new GradientPanel;
  panel->setColors(QColor(240, 251, 255), QColor(192, 192, 192));
  panel->setSteps(100);
  setCentralWidget(panel);
  auto* outer = new QVBoxLayout(panel);

  grid_ = new DbGrid;
  grid_->setColumns({{"Date", "DDate", 69, 10},
                     {"From/To", "DName", 132, 10},
                     {"Regarding", "DRegarding", 215, 10},
                     {"Details", "DDetails", 231, 30},
                     {"Status", "DStatus", 36, 10}});
  grid_->bind(&data.calls);
  // The 4 is the position of the Status column in the list above.
  grid_->setIndexOrder("DSTATUS", true, 4);
  grid_->setMinimumHeight(177);
  outer->addWidget(grid_);

  auto* fields = new QGridLayout;
  outer->addLayout(fields);
  date_ = new DbDateEdit;
  date_->bind(&data.calls, "DDate");
  date_->setToolTip("Date of Call");
  auto* time = new DbTimeEdit;
  time->bind(&data.calls, "DTime");
  time->setToolTip("Time of Call");
  auto* task = new DbLookupCombo;
  task->setListSource(&data.tasks, "TTask", {"TTask"});
  task->setListRows(10);
  task->bind(&data.calls, "DTask");
  name_ = new DbLookupCombo;
  // The list is keyed on FName and shows FName and FCompany side by side.
  name_->setListSource(&data.people, "FName", {"FName", "FCompany"});
  name_->bind(&data.calls, "DName");
  name_->setToolTip("From/To Name");
  auto* company = new DbTextEdit;
  company->bind(&data.calls, "DCompany");
  auto* phone = new DbMaskEdit;
  phone->setEditMask("999\\-999\\-9999;1;_");
  phone->setIgnoreBlanks(true);
  phone->bind(&data.calls, "DPhone1");
  auto* ext = new DbTextEdit;
  ext->bind(&data.calls, "DExt1");
  auto* regarding = new DbLookupCombo;
  regarding->setSortedAscending(true);
  // This lookup reads its choices from the same calls table that it writes into.
  regarding->setListSource(&data.calls, "DRegarding", {"DRegarding"});
  regarding->bind(&data.calls, "DRegarding");

  fields->addWidget(label("Date:", date_), 0, 0);
  fields->addWidget(date_, 0, 1);
  fields->addWidget(label("Time:", time), 0, 2);
  fields->addWidget(time, 0, 3);
  fields->addWidget(label("&Task:", task), 0, 4);
  fields->addWidget(task, 0, 5);
  fields->addWidget(label("&From/To:", name_), 1, 0);
  // The name spans columns 1 to 3, under Date, Time and their labels. Column 1 stretches with
  // weight 1 and the Company column 5 with weight 2.
  fields->addWidget(name_, 1, 1, 1, 3);
  fields->addWidget(label("&Company:", company), 1, 4);
  fields->addWidget(company, 1, 5);
  fields->addWidget(label("&Phone:", phone), 2, 0);
  fields->addWidget(phone, 2, 1);
  fields->addWidget(label("Ext:", ext), 2, 2);
  fields->addWidget(ext, 2, 3);
  fields->addWidget(label("&Regarding:", regarding), 2, 4);
  fields->addWidget(regarding, 2, 5);
  fields->setColumnStretch(1, 1);
  fields->setColumnStretch(5, 2);

  auto* memos = new QHBoxLayout;
  outer->addLayout(memos);
  // Each pair gives a label caption and the calls field the memo edits.
  for (auto [caption, field] : {std::pair{"&Details:", "DDetails"}, {"&Actions:", "DActions"}}) {
    auto* memo = new DbMemo;
    memo->bind(&data.calls, field);
    memo->setMinimumHeight(110);
    auto* box = new QVBoxLayout;
    box->addWidget(label(caption, memo), 0, Qt::AlignLeft);
    box->addWidget(memo);
    memos->addLayout(box);
  }

  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  auto* followup = new DbCheckBox("Follow up");
  followup->setReadOnly(true);
  followup->bind(&data.calls, "DFollowup");
  followup->setToolTip("If there is a followup call this will be checked");
  auto* status = new DbLookupCombo;
  status->setFreeText(false);
  status->setListSource(&data.statuses, "SDesc", {"SDesc"});
  status->bind(&data.calls, "DStatus");
  auto* country = new DbListCombo;
  country->setItems({"USA", "CANADA", "AUSTRALIA", "UK", "OTHER"});
  country->bind(&data.calls, "DCountry");
  bottom->addWidget(followup);
  bottom->addStretch();
  bottom->addWidget(label("&Status:", status));
  bottom->addWidget(status);
  bottom->addWidget(label("C&ountry:", country));
  bottom->addWidget(country);

  auto* buttons = new QHBoxLayout;
  outer->addLayout(buttons);
  auto* show = new QPushButton("Show \nCall/Followup");
  show->setFixedSize(90, 36);
  auto* navigator = new DbNavigator;
  navigator->bind(&data.calls);
  navigator->setFixedSize(260, 25);
  auto* exit = new QPushButton("Exit");
  exit->setFixedSize(75, 25);
  // Exit only closes the window.
  connect(exit, &QPushButton::clicked, this, &QWidget::close);
  buttons->addWidget(show);
  buttons->addStretch();
  buttons->addWidget(navigator);
  buttons->addStretch();
  buttons->addWidget(exit);

  auto* statusBar = new HintStatusBar(this);
  setStatusBar(statusBar);

  icon_ = new NotificationIcon(this);
  icon_->setToolTip("Widget gallery");
  // Both menu actions and a double click act on the same window through icon_.
  icon_->menu()->addAction("Restore", this, [this] { icon_->restoreWindow(); });
  icon_->menu()->addAction("Hide", this, [this] { icon_->hideWindow(); });
  connect(icon_, &NotificationIcon::doubleClicked, this, [this] { icon_->restoreWindow(); });

  resize(720, 600);
  // The list dialog is made once with this window as parent. Its Qt::Window flag makes it a
  // top-level window, not an embedded child.
  listDialog_ = makeListDialog(data, this);
}

// With zero margins, the gradient panel fills the whole dialog. All the controls go inside the
// panel.
QWidget* makeListDialog(ScratchData& data, QWidget* parent) {
  auto* dialog = new QWidget(parent, Qt::Window);
  dialog->setWindowTitle("Caller list");
  auto* panel = new GradientPanel(dialog);
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(panel);
  auto* inner = new QVBoxLayout(panel);
  auto* grid = new DbGrid;
  grid->setColumns({{"From/To", "FName", 185, 10}, {"Company", "FCompany", 185, 10}});
  grid->setHeaderTools(true);
  grid->bind(&data.people);
  inner->addWidget(grid);
  auto* form = new QGridLayout;
  auto* name = new DbTextEdit;
  name->bind(&data.people, "FName");
  auto* company = new DbTextEdit;
  company->bind(&data.people, "FCompany");
  form->addWidget(label("From/To:", name), 0, 0);
  form->addWidget(name, 0, 1);
  form->addWidget(label("Company:", company), 1, 0);
  form->addWidget(company, 1, 1);
  inner->addLayout(form);
  auto* buttons = new QHBoxLayout;
  auto* navigator = new DbNavigator;
  navigator->bind(&data.people);
  // This navigator shows no hints.
  navigator->setHintsShown(false);
  navigator->setFixedSize(230, 25);
  auto* close = new QPushButton("Close");
  close->setFixedSize(75, 25);
  QObject::connect(close, &QPushButton::clicked, dialog, &QWidget::close);
  buttons->addWidget(navigator);
  buttons->addStretch();
  buttons->addWidget(close);
  inner->addLayout(buttons);
  dialog->resize(452, 320);
  return dialog;
}

// processEvents() before each grab lets the layout, the popups and the dialog finish painting.
void GalleryWindow::saveScreenshots(const QString& folder) {
  QDir().mkpath(folder);
  QApplication::processEvents();
  grab().save(folder + "/window.png");

  name_->showPopup();
  QApplication::processEvents();
  // The popup list is a top-level window of its own, so its window() is grabbed and not the combo.
  name_->view()->window()->grab().save(folder + "/lookup-list.png");
  name_->hidePopup();

  date_->showCalendar();
  QApplication::processEvents();
  date_->calendar()->window()->grab().save(folder + "/calendar.png");
  // The calendar is hidden and events are processed before the dialog shows, so the dialog's shot
  // is taken without it.
  date_->calendar()->window()->hide();
  QApplication::processEvents();

  listDialog_->show();
  QApplication::processEvents();
  listDialog_->grab().save(folder + "/list-dialog.png");
  auto* list = listDialog_->findChild<DbGrid*>();
  // Sorts column 0 descending and filters column 1, grabs the result, then clears only the filter.
  // The descending sort is still in place after the call.
  list->gridModel()->sort(0, Qt::DescendingOrder);
  list->gridModel()->setColumnFilter(1, QStringLiteral("Wei Imports"));
  QApplication::processEvents();
  listDialog_->grab().save(folder + "/list-dialog-filtered.png");
  list->gridModel()->setColumnFilter(1, std::nullopt);
}
