// Character fields hold their width in characters of any script: texts whose UTF-8 does
// not fit the slot live in memo blocks. Keys order texts without regard to case; a seek
// tells rows apart beyond their keys; tables whose widths counted bytes open with their
// rows.
#include <fcntl.h>
#include <unistd.h>

#include "engine_fixture.h"
#include "table/format.h"
#include "table/text.h"

namespace velmor::table::testing {
namespace {

using TextTest = EngineTest;

constexpr int kWidth = 8;

struct Script {
  const char* what;
  std::string exact;      // kWidth characters
  std::string otherCase;  // the same text in another letter case (seeks find it)
};

// Each one 8 characters long; one more character is appended for the over-long case.
// Only the ASCII text fits 8 bytes: the others go to memo blocks.
const Script kScripts[] = {
    {"ASCII", "Abcdefgh", "aBCDEFGH"},
    {"Latin accents", "Ánnéçøüß", "áNNÉÇØÜẞ"},
    {"Greek", "Σοφίαλας", "σΟΦΊΑΛΑΣ"},
    {"Cyrillic", "Привет-Ж", "пРИВЕТ-ж"},
    {"CJK", "日本語の名前です", "日本語の名前です"},
    {"emoji", "😀🎉👍🏽🚀🌍🐍🍕", "😀🎉👍🏽🚀🌍🐍🍕"},
    {"mixed", "aÉ日😀Ωж z", "Aé日😀ωЖ Z"},
};

// Name can overflow into the memo file; Code is too narrow for that and keeps 4 bytes a
// character in its slot.
TableDef textDef() {
  return TableDef{{{"Name", FieldType::Character, kWidth}, {"Nr", FieldType::Integer}, {"Code", FieldType::Character, 2}},
                  {{"BYNAME", {"Name"}}}};
}

Record named(const std::string& name, int32_t nr) {
  return Record{Value(name), Value(nr), Value(cutToCharacters(name, 3))};
}

TEST_F(TextTest, TextsOfEveryScriptHoldTheirWidthInCharactersThroughPostReadSeekAndOrder) {
  for (const Script& s : kScripts) ASSERT_EQ(characterCount(s.exact), size_t{kWidth}) << s.what;
  {
    auto t = createAndOpen("t.adt", textDef());
    int32_t nr = 0;
    for (const Script& s : kScripts) {
      mustAppend(*t, named(s.exact, nr++));
      mustAppend(*t, named(s.exact + "X", nr++));  // one over: the ninth is cut
    }
  }
  auto opened = Table::open(path("t.adt"));
  ASSERT_TRUE(opened) << opened.status().message();
  Table& t = **opened;
  int32_t nr = 0;
  for (const Script& s : kScripts) {
    SCOPED_TRACE(s.what);
    for (int over = 0; over < 2; ++over, ++nr) {
      auto rec = t.read(static_cast<RowId>(nr));
      ASSERT_TRUE(rec) << rec.status().message();
      EXPECT_EQ((*rec)[0].text(), s.exact);
      EXPECT_EQ((*rec)[2].text(), cutToCharacters(s.exact, 2));
    }
    Cursor c(t);
    ASSERT_TRUE(c.setIndex("BYNAME"));
    ASSERT_TRUE(c.seek({Value(s.otherCase)}));
    EXPECT_EQ(c.record()[0].text(), s.exact);
    EXPECT_EQ(c.record()[1].integer(), nr - 2);  // the first of the two equal rows
    // The first three characters, in the other case, lead to it.
    auto at = t.seekAtOrAfter(0, {Value(cutToCharacters(s.otherCase, 3))});
    ASSERT_TRUE(at);
    EXPECT_EQ((*t.read(*at))[0].text(), s.exact);
  }
  // Index order: by folded code point, ASCII letters as upper case ("AB" < "AÉ").
  const std::vector<std::string> order = {"Abcdefgh", "aÉ日😀Ωж z", "Ánnéçøüß", "Σοφίαλας",
                                          "Привет-Ж", "日本語の名前です", "😀🎉👍🏽🚀🌍🐍🍕"};
  std::vector<std::string> expected;
  for (const std::string& name : order) expected.insert(expected.end(), 2, name);
  EXPECT_EQ(walk(t, 0), expected);
  EXPECT_TRUE(t.verify()) << t.verify().message();
}

uint64_t memoEnd(const std::vector<char>& adm) {
  return format::get64(reinterpret_cast<const uint8_t*>(adm.data()) + format::mh::end);
}

TEST_F(TextTest, AnUpdateMovesATextBetweenTheSlotAndAMemoBlockAndARemovalFreesTheBlock) {
  auto t = createAndOpen("t.adt", textDef());
  const RowId row = mustAppend(*t, named("plain", 1));
  const uint64_t empty = memoEnd(readFile("t.adm"));
  ASSERT_TRUE(t->update(row, named("Ωmegaλόγ", 1)));  // 12 bytes: to a block
  const uint64_t oneBlock = memoEnd(readFile("t.adm"));
  EXPECT_GT(oneBlock, empty);
  ASSERT_TRUE(t->update(row, named("plain2", 1)));  // back into the slot: the block is freed
  EXPECT_EQ((*t->read(row))[0].text(), "plain2");
  ASSERT_TRUE(t->update(row, named("Ωmegaλόγ", 2)));  // takes the freed block
  ASSERT_TRUE(t->update(row, named("Ωmegaλόγ", 3)));  // same text: keeps it
  EXPECT_EQ(memoEnd(readFile("t.adm")), oneBlock);
  ASSERT_TRUE(t->remove(row));
  const RowId again = mustAppend(*t, named("Ψυχή-Ωδή", 4));  // the slot and the block are reused
  EXPECT_EQ(again, row);
  EXPECT_EQ(memoEnd(readFile("t.adm")), oneBlock);
  EXPECT_TRUE(t->verify()) << t->verify().message();
  t.reset();
  auto fresh = Table::open(path("t.adt"));
  ASSERT_TRUE(fresh);
  EXPECT_EQ((*(*fresh)->read(again))[0].text(), "Ψυχή-Ωδή");
}

// A slot's reference must lead to a block of a text too long for the slot: one pointed at
// another block (here a memo's short text) reads as a damaged row, and verify says so.
TEST_F(TextTest, AReferenceToABlockOfAShortTextReadsAsADamagedRow) {
  {
    auto t = createAndOpen("t.adt", sampleDef());  // Name 20 wide, first in the slot
    mustAppend(*t, row("ΩΩΩΩΩΩΩΩΩΩΩΩ", 1, "short"));  // 24 bytes: the name goes to a block
  }
  std::vector<char> adt = readFile("t.adt");
  auto* bytes = reinterpret_cast<uint8_t*>(adt.data());
  const uint32_t headerSize = format::get32(bytes + format::th::headerSize);
  const uint32_t slotSize = format::get32(bytes + format::th::slotSize);
  uint8_t* slot = bytes + headerSize;
  uint8_t* name = slot + 2;  // after the state and the null bitmap of 7 fields
  uint8_t* notes = slot + 2 + 20 + 4 + 4 + 1 + 4 + 4;
  ASSERT_EQ(name[0], format::kOverflowMark);
  format::put32(name + 1, static_cast<uint32_t>(format::get64(notes) / format::kOverflowUnit));
  format::put32(slot + slotSize - 4, format::checksumAt(0, slot, slotSize - 4));
  writeFile("t.adt", adt);
  auto t = Table::open(path("t.adt"));
  ASSERT_TRUE(t) << t.status().message();
  auto read = (*t)->read(0);
  EXPECT_EQ(read.status().code(), Code::Damaged);
  EXPECT_EQ(read.status().message(), "t.adt: row 0 is damaged");
  EXPECT_EQ((*t)->verify().code(), Code::Damaged);
}

TEST_F(TextTest, ARestructureCarriesTextsKeptInMemoBlocks) {
  {
    auto t = createAndOpen("t.adt", textDef());  // no memo field: the memo file holds names only
    mustAppend(*t, named("Ωmegaλόγ", 1));
    mustAppend(*t, named("plain", 2));
  }
  struct Case {
    const char* change;
    std::vector<std::string> names;
  };
  // Name kept, then narrowed to 4 characters (too narrow for a reference), then widened.
  for (const Case& c : {Case{"", {"Ωmegaλόγ", "plain"}}, Case{"Name,Name,char,4", {"Ωmeg", "plai"}},
                        Case{"Name,Name,char,6", {"Ωmeg", "plai"}}}) {
    SCOPED_TRACE(c.change);
    ASSERT_TRUE(restructure(path("t.adt"), "", "", c.change));
    auto t = Table::open(path("t.adt"));
    ASSERT_TRUE(t) << t.status().message();
    EXPECT_EQ(walk(**t, -1), c.names);
    EXPECT_TRUE((*t)->verify()) << (*t)->verify().message();
  }
}

TEST_F(TextTest, ASeekTellsApartRowsWhoseKeysShareTheFirstBytes) {
  auto t = createAndOpen("t.adt", textDef());
  // Folded, both begin with the 8 bytes of "ΑΒΓΔ": equal keys, kept in stored order.
  mustAppend(*t, named("αβγδεζηθ", 0));
  mustAppend(*t, named("ΑΒΓΔαβγδ", 1));
  EXPECT_EQ(walk(*t, 0), (std::vector<std::string>{"αβγδεζηθ", "ΑΒΓΔαβγδ"}));
  Cursor c(*t);
  ASSERT_TRUE(c.setIndex("BYNAME"));
  ASSERT_TRUE(c.seek({Value("ΑΒΓΔΑΒΓΔ")}));
  EXPECT_EQ(c.record()[1].integer(), 1);
  ASSERT_TRUE(c.seek({Value("ΑΒΓΔΕΖΗΘ")}));
  EXPECT_EQ(c.record()[1].integer(), 0);
  EXPECT_FALSE(c.seek({Value("αβγδ")}));  // only a prefix of both
  mustAppend(*t, named("αβγδ", 2));
  ASSERT_TRUE(c.seek({Value("ΑΒΓΔ")}));
  EXPECT_EQ(c.record()[1].integer(), 2);
  // A value longer than the field is sought as the field stores it.
  ASSERT_TRUE(c.seek({Value("ΑΒΓΔΑΒΓΔ and more")}));
  EXPECT_EQ(c.record()[1].integer(), 1);
  EXPECT_TRUE(t->verify());
}

TEST_F(TextTest, KeysFoldLetterCaseOfEveryScriptAndKeepAsciiBytesAndOrder) {
  struct Pair {
    const char* a;
    const char* b;
    int order;  // of a against b
  };
  const Pair pairs[] = {
      {"émile", "ÉMILE", 0},  {"straße", "STRAẞE", 0}, {"ΣΟΦΙΑ", "σοφια", 0}, {"λας", "ΛΑΣ", 0},
      {"λας", "λασ", 0},       {"привет", "ПРИВЕТ", 0}, {"abc  ", "ABC", 0},    {"ab_", "ABZ", 1},
      {"ab", "ab\t", 1},       {"Zoe", "émile", -1},   {"émile", "Ωmega", -1}, {"Ωmega", "日本", -1},
      {"日本", "😀", -1},
  };
  constexpr size_t kKeyWidth = 16;
  for (const Pair& p : pairs) {
    SCOPED_TRACE(std::string(p.a) + " / " + p.b);
    std::string ka, kb;
    appendTextKey(ka, p.a, kKeyWidth, false);
    appendTextKey(kb, p.b, kKeyWidth, false);
    ASSERT_EQ(ka.size(), kKeyWidth);
    const int keys = ka < kb ? -1 : ka > kb ? 1 : 0;
    EXPECT_EQ(keys, p.order);
    EXPECT_EQ(compareFolded(p.a, p.b, kKeyWidth, true), p.order);  // the cursor's order is the index's
  }
  // Whole texts, as filters compare them: a text orders before a longer one it begins.
  const Pair whole[] = {{"abc", "ABCD", -1}, {"abcé", "ABC", 1}, {"abc  ", "ABC", 0}, {"ÉMILE", "émile", 0},
                        {"émil", "ÉMILE", -1}, {"a", "", 1}};
  for (const Pair& p : whole) {
    SCOPED_TRACE(std::string(p.a) + " / " + p.b);
    EXPECT_EQ(compareFolded(p.a, p.b, std::string_view::npos, false), p.order);
    EXPECT_EQ(compareFolded(p.b, p.a, std::string_view::npos, false), -p.order);
  }
  // ASCII keys are the bytes they always were: upper case, blank padded.
  std::string key;
  appendTextKey(key, "Hello, world_1", kKeyWidth, false);
  EXPECT_EQ(key, "HELLO, WORLD_1  ");
  // Cut at a character: "ééé" folded is 6 bytes, a 5-byte key holds two of them.
  key.clear();
  appendTextKey(key, "ééé", 5, false);
  EXPECT_EQ(key, "ÉÉ ");
}

TEST_F(TextTest, FiltersCompareTextsWithoutRegardToCaseInEveryScript) {
  auto t = createAndOpen("t.adt", textDef());
  for (const char* name : {"Émile", "émile", "Ωmega", "Zoe", "ωMEGA"}) mustAppend(*t, named(name, 1));
  Cursor c(*t);
  struct Case {
    const char* filter;
    uint32_t count;
  };
  for (const Case& k : {Case{"Name = 'ÉMILE'", 2}, Case{"Name = 'ΩMEGA'", 2}, Case{"Name > 'zoe'", 4},
                        Case{"Name < 'ÉMILF'", 3}}) {
    SCOPED_TRACE(k.filter);
    auto f = Filter::compile(k.filter, t->fields(), DateOrder::MonthFirst);
    ASSERT_TRUE(f) << f.status().message();
    c.setFilter(*f);
    EXPECT_EQ(c.count(), k.count);
  }
}

// A table written before character widths counted characters: Name 12 bytes wide (an
// index on it), Flag 1 byte, a number and a memo; seven rows of which row 3 was removed.
// Its values are as that engine cut them (Müller-Lüdenscheid and the Japanese name to
// 12 bytes).
const char* const kByteWidthDir = BYTEWIDTH_FIXTURE;

void copyFixture(const std::string& to) {
  for (const char* f : {"people.adt", "people.adm", "people.adi"})
    std::filesystem::copy_file(std::string(kByteWidthDir) + "/" + f, to + "/" + f);
}

const std::vector<std::string> kFixtureOrder = {"Bob", "Müller-Lüd", "zoe", "émile", "Ωmega", "日本語の"};

// Holds the shared open lock as a handle of another program would.
class OtherProgram {
 public:
  explicit OtherProgram(const std::string& adt) : fd_(::open(adt.c_str(), O_RDWR)) {
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(format::kOpenLockByte);
    lock.l_len = 1;
    held_ = fd_ >= 0 && fcntl(fd_, F_OFD_SETLK, &lock) == 0;
  }
  ~OtherProgram() { ::close(fd_); }
  bool held() const { return held_; }

