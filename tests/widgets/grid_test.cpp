// The data-aware grid: it and the component move together both ways, it reads only
// the rows around the screen, it keeps its own index order, searches as the user types
// and, for the list dialogs, sorts and filters by a column.
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/messages.h"
#include "rowcolours.h"
#include "scratchtables.h"
#include "widgets/dbgrid.h"

namespace velmor {
namespace {

using State = data::TableComponent::State;

class GridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Messages::setScripted(true);
    Messages::clearShown();
  }
  void TearDown() override { Messages::setScripted(false); }

  DbGrid& makeGrid() {
    grid.resize(400, 200);
    grid.setColumns({{"Name", "Name", 120, 10}, {"Status", "Status", 60, 10}});
    grid.bind(&tables.peopleSource());
    return grid;
  }
  QString currentName() { return tables.people().fieldByName("Name").asString(); }
  QString gridName(int row) { return grid.gridModel()->cellText(row, 0); }
  int gridRow() { return grid.currentIndex().row(); }

  testing::ScratchTables tables;
  DbGrid grid;
};

TEST_F(GridTest, GridAndCursorMoveTogether) {
  for (const char* name : {"Ann", "Bob", "Cid", "Dee"}) tables.addPerson(name);
  makeGrid();
  testing::activate(&grid);
  EXPECT_EQ(gridRow(), 0);

  tables.people().next();  // the component moves: the grid follows
  tables.people().next();
  EXPECT_EQ(gridRow(), 2);
  EXPECT_EQ(gridName(gridRow()), "Cid");

  grid.setFocus();  // the grid moves: the component follows
  QTest::keyClick(&grid, Qt::Key_Up);
  QApplication::processEvents();
  EXPECT_EQ(currentName(), "Bob");
  const QRect last = grid.visualRect(grid.gridModel()->index(3, 0));
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, last.center());
  QApplication::processEvents();
  EXPECT_EQ(currentName(), "Dee");
  EXPECT_EQ(gridRow(), 3);
}

TEST_F(GridTest, MovingOffAPendingRowSettlesItAndShowsTheChange) {
  for (const char* name : {"Ann", "Bob"}) tables.addPerson(name);
  makeGrid();
  testing::activate(&grid);
  tables.people().edit();
  tables.people().fieldByName("Status").setAsString("Waiting");
  EXPECT_EQ(grid.gridModel()->cellText(0, 1), "Waiting") << "the current row shows its pending values";
  grid.setFocus();
  QTest::keyClick(&grid, Qt::Key_Down);
  QApplication::processEvents();
  EXPECT_EQ(currentName(), "Bob");
  EXPECT_EQ(tables.stored("Status"), QStringList({"Waiting", "Open"}));
}

TEST_F(GridTest, RowBeingInsertedShowsAsAnExtraRow) {
  for (const char* name : {"Ann", "Bob"}) tables.addPerson(name);
  makeGrid();
  tables.people().last();
  tables.people().insert();
  EXPECT_EQ(grid.gridModel()->rowCount(), 3);
  EXPECT_EQ(gridRow(), 1) << "where the cursor stood";
  tables.people().fieldByName("Name").setAsString("Cy");
  EXPECT_EQ(gridName(gridRow()), "Cy");
  tables.people().cancel();
  EXPECT_EQ(grid.gridModel()->rowCount(), 2);
}

TEST_F(GridTest, ReadsOnlyTheRowsAroundTheScreen) {
  tables.addPeople(1000);
  makeGrid();
  testing::activate(&grid);
  DbGridModel* model = grid.gridModel();
  EXPECT_LT(model->rowCount(), 200);
  EXPECT_FALSE(model->atEnd());

  tables.people().last();  // a far row: the grid holds the stretch around it
  EXPECT_EQ(gridName(gridRow()), "Person 01000");
  EXPECT_LT(model->rowCount(), 200);
  EXPECT_TRUE(model->atEnd());
  EXPECT_FALSE(model->atStart());

  // Scrolling up past the top reads the rows before.
  const int before = model->rowCount();
  const QString top = gridName(0);
  EXPECT_GT(model->fetchBackward(), 0);
  EXPECT_GT(model->rowCount(), before);
  EXPECT_EQ(gridName(model->rowCount() - 1), "Person 01000");
  EXPECT_EQ(gridName(model->rowOf(*model->rowIdAt(model->rowCount() - before))), top);
}

TEST_F(GridTest, KeysMovePastTheRowsHeld) {
  tables.addPeople(1000);
  makeGrid();
  testing::activate(&grid);
  grid.setFocus();
  DbGridModel* model = grid.gridModel();
  const int held = model->rowCount();
  for (int i = 0; i < held; ++i) QTest::keyClick(&grid, Qt::Key_Down);
  QApplication::processEvents();
  EXPECT_EQ(gridRow(), held);
  EXPECT_EQ(currentName(), QString("Person %1").arg(held + 1, 5, 10, QLatin1Char('0')));

  QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(currentName(), "Person 01000");
  EXPECT_LT(model->rowCount(), 200);
  QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(currentName(), "Person 00001");
}

