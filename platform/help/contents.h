#pragma once
// The table of contents of a help file: the "sitemap" HTML (.hhc) that the help
// compiler stores beside the pages. Each <OBJECT type="text/sitemap"> gives one entry
// (its "Name" and "Local" parameters); a <UL> after an entry holds that entry's children.
#include <QByteArray>
#include <QString>
#include <vector>

namespace velmor::help {

struct ContentsEntry {
  QString name;
  QString local;  // the page (and #anchor) inside the help file; empty for a heading
  std::vector<ContentsEntry> children;
};

// Parses sitemap HTML. Never fails: text it does not understand is skipped, so a
// damaged file gives fewer entries, not an error.
std::vector<ContentsEntry> parseContents(const QByteArray& sitemapHtml);

}  // namespace velmor::help
