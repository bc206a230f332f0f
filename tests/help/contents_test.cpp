// The table of contents read from sitemap HTML.
#include <gtest/gtest.h>

#include <QStringList>

#include "help/contents.h"

using velmor::help::ContentsEntry;
using velmor::help::parseContents;

namespace {

// One line per entry: indentation by depth, then "name -> local".
void flatten(const std::vector<ContentsEntry>& entries, int depth, QStringList& lines) {
  // Each child list adds one level, which flatten shows as two more blanks of indentation.
  for (const ContentsEntry& e : entries) {
    lines << QString(depth * 2, ' ') + e.name + " -> " + e.local;
    flatten(e.children, depth + 1, lines);
  }
}

// Parses the raw HTML and returns its outline in flatten's one-line-per-entry form.
QStringList outline(const char* html) {
  QStringList lines;
  flatten(parseContents(QByteArray(html)), 0, lines);
  return lines;
}

// Builds one sitemap list item whose Name and Local params take the two arguments. arg with two
// strings fills %1 and %2 in a single pass, so a percent sign in a name is not replaced again.
QString entry(const char* name, const char* local) {
  return QString(R"(<LI><OBJECT type="text/sitemap"><param name="Name" value="%1">)"
                 R"(<param name="Local" value="%2"></OBJECT>)")
      .arg(name, local);
}

}  // namespace

// Each nested UL makes its entries children of the entry just before it, and closing it returns to
// the parent's level.
TEST(Contents, NestsEntriesByTheirLists) {
  const QByteArray html = ("<HTML><BODY><UL>" + entry("One", "one.htm") + "<UL>" +
                           entry("One.A", "a.htm") + "<UL>" + entry("One.A.i", "i.htm") +
                           "</UL>" + entry("One.B", "b.htm") + "</UL>" + entry("Two", "two.htm") +
                           "</UL></BODY></HTML>")
                              .toUtf8();
  QStringList lines;
  flatten(parseContents(html), 0, lines);
  EXPECT_EQ(lines, (QStringList{"One -> one.htm", "  One.A -> a.htm", "    One.A.i -> i.htm",
                                "  One.B -> b.htm", "Two -> two.htm"}));
}

// Named and numeric entities are decoded. Tags and attributes match in any case and with either
// quote, and unknown params are ignored. A heading without Local gets an empty page, and comments
// and objects of other types are skipped. The first Name wins. Stray closing tags or an unclosed
// list still keep the entries read, a tag cut short drops only its unfinished entry, and empty
// input gives no entries.
TEST(Contents, ReadsTheSpellingsThatHelpCompilersWrite) {
  struct Case {
    const char* what;
    const char* html;
    QStringList expected;
  };
  const Case cases[] = {
      {"entities in names",
       R"(<ul><li><object type="text/sitemap"><param name="Name" value="Calls &amp; follow ups &#233;&#x41;">)"
       R"(<param name="Local" value="a.htm"></object></ul>)",
       {QString::fromUtf8("Calls & follow ups \xc3\xa9" "A -> a.htm")}},
      {"lower case, single quotes, extra attributes",
       R"(<ul><li> <object type='text/sitemap'><param name='Name' value='Quoted'>)"
       R"(<param name='ImageNumber' value='11'><param name='Local' value='q.htm#part'></object></ul>)",
       {"Quoted -> q.htm#part"}},
      {"a heading without a page",
       R"(<UL><LI><OBJECT type="text/sitemap"><param name="Name" value="Heading"></OBJECT></UL>)",
       {"Heading -> "}},
      {"objects of other types and comments are skipped",
       R"(<UL><!-- <LI><OBJECT type="text/sitemap"><param name="Name" value="Hidden"></OBJECT> -->)"
       R"(<OBJECT type="text/site properties"><param name="Window Styles" value="0x800025"></OBJECT>)"
       R"(<LI><OBJECT type="text/sitemap"><param name="Name" value="Shown"><param name="Local" value="s.htm"></OBJECT></UL>)",
       {"Shown -> s.htm"}},
      {"a second Name keeps the first",
       R"(<UL><LI><OBJECT type="text/sitemap"><param name="Name" value="First"><param name="Name" value="Second">)"
       R"(<param name="Local" value="f.htm"></OBJECT></UL>)",
       {"First -> f.htm"}},
      {"unbalanced lists keep what was read",
       R"(</UL></UL><UL><LI><OBJECT type="text/sitemap"><param name="Name" value="Kept"><param name="Local" value="k.htm"></OBJECT><UL>)",
       {"Kept -> k.htm"}},
      {"a file cut inside a tag",
       R"(<UL><LI><OBJECT type="text/sitemap"><param name="Name" value="Whole"></OBJECT><LI><OBJECT type="text/sitemap"><param name="Na)",
       {"Whole -> "}},
      {"no contents at all", "", {}},
  };
  // The description is streamed so that a failing outline names the case that broke.
  for (const Case& c : cases) EXPECT_EQ(outline(c.html), c.expected) << c.what;
}