TEST_F(GridTest, IndexOrderOfItsOwnDescendingWhileTheCursorKeepsItsOrder) {
  tables.addPerson("Ann", "B-waiting");
  tables.addPerson("Bob", "C-open");
  tables.addPerson("Cid", "A-closed");
  makeGrid();
  grid.setIndexOrder("STATUS", true, 1);
  QStringList shown;
  for (int r = 0; r < grid.gridModel()->rowCount(); ++r) shown << grid.gridModel()->cellText(r, 1);
  EXPECT_EQ(shown, QStringList({"C-open", "B-waiting", "A-closed"}));
  EXPECT_EQ(grid.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

  tables.people().first();  // first follows the cursor's index (names), not the screen
  EXPECT_EQ(currentName(), "Ann");
  EXPECT_EQ(gridRow(), 1);
}

TEST_F(GridTest, TypingSearchesTheFocusedColumn) {
  for (const char* name : {"Ann", "Bea", "Ben", "Bob", "Cid"}) tables.addPerson(name, name[0] == 'B' ? "Waiting" : "Open");
  makeGrid();
  testing::activate(&grid);
  grid.setFocus();
  QTest::keyClicks(&grid, "be");
  QApplication::processEvents();
  EXPECT_EQ(currentName(), "Bea");
  QTest::keyClicks(&grid, "N");
  QApplication::processEvents();
  EXPECT_EQ(currentName(), "Ben");
  EXPECT_EQ(grid.searchText(), "beN");
  QTest::keyClick(&grid, Qt::Key_Escape);
  EXPECT_EQ(grid.searchText(), "");

  grid.setCurrentIndex(grid.gridModel()->index(0, 1));  // the Status column
  QTest::keyClicks(&grid, "w");
  QApplication::processEvents();
  EXPECT_EQ(currentName(), "Bea");
}

TEST_F(GridTest, ColumnsFillTheWidthFromTheirDesignWidths) {
  tables.addPerson("Ann");
  makeGrid();
  grid.setColumns({{"Name", "Name", 100, 10}, {"Status", "Status", 50, 80}});
  grid.resize(320, 200);
  testing::activate(&grid);
  const int available = grid.viewport()->width();
  EXPECT_EQ(grid.columnWidth(0) + grid.columnWidth(1), available);
  EXPECT_GE(grid.columnWidth(1), 80) << "minimum width";
  grid.setColumns({{"Name", "Name", 100, 10}, {"Status", "Status", 50, 10}});
  EXPECT_NEAR(grid.columnWidth(0), 2 * grid.columnWidth(1), 2);
}

TEST_F(GridTest, HeaderSortsAndFiltersTheWholeList) {
  tables.addPerson("Ann", "Open");
  tables.addPerson("Bob", "Closed");
  tables.addPerson("Cid", "Open");
  makeGrid();
  grid.setHeaderTools(true);
  DbGridModel* model = grid.gridModel();
  EXPECT_EQ(gridName(0), "Ann") << "no sorting before a heading is clicked";
  testing::activate(&grid);
  QHeaderView* header = grid.horizontalHeader();
  const QPoint statusHeading(header->sectionViewportPosition(1) + 5, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, statusHeading);
  EXPECT_EQ(model->sortColumn(), 1);
  EXPECT_EQ(QStringList({gridName(0), gridName(1), gridName(2)}), QStringList({"Bob", "Ann", "Cid"}));

  model->sort(0, Qt::DescendingOrder);
  EXPECT_EQ(QStringList({gridName(0), gridName(1), gridName(2)}), QStringList({"Cid", "Bob", "Ann"}));
  EXPECT_EQ(model->distinctValues(1), QStringList({"Closed", "Open"}));

  model->setColumnFilter(1, QString("Open"));
  EXPECT_EQ(model->rowCount(), 2);
  EXPECT_FALSE(model->headerData(1, Qt::Horizontal, Qt::DecorationRole).isNull())
      << "the heading shows that its column is filtered";
  EXPECT_TRUE(model->headerData(0, Qt::Horizontal, Qt::DecorationRole).isNull());
  EXPECT_EQ(QStringList({gridName(0), gridName(1)}), QStringList({"Cid", "Ann"}));
  model->setColumnFilter(1, std::nullopt);
  EXPECT_EQ(model->rowCount(), 3);
  EXPECT_TRUE(grid.horizontalHeader()->sectionsMovable());
}

// The filter menu lists each value as stored; choosing one filters by it.
TEST_F(GridTest, FilterMenuShowsValuesAsStoredAndFiltersByTheChosenOne) {
  tables.addPerson("Ann", "Tom & Jo");
  tables.addPerson("Bob", "a\tb");
  tables.addPerson("Cid", "Open");
  makeGrid();
  grid.setHeaderTools(true);
  testing::activate(&grid);
  QStringList shown;
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    for (QAction* a : menu->actions())
      if (!a->isSeparator()) shown << a->iconText();  // the text without its mnemonic marks
    for (QAction* a : menu->actions())
      if (a->data().toString() == "Tom & Jo") menu->setActiveAction(a);
    QTest::keyClick(menu, Qt::Key_Return);
  });
  QHeaderView* header = grid.horizontalHeader();
  emit header->customContextMenuRequested(QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
  EXPECT_EQ(shown, QStringList({"(All)", "a b", "Open", "Tom & Jo"}));
  EXPECT_EQ(grid.gridModel()->rowCount(), 1);
  EXPECT_EQ(gridName(0), "Ann");
}

