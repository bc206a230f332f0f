// The help service: one help window per file with the file's contents and pages, and
// the service's own message for a file it cannot show.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QFile>
#include <functional>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "core/messages.h"
#include "help/help.h"
#include "help/helpwindow.h"

using velmor::Messages;
using namespace velmor::help;

namespace {

class HelpService : public testing::Test {
 protected:
  void SetUp() override {
    Messages::setScripted(true);
    Messages::clearShown();
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<HelpWindow*>(w)) delete w;
    Messages::setScripted(false);
  }

  // The visible text of the page in front.
  static QString pageText(HelpWindow* w) { return w->browser()->toPlainText(); }

  // The copy of the fixture in a folder of its own, named `name`.
  QString copyFixture(const QString& name) {
    const QString path = dir_.filePath(name);
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(FIXTURE_CHM, path));
    return path;
  }

  QTemporaryDir dir_;
};

QStringList topLevelNames(HelpWindow* w) {
  QStringList names;
  for (int i = 0; i < w->contentsTree()->topLevelItemCount(); ++i)
    names << w->contentsTree()->topLevelItem(i)->text(0);
  return names;
}

}  // namespace

TEST_F(HelpService, ShowsTheContentsAndTheDefaultTopic) {
  HelpWindow* w = showContents(nullptr, FIXTURE_CHM, false);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Fixture Help");
  EXPECT_EQ(topLevelNames(w), (QStringList{"Start page", "Chapter"}));
  QTreeWidgetItem* chapter = w->contentsTree()->topLevelItem(1);
  ASSERT_EQ(chapter->childCount(), 2);
  EXPECT_EQ(chapter->child(0)->text(0), "Second & last");
  EXPECT_TRUE(pageText(w).contains("Text of the start page."));
  EXPECT_TRUE(Messages::shown().empty());
}

TEST_F(HelpService, ChoosingAnEntryOrALinkShowsItsPageFromTheFile) {
  HelpWindow* w = showContents(nullptr, FIXTURE_CHM, false);
  ASSERT_NE(w, nullptr);
  QTreeWidgetItem* chapter = w->contentsTree()->topLevelItem(1);
  w->contentsTree()->setCurrentItem(chapter->child(1));
  EXPECT_TRUE(pageText(w).contains("Text of the third page."));
  // A heading has no page: the page in front stays.
  w->contentsTree()->setCurrentItem(chapter);
  EXPECT_TRUE(pageText(w).contains("Text of the third page."));
  // Links inside a page are relative to that page's folder in the file.
  w->contentsTree()->setCurrentItem(chapter->child(0));
  EXPECT_TRUE(pageText(w).contains("Text of the second page."));
  w->browser()->setSource(w->browser()->source().resolved(QUrl("third.htm")));
  EXPECT_TRUE(pageText(w).contains("Text of the third page."));
  // ... and the contents mark the page that a link led to.
  EXPECT_EQ(w->contentsTree()->currentItem(), chapter->child(1));
}

TEST_F(HelpService, EveryRequestForOneFileShowsItsOneWindowAtTheContents) {
  HelpWindow* first = showContents(nullptr, FIXTURE_CHM, false);
  ASSERT_NE(first, nullptr);
  first->showPage("pages/second.htm");
  first->hide();
  HelpWindow* second = showContents(nullptr, FIXTURE_CHM, false);
  EXPECT_EQ(second, first);
  EXPECT_TRUE(second->isVisible());
  EXPECT_TRUE(pageText(second).contains("Text of the start page."));
}

TEST_F(HelpService, RoutesAHlpNameToTheChmBesideIt) {
  const QString chm = copyFixture("prog.chm");
  const QString hlp = dir_.filePath("prog.hlp");
  EXPECT_EQ(resolveHelpFile(hlp, true), chm);
  EXPECT_EQ(resolveHelpFile(dir_.filePath("prog.HLP"), true), dir_.filePath("prog.chm"));
  EXPECT_EQ(resolveHelpFile(hlp, false), hlp);
  HelpWindow* w = showContents(nullptr, hlp, true);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->file().path(), chm);
}

