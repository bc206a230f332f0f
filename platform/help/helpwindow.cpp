/*
 * Builds the help window: a contents tree made from the parsed sitemap, beside a ChmBrowser that
 * loads every resource without a scheme from the ChmFile. Choosing an entry shows its page through
 * showPage. A page reached by a link selects its entry through pageShown. Selections made in code
 * block the tree's signals so that they do not load the page a second time.
 */
#include "help/helpwindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QSplitter>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "core/guard.h"

namespace velmor::help {
namespace {

constexpr int kLocalRole = Qt::UserRole;

// "page.htm" and "/page.htm" both name the object "/page.htm".
QUrl objectUrl(const QString& local) {
  QString path = local;
  // Backslashes become '/', so "sub\page.htm" names "/sub/page.htm".
  path.replace('\\', '/');
  if (!path.startsWith('/')) path.prepend('/');
  return QUrl(path);
}

}  // namespace

ChmBrowser::ChmBrowser(const ChmFile& file, QWidget* parent) : QTextBrowser(parent), file_(file) {
  setOpenExternalLinks(true);
}

QVariant ChmBrowser::loadResource(int type, const QUrl& name) {
  // Links and pictures inside the file are relative, so they arrive without a scheme.
  if (!name.scheme().isEmpty()) return QTextBrowser::loadResource(type, name);
  // A missing object gives an empty QVariant.
  const auto bytes = file_.read(objectUrl(name.path()).path());
  if (!bytes) return {};
  if (type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource)
    return QString::fromUtf8(*bytes);
  return *bytes;
}

HelpWindow::HelpWindow(ChmFile file, QWidget* parent)
    : QWidget(parent, Qt::Window), file_(std::move(file)) {
  // Deletion on close clears the QPointer the help service keeps, so the next request builds a new
  // window.
  setAttribute(Qt::WA_DeleteOnClose);
  // The help window must not keep a program running whose main window has closed.
  setAttribute(Qt::WA_QuitOnClose, false);
  setWindowTitle(file_.title().isEmpty() ? QStringLiteral("Help") : file_.title());
  resize(820, 560);

  tree_ = new QTreeWidget;
  tree_->setHeaderHidden(true);
  browser_ = new ChmBrowser(file_, nullptr);
  auto* splitter = new QSplitter;
  splitter->addWidget(tree_);
  splitter->addWidget(browser_);
  splitter->setStretchFactor(1, 3);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter);

  // The sitemap is parsed only when the file names a contents file and that object can be read;
  // otherwise the tree stays empty.
  if (const auto sitemap = file_.read(objectUrl(file_.contentsFile()).path());
      sitemap && !file_.contentsFile().isEmpty())
    contents_ = parseContents(*sitemap);
  addEntries(nullptr, contents_);
  tree_->expandToDepth(0);
  guardedConnect(tree_, &QTreeWidget::currentItemChanged, this, &HelpWindow::entryChosen);
  guardedConnect(browser_, &QTextBrowser::sourceChanged, this, &HelpWindow::pageShown);
}

void HelpWindow::addEntries(QTreeWidgetItem* parent, const std::vector<ContentsEntry>& entries) {
  for (const ContentsEntry& entry : entries) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
    item->setText(0, entry.name);
    item->setData(0, kLocalRole, entry.local);
    addEntries(item, entry.children);
  }
}

void HelpWindow::entryChosen(QTreeWidgetItem* item, QTreeWidgetItem*) {
  const QString local = item ? item->data(0, kLocalRole).toString() : QString();
  if (!local.isEmpty()) showPage(local);
}

// A page reached by a link marks its entry in the contents, as a choice there would.
void HelpWindow::pageShown(const QUrl& source) {
  const QString path = source.path();
  QTreeWidgetItem* current = tree_->currentItem();
  auto pageOf = [](const QTreeWidgetItem* item) {
    const QString local = item->data(0, kLocalRole).toString();
    // Pages are compared without the #anchor, so an entry "page.htm#part" matches the source
    // "/page.htm".
    return local.isEmpty() ? QString() : objectUrl(local.section('#', 0, 0)).path();
  };
  if (current && pageOf(current) == path) return;
  for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
    if (pageOf(*it) != path) continue;
    // Blocked so that this selection does not reach entryChosen and reload the page.
    const QSignalBlocker quiet(tree_);
    tree_->setCurrentItem(*it);
    return;
  }
}

void HelpWindow::showContentsPage() {
  QTreeWidgetItem* first = tree_->topLevelItemCount() ? tree_->topLevelItem(0) : nullptr;
  // The default topic wins; the first entry's page is used only when there is none, though the
  // first entry is selected either way.
  const QString topic = file_.defaultTopic().isEmpty() && first
                            ? first->data(0, kLocalRole).toString()
                            : file_.defaultTopic();
  if (first) {
    const QSignalBlocker quiet(tree_);
    tree_->setCurrentItem(first);
  }
  if (!topic.isEmpty()) showPage(topic);
}

void HelpWindow::showPage(const QString& local) {
  const qsizetype hash = local.indexOf('#');
  QUrl url = objectUrl(hash < 0 ? local : local.left(hash));
  // "page.htm#part" becomes "/page.htm" with the fragment "part", so the browser scrolls to that
  // anchor.
  if (hash >= 0) url.setFragment(local.mid(hash + 1));
  browser_->setSource(url, QTextDocument::HtmlResource);
}

}  // namespace velmor::help
