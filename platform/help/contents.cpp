/*
 * Parses sitemap HTML with a small tag scanner. parseContents jumps from one '<' to the next and
 * skips comments. It hands each tag to readTag, which lowercases names and decodes attribute
 * values through decodeEntities. The entry tree is built from a stack of the lists being filled,
 * and text between tags is ignored.
 */
#include "help/contents.h"

#include <QHash>

namespace velmor::help {
namespace {

struct Tag {
  QString name;  // lower case, with a leading "/" for an end tag
  QHash<QString, QString> attributes;  // names in lower case
};

QString decodeEntities(const QString& text) {
  if (!text.contains('&')) return text;
  static const QHash<QString, QString> named = {
      {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", "\u00a0"}};
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A '&' starts an entity only when a ';' follows within 10 characters; otherwise it is copied
    // as it is.
    const qsizetype semi = text[i] == '&' ? text.indexOf(';', i) : -1;
    if (semi < 0 || semi - i > 10) {
      out += text[i];
      continue;
    }
    const QString entity = text.mid(i + 1, semi - i - 1);
    bool ok = false;
    char32_t code = 0;
    // "&#x41;" and "&#65;" both give "A"; zero, or a value past the Unicode range, falls through
    // to the named lookup.
    if (entity.startsWith("#x") || entity.startsWith("#X")) code = entity.mid(2).toUInt(&ok, 16);
    else if (entity.startsWith('#')) code = entity.mid(1).toUInt(&ok, 10);
    if (ok && code > 0 && code <= 0x10FFFF) out += QString::fromUcs4(&code, 1);
    else if (named.contains(entity.toLower())) out += named.value(entity.toLower());
    else {
      // An unknown name keeps the '&' and scanning resumes just after it, so "&foo;" comes out
      // unchanged.
      out += text[i];
      continue;
    }
    i = semi;
  }
  return out;
}

// Reads the tag that starts at text[at] == '<'; `at` moves past its '>'.
Tag readTag(const QString& text, qsizetype& at) {
  Tag tag;
  qsizetype i = at + 1;
  auto skipSpace = [&] {
    while (i < text.size() && text[i].isSpace()) ++i;
  };
  auto readWord = [&] {
    const qsizetype start = i;
    // A word stops at a space, '>', '=', or a '/' that is not its first character, so "/ul" is
    // read whole while "br/" stops before the slash.
    while (i < text.size() && !text[i].isSpace() && text[i] != '>' && text[i] != '=' &&
           (text[i] != '/' || i == start))
      ++i;
    return text.mid(start, i - start);
  };
  tag.name = readWord().toLower();
  while (true) {
    skipSpace();
    if (i >= text.size() || text[i] == '>') break;
    if (text[i] == '/') {
      ++i;
      continue;
    }
    const QString name = readWord().toLower();
    // A character that starts no word, such as a lone '=', is stepped over so the loop always
    // advances.
    if (name.isEmpty()) {
      ++i;
      continue;
    }
    skipSpace();
    QString value;
    if (i < text.size() && text[i] == '=') {
      ++i;
      skipSpace();
      if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
        const QChar quote = text[i++];
        const qsizetype end = text.indexOf(quote, i);
        const qsizetype stop = end < 0 ? text.size() : end;
        value = text.mid(i, stop - i);
        // An unclosed quote makes the rest of the text the value.
        i = end < 0 ? stop : end + 1;
      } else {
        value = readWord();
      }
    }
    // An attribute without '=' is stored with an empty value; a repeated name keeps the last
    // value.
    tag.attributes.insert(name, decodeEntities(value));
  }
  at = i < text.size() ? i + 1 : text.size();
  return tag;
}

}  // namespace

std::vector<ContentsEntry> parseContents(const QByteArray& sitemapHtml) {
  const QString text = QString::fromUtf8(sitemapHtml);
  std::vector<ContentsEntry> top;
  // The lists being filled, innermost last. A <UL> opens the children of the entry
  // just read in the enclosing list; the outermost <UL> fills `top`.
  std::vector<std::vector<ContentsEntry>*> lists;
  std::vector<ContentsEntry>* current = &top;
  bool inEntry = false;
  ContentsEntry entry;
  int depth = 0;  // <UL> nesting; the first level adds to `top`

  qsizetype at = 0;
  while ((at = text.indexOf('<', at)) >= 0) {
    if (text.mid(at, 4) == QLatin1String("<!--")) {
      const qsizetype end = text.indexOf(QLatin1String("-->"), at);
      at = end < 0 ? text.size() : end + 3;
      continue;
    }
    const Tag tag = readTag(text, at);
    if (tag.name == "ul") {
      ++depth;
      lists.push_back(current);
      // A nested list fills the children of the last entry in the current list: entry A, then
      // <UL>, then entry B puts B under A. A <UL> with no entry before it keeps filling the same
      // list.
      if (depth > 1 && !current->empty()) current = &current->back().children;
    } else if (tag.name == "/ul") {
      // A </UL> without a matching <UL> is ignored.
      if (depth == 0) continue;
      --depth;
      current = lists.back();
      lists.pop_back();
    } else if (tag.name == "object" &&
               tag.attributes.value("type").compare("text/sitemap", Qt::CaseInsensitive) == 0) {
      inEntry = true;
      entry = ContentsEntry{};
    } else if (tag.name == "param" && inEntry) {
      const QString name = tag.attributes.value("name").toLower();
      // A name that repeats (entries with several pages) keeps its first value.
      if (name == "name" && entry.name.isEmpty()) entry.name = tag.attributes.value("value");
      else if (name == "local" && entry.local.isEmpty()) entry.local = tag.attributes.value("value");
    } else if (tag.name == "/object" && inEntry) {
      inEntry = false;
      // An object with neither Name nor Local is dropped.
      if (!entry.name.isEmpty() || !entry.local.isEmpty()) current->push_back(std::move(entry));
    }
  }
  return top;
}

}  // namespace velmor::help
