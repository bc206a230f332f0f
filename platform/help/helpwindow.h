#pragma once
// The help window: the table of contents of one .chm file on the left, the chosen page
// on the right. Pages, pictures and style sheets are read from the file; links to
// other sites open in the user's browser.
#include <QTextBrowser>
#include <QWidget>

#include "help/chmfile.h"
#include "help/contents.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace velmor::help {

// A text browser whose documents come out of a .chm file. Sources are the file's own
// object paths ("/page.htm"), so relative links resolve inside the file.
class ChmBrowser : public QTextBrowser {
  Q_OBJECT
 public:
  ChmBrowser(const ChmFile& file, QWidget* parent);
  QVariant loadResource(int type, const QUrl& name) override;

 private:
  const ChmFile& file_;
};

class HelpWindow : public QWidget {
  Q_OBJECT
 public:
  // Takes over `file`.
  explicit HelpWindow(ChmFile file, QWidget* parent = nullptr);

  // Shows the contents page: the first entry (or the default topic) in front.
  void showContentsPage();
  // Shows the page at `local` ("page.htm", "page.htm#part", "/dir/page.htm").
  void showPage(const QString& local);

  const ChmFile& file() const { return file_; }
  const std::vector<ContentsEntry>& contents() const { return contents_; }
  QTreeWidget* contentsTree() const { return tree_; }
  ChmBrowser* browser() const { return browser_; }

 private:
  void entryChosen(QTreeWidgetItem* item, QTreeWidgetItem* previous);
  void addEntries(QTreeWidgetItem* parent, const std::vector<ContentsEntry>& entries);
  void pageShown(const QUrl& source);

  ChmFile file_;
  std::vector<ContentsEntry> contents_;
  QTreeWidget* tree_;
  ChmBrowser* browser_;
};

}  // namespace velmor::help