// A cell's tooltip reads as the cell's text, also when that text looks like markup.
TEST_F(GridTest, TooltipsShowTheCellTextAsStored) {
  tables.addPerson("<b>Ann</b> & <i>Co", "Open");
  tables.addPerson("a < b", "Open");
  makeGrid();
  DbGridModel* model = grid.gridModel();
  for (int row = 0; row < 2; ++row) {
    const QString tip = model->data(model->index(row, 0), Qt::ToolTipRole).toString();
    // What Qt's tooltip shows: rich text when the text looks like it, the text otherwise.
    QTextDocument shown;
    if (Qt::mightBeRichText(tip)) shown.setHtml(tip);
    else shown.setPlainText(tip);
    EXPECT_EQ(shown.toPlainText(), gridName(row));
  }
}

TEST_F(GridTest, ClosedTableShowsNothing) {
  tables.addPerson("Ann");
  makeGrid();
  EXPECT_EQ(grid.gridModel()->rowCount(), 1);
  tables.people().close();
  EXPECT_EQ(grid.gridModel()->rowCount(), 0);
  EXPECT_TRUE(Messages::shown().empty());
}

// The current row stands out and can be read, with the focus in the grid and elsewhere.
TEST_F(GridTest, CurrentRowCanBeReadWithAndWithoutTheFocus) {
  for (const char* name : {"Ann", "Bob", "Cid"}) tables.addPerson(name);
  QWidget window;
  grid.setParent(&window);
  makeGrid();
  auto* other = new QLineEdit(&window);
  other->move(0, 210);
  testing::activate(&window);
  tables.people().next();
  for (QWidget* focused : {static_cast<QWidget*>(&grid), static_cast<QWidget*>(other)}) {
    SCOPED_TRACE(focused->metaObject()->className());
    focused->setFocus();
    QApplication::processEvents();
    const testing::RowLook current = testing::rowLook(&grid, 1);
    const testing::RowLook plain = testing::rowLook(&grid, 2);
    EXPECT_GT(testing::contrast(current.background, plain.background), 1.5);
    EXPECT_GE(current.contrast(), 3.0);
  }
  grid.setParent(nullptr);
}

// A row whose slot no longer reads back is not left out silently: the grid keeps the
// rows before it and raises one error box naming the file and the row, from the event
// loop rather than from inside a paint; neither repainting nor the reload of a refresh
// raises it again.
TEST_F(GridTest, ADamagedRowRaisesOneErrorBoxAndTheRowsBeforeItShow) {
  for (const char* name : {"Ann", "Bob", "Cid", "Dee"}) tables.addPerson(name);
  tables.damagePerson("Cid");
  makeGrid();
  EXPECT_TRUE(Messages::shown().empty()) << "the box waits for the event loop";
  testing::activate(&grid);
  for (int i = 0; i < 3; ++i) {
    grid.viewport()->repaint();
    QApplication::processEvents();
  }
  tables.people().refresh();
  QApplication::processEvents();
  EXPECT_EQ(Messages::shownTexts(), QStringList{"dbpeople: people.adt: row 2 is damaged"});
  ASSERT_EQ(grid.gridModel()->rowCount(), 2);
  EXPECT_EQ(gridName(0), "Ann");
  EXPECT_EQ(gridName(1), "Bob");
}

// Scrolling towards a damaged row, forwards and backwards, stops before it with one box
// each time the grid reads up to it.
TEST_F(GridTest, ScrollingToADamagedRowRaisesItOnceAndKeepsTheRowsRead) {
  tables.addPeople(300);
  tables.damagePerson("Person 00150");
  makeGrid();
  testing::activate(&grid);
  DbGridModel* model = grid.gridModel();
  ASSERT_FALSE(model->atEnd()) << "the first screen must not reach the damaged row";
  while (model->canFetchMore({})) model->fetchMore({});
  model->fetchMore({});  // at the damaged row: nothing more is read or raised
  QApplication::processEvents();
  EXPECT_EQ(Messages::shownTexts(), QStringList{"dbpeople: people.adt: row 149 is damaged"});
  EXPECT_EQ(model->rowCount(), 149);
  EXPECT_EQ(gridName(148), "Person 00149");

  Messages::clearShown();
  tables.people().last();  // a new stretch, read again from the end
  while (!model->atStart() && model->fetchBackward() > 0) {
  }
  model->fetchBackward();
  QApplication::processEvents();
  EXPECT_EQ(Messages::shownTexts(), QStringList{"dbpeople: people.adt: row 149 is damaged"});
  EXPECT_EQ(gridName(0), "Person 00151");
  EXPECT_EQ(gridName(model->rowCount() - 1), "Person 00300");
}

}  // namespace
}  // namespace velmor