 private:
  int fd_;
  bool held_ = false;
};

uint16_t versionOf(const std::vector<char>& adt) {
  return format::get16(reinterpret_cast<const uint8_t*>(adt.data()) + format::th::version);
}

TEST_F(TextTest, ATableWhoseWidthsCountedBytesOpensWithItsRowsAndIsConverted) {
  copyFixture(dir_);
  auto opened = Table::open(path("people.adt"), {{"Name", FieldType::Character, 12}, {"Notes", FieldType::Memo}});
  ASSERT_TRUE(opened) << opened.status().message();
  Table& t = **opened;
  EXPECT_FALSE(t.fields()[0].widthInBytes);  // converted at open
  EXPECT_EQ(t.fields()[0].width, 12);
  EXPECT_EQ(versionOf(readFile("people.adt")), format::kTableVersion);
  EXPECT_EQ(t.rowCount(), 6u);
  EXPECT_EQ(walk(t, 0), kFixtureOrder);
  EXPECT_EQ(walk(t, 0, 3).front(), "note Bob");  // memo texts came along
  EXPECT_EQ(walk(t, 0, 1), (std::vector<std::string>{"Y", "N", "Y", "N", "Y", "Y"}));
  EXPECT_TRUE(t.verify()) << t.verify().message();
  // Now the fields hold their width in characters of any script.
  RowId row = mustAppend(t, Record{Value("日本語の名前です日本語の名"), Value("é"), Value(int32_t{8}), Value("n")});
  EXPECT_EQ((*t.read(row))[0].text(), "日本語の名前です日本語の");
  EXPECT_EQ((*t.read(row))[1].text(), "é");
  EXPECT_TRUE(t.verify()) << t.verify().message();
}

TEST_F(TextTest, ATableWhoseWidthsCountBytesIsUsedAsItIsWhileOpenElsewhere) {
  copyFixture(dir_);
  const std::vector<char> before = readFile("people.adt");
  {
    OtherProgram other(path("people.adt"));
    ASSERT_TRUE(other.held());
    auto opened = Table::open(path("people.adt"));
    ASSERT_TRUE(opened) << opened.status().message();
    Table& t = **opened;
    EXPECT_TRUE(t.fields()[0].widthInBytes);
    EXPECT_EQ(walk(t, 0), kFixtureOrder);
    EXPECT_TRUE(t.verify()) << t.verify().message();
    // Written as the other program expects: twelve bytes, cut at a character.
    RowId row = mustAppend(t, Record{Value("Ωmega-Ωmega-Ω"), Value("é"), Value(int32_t{8}), Value()});
    EXPECT_EQ(row, 3u);  // the removed row's slot
    EXPECT_EQ((*t.read(row))[0].text(), "Ωmega-Ωmeg");
    EXPECT_EQ((*t.read(row))[1].text(), "");  // "é" takes two bytes, the field has one
  }
  const std::vector<char> after = readFile("people.adt");
  EXPECT_EQ(versionOf(after), versionOf(before));
  const size_t descriptors = format::kTableFixedHeader + 4 * format::kFieldDescriptorSize;
  EXPECT_EQ(std::vector<char>(after.begin() + format::kTableFixedHeader, after.begin() + descriptors),
            std::vector<char>(before.begin() + format::kTableFixedHeader, before.begin() + descriptors));
  auto converted = Table::open(path("people.adt"));  // nobody else now: converted
  ASSERT_TRUE(converted);
  EXPECT_FALSE((*converted)->fields()[0].widthInBytes);
  EXPECT_EQ((*converted)->rowCount(), 7u);
  EXPECT_EQ((*(*converted)->read(3))[0].text(), "Ωmega-Ωmeg");
  EXPECT_TRUE((*converted)->verify());
}

}  // namespace
}  // namespace velmor::table::testing