TEST_F(HelpService, AFileItCannotShowGetsTheServiceMessageAndNoWindow) {
  const QString garbage = dir_.filePath("garbage.chm");
  QFile out(garbage);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write("not compiled help");
  out.close();
  copyFixture("only.chm");
  struct Case {
    QString asked;
    bool route;
    QString shownFile;
    const char* text;
  };
  const Case cases[] = {
      {dir_.filePath("missing.chm"), true, dir_.filePath("missing.chm"), kMissingFileText},
      {dir_.filePath("missing.hlp"), true, dir_.filePath("missing.chm"), kMissingFileText},
      // Not routed, the .hlp itself is asked for, even with a .chm beside it.
      {dir_.filePath("only.hlp"), false, dir_.filePath("only.hlp"), kMissingFileText},
      {garbage, true, garbage, kUnreadableFileText},
      {dir_.path(), true, dir_.path(), kMissingFileText},
  };
  for (const Case& c : cases) {
    Messages::clearShown();
    EXPECT_EQ(showContents(nullptr, c.asked, c.route), nullptr) << c.asked.toStdString();
    ASSERT_EQ(Messages::shown().size(), 1u) << c.asked.toStdString();
    EXPECT_EQ(Messages::shown()[0].kind, velmor::BoxKind::Error);
    EXPECT_EQ(Messages::shown()[0].caption, kMessageCaption);
    EXPECT_EQ(Messages::shown()[0].text, QString(c.text).arg(c.shownFile));
  }
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_EQ(qobject_cast<HelpWindow*>(w), nullptr);
}

TEST_F(HelpService, AFileThatAppearsLaterIsShownThen) {
  const QString path = dir_.filePath("later.chm");
  EXPECT_EQ(showContents(nullptr, path, false), nullptr);
  copyFixture("later.chm");
  EXPECT_NE(showContents(nullptr, path, false), nullptr);
}

// velmorcall's own help file: every contents entry leads to a page inside it.
TEST(ShippedHelp, EveryContentsEntryOpensAPageOfTheFile) {
  auto file = ChmFile::open(SHIPPED_CHM);
  ASSERT_TRUE(file.has_value());
  const auto sitemap = file->read("/" + file->contentsFile());
  ASSERT_TRUE(sitemap.has_value());
  const auto contents = parseContents(*sitemap);
  ASSERT_FALSE(contents.empty());
  int pages = 0;
  std::function<void(const std::vector<ContentsEntry>&)> walk =
      [&](const std::vector<ContentsEntry>& entries) {
        for (const ContentsEntry& e : entries) {
          if (!e.local.isEmpty()) {
            ++pages;
            EXPECT_TRUE(file->read("/" + e.local).has_value()) << e.local.toStdString();
          }
          walk(e.children);
        }
      };
  walk(contents);
  EXPECT_GT(pages, 1);
  EXPECT_TRUE(file->read("/" + file->defaultTopic()).has_value());
  HelpWindow* w = showContents(nullptr, SHIPPED_CHM, false);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->browser()->toPlainText().contains("Welcome"));
  delete w;
}

namespace {

// Clicks the contents entry `item` the way the window system delivers a click, which
// drops it when the window is blocked by a modal dialog; true when its page came up.
bool clickEntry(HelpWindow* w, QTreeWidgetItem* item, const QString& pageText) {
  QTreeWidget* tree = w->contentsTree();
  tree->scrollToItem(item);
  const QPoint inTree = tree->viewport()->mapTo(w, tree->visualItemRect(item).center());
  QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, inTree);
  QApplication::processEvents();
  return w->browser()->toPlainText().contains(pageText);
}

}  // namespace

// Asked for from a modal dialog, the help window takes clicks beside the dialog, also
// when it was already open before the dialog; asked for from elsewhere it is untied.
TEST_F(HelpService, WindowAskedForFromAModalDialogTakesInputBesideIt) {
  for (bool openBefore : {false, true}) {
    SCOPED_TRACE(openBefore ? "open before the dialog" : "opened from the dialog");
    if (openBefore) ASSERT_NE(showContents(nullptr, FIXTURE_CHM, false), nullptr);
    QDialog dialog;
    bool clicked = false;
    bool stillModal = false;
    QTimer::singleShot(0, &dialog, [&] {
      HelpWindow* w = showContents(&dialog, FIXTURE_CHM, false);
      if (!w || !QTest::qWaitForWindowExposed(w)) return dialog.reject();
      clicked = clickEntry(w, w->contentsTree()->topLevelItem(1)->child(1), "Text of the third page.");
      stillModal = QApplication::activeModalWidget() == &dialog;
      dialog.reject();
    });
    dialog.exec();
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(stillModal);
    HelpWindow* w = showContents(nullptr, FIXTURE_CHM, false);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowHandle()->transientParent(), nullptr);
    delete w;
  }
}
