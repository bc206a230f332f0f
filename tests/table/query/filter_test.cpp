// Filter expressions: what each expression of the views and reports selects, how text,
// numbers, logicals and dates compare, and the errors for expressions that do not parse.
#include <gtest/gtest.h>

#include <random>

#include "table/table.h"

using namespace velmor::table;

namespace {

// The positions in this list are what the rows below fill by index and what requiredEqualities
// reports as field numbers, e.g. DStatus is 6 and DCtype is 4.
const std::vector<FieldDef> kFields = {
    {"DUser", FieldType::Character, 30},  {"Dcnumber", FieldType::Integer, 0},
    {"Dseq", FieldType::AutoInc, 0},      {"Dcpointer", FieldType::Integer, 0},
    {"Dctype", FieldType::Character, 1},  {"DFollowup", FieldType::Logical, 0},
    {"DStatus", FieldType::Character, 10}, {"DDate", FieldType::Date, 0},
    {"DTime", FieldType::Time, 0},        {"DName", FieldType::Character, 40},
    {"DDetails", FieldType::Memo, 0},     {"DFDate", FieldType::Date, 0},
};

// Wraps a calendar date as a Date value; an impossible date becomes day zero.
Value day(int y, int m, int d) { return Value(dateFromYmd(y, m, d)); }

// Builds a record with one slot per field; DTime (8) and DDetails (10) are never set and stay
// default, and an omitted fdate leaves DFDate empty.
Record row(int32_t number, const char* type, const char* status, Value date, bool followup = false,
           Value fdate = {}, const char* name = "") {
  Record r(kFields.size());
  r[0] = Value("ann");
  r[1] = Value(number);
  // Dseq is ten times the number, so row C (number 2) has Dseq 20, which the Dseq case relies on.
  r[2] = Value(number * 10);
  r[3] = Value(int32_t{0});
  r[4] = Value(type);
  r[5] = Value(followup);
  r[6] = Value(status);
  r[7] = std::move(date);
  r[9] = Value(name);
  r[11] = std::move(fdate);
  return r;
}

// The rows every case is run against, each named by one letter.
const std::vector<std::pair<char, Record>>& rows() {
  // Built once on first call and shared by every test in this file.
  static const std::vector<std::pair<char, Record>> all = {
      {'A', row(1, "C", "Open", day(2006, 1, 1), true)},
      {'B', row(1, "F", "Open", day(2006, 6, 15), false, day(2006, 7, 1))},
      {'C', row(2, "C", "Completed", day(2006, 12, 31), false, day(2006, 2, 3))},
      {'D', row(3, "F", "Completed", day(2007, 1, 1))},
      {'E', row(4, "C", "Pending", day(2005, 12, 31), false, {}, "Smith  ")},
      {'F', row(5, "c", "OPEN", day(2006, 2, 3))},   // other letter case
      {'G', row(6, "C", "", Value())},               // no status, no date
  };
  return all;
}

// Gives the letters of the matching rows in table order, so an expected result is a string such as
// "AF".
std::string selected(const Filter& filter) {
  std::string out;
  for (const auto& [name, record] : rows())
    if (filter.matches(record)) out += name;
  return out;
}

// Each case compiles an expression and lists the rows it must select; letter case and trailing
// blanks in text are ignored, e.g. DCtype = 'C' takes row F whose type is "c", and DStatus <
// 'open' takes C ("Completed"), D and G (empty) but not E ("Pending").
TEST(FilterExpressions, SelectTheRowsOfEachViewReportAndComparison) {
  // The date order decides how a quoted date is read: '03/02/2006' is 2 March month first but 3
  // February day first, which is why that case selects row C.
  const auto M = DateOrder::MonthFirst, D = DateOrder::DayFirst;
  // rows is the expected output of selected(), in table order.
  struct Case {
    const char* expression;
    DateOrder order;
    const char* rows;
  } cases[] = {
      // The views and the data module's own filters.
      {R"(DStatus = "Open" .AND. DCtype = "C")", M, "AF"},
      {R"(DStatus = "Completed" .AND. DCtype = "C")", M, "C"},
      {R"(DCtype = "C")", M, "ACEFG"},
      {R"(DStatus = "Open" .AND. DCtype = "F")", M, "B"},
      {R"(DStatus = "Completed" .AND. DCtype = "F")", M, "D"},
      {R"(DCtype = "F")", M, "BD"},
      {"Dcnumber = 1", M, "AB"},
      {"DStatus = 'Open'", M, "ABF"},
      {"Dctype = 'F'", M, "BD"},
      // The report selections, with no blank between a closing quote and "and".
      {R"(Dstatus = "Open" and DCtype = "C"and DDate >='01/01/2006'and DDate <='12/31/2006')", M, "AF"},
      {R"(Dstatus = "Completed" and DCtype = "C"and DDate >='01/01/2006'and DDate <='12/31/2006')", M, "C"},
      {R"(DCtype = "C"and DDate >='01/01/2006'and DDate <='12/31/2006')", M, "ACF"},
      {R"(DCtype = "F"and DDate >='01/01/2006'and DDate <='12/31/2006')", M, "B"},
      {R"(Dstatus = "Open" and DCtype = "F"and DDate >='01/01/2006'and DDate <='12/31/2006')", M, "B"},
      {R"(Dstatus = "Completed" and DCtype = "F"and DDate >='01/01/2006'and DDate <='12/31/2006')", M, ""},
      {"DFDate >='01/01/2006'and DFDate <='12/31/2006'", M, "BC"},
      {"DFDate >='02/03/2006'and DFDate <='02/03/2006'", M, "C"},  // one day, both bounds inclusive
      {"DFDate >='03/02/2006'and DFDate <='03/02/2006'", D, "C"},  // the same day, day first
      {"DDate >='31/12/2006'and DDate <='01/01/2007'", D, "CD"},
      {"DDate = '1/1/2006'", M, "A"},
      {"DDate = ''", M, "G"},  // an emptied date field is the empty date
      {"DDate >= '  /  /    '", M, "ABCDEFG"},
      // Text: letter case and trailing blanks do not count, order does.
      {"DStatus = 'OPEN  '", M, "ABF"},
      {"DName = 'smith'", M, "E"},
      {"DStatus <> 'Open'", M, "CDEG"},
      {"DStatus # 'Open' .and. DStatus != ''", M, "CDE"},
      {"DStatus < 'open'", M, "CDG"},
      {"DStatus >= 'P'", M, "E"},
      {"'Open' = DStatus", M, "ABF"},
      // Numbers and logicals.
      {"Dcnumber > 1 .AND. Dcnumber <= 4", M, "CDE"},
      {"Dseq = 20", M, "C"},
      {"Dcpointer = 0 and Dcnumber > -1", M, "ABCDEFG"},
      {"DFollowup", M, "A"},
      {"DFollowup = .T.", M, "A"},
      {".NOT. DFollowup .AND. Dcnumber < 3", M, "BC"},
      {"DFollowup = .f.", M, "BCDEFG"},
      // Precedence, parentheses and the keyword spellings.
      {"DCtype = 'F' .OR. DStatus = 'Pending' .AND. Dcnumber = 4", M, "BDE"},
      {"(DCtype = 'F' .OR. DStatus = 'Pending') .AND. Dcnumber = 4", M, "E"},
      {"NOT (DCtype = 'C') OR Dcnumber = 6", M, "BDG"},
      {"not not dctype = 'f'", M, "BD"},
      {".not.(DStatus='Open').and.(DCtype='C')", M, "CEG"},
      {"", M, "ABCDEFG"},
  };
  // For the precedence cases .AND. binds tighter than .OR.: "F .OR. Pending .AND. 4" takes B and D
  // by type plus E, while the parenthesized form keeps only E.
  for (const Case& c : cases) {
    Result<Filter> filter = Filter::compile(c.expression, kFields, c.order);
    // A failed compile stops this test, since the checks below dereference the filter.
    ASSERT_TRUE(filter.isOk()) << c.expression << ": " << filter.status().message();
    EXPECT_EQ(selected(*filter), c.rows) << c.expression;
    // The compiled filter keeps the exact source text, including odd spacing and quote style.
    EXPECT_EQ(filter->expression(), c.expression);
  }
}

// Every bad expression must fail with Code::Invalid, a message that starts with "filter: ", quotes
// the whole expression, and names a 1-based position.
TEST(FilterExpressions, BadExpressionsFailNamingWhereTheyFailed) {
  struct Case {
    const char* expression;
    // Positions count from 1: in "DStatus = 'Open' and and DCtype = 'C'" the second "and" starts
    // at character 22, and in "DStatus = ", ten characters long, the end is reported at 11.
    const char* message;  // a part of the message
  } cases[] = {
      {"DStatus = 'Open' and and DCtype = 'C'", "unexpected 'and' at 22"},
      {"DStatus = 'Open", "unterminated text at 11"},
      {"DStatus = ", "unexpected end of expression at 11"},
      {"DStatus 'Open'", "unexpected 'Open' at 9"},
      {"DStatus", "expected a comparison after 'DStatus' at 8"},
      {"Dnosuch = 1", "unknown field 'Dnosuch' at 1"},
      {"(DCtype = 'C'", "missing ')' at 14"},
      {"DCtype = 'C')", "unexpected ')' at 13"},
      {"DDate >= '13/01/2006'", "'13/01/2006' is not a date (MM/dd/ccyy) at 10"},
      {"DDate >= '12/31/2006'", nullptr},  // month first is fine, day first is not:
      {"DDate >= '01/01/06'", "is not a date"},
      {"DCtype = 5", "cannot compare 'DCtype' (text) with '5' (number) at 8"},
      {"Dcnumber = 'x'", "cannot compare"},
      {"DTime = '10:00'", "cannot compare"},
      {"Dcnumber = 99999999999", "out of range at 12"},
      {"DStatus = 'Open' .AMD. x", "unexpected '.' at 18"},
      {"DStatus @ 'Open'", "unexpected character '@' at 9"},
      {"DStatus = 'Open'; rm -rf", "unexpected character ';' at 17"},
  };
  for (const Case& c : cases) {
    Result<Filter> filter = Filter::compile(c.expression, kFields, DateOrder::MonthFirst);
    // A null message marks a date that is valid month first; the same text must then fail day
    // first with the day-first pattern named in the message.
    if (!c.message) {
      EXPECT_TRUE(filter.isOk()) << c.expression;
      Result<Filter> dayFirst = Filter::compile(c.expression, kFields, DateOrder::DayFirst);
      ASSERT_FALSE(dayFirst.isOk()) << c.expression;
      EXPECT_NE(dayFirst.status().message().find("(dd/MM/ccyy)"), std::string::npos);
      continue;
    }
    ASSERT_FALSE(filter.isOk()) << c.expression;
    EXPECT_EQ(filter.status().code(), Code::Invalid);
    const std::string& message = filter.status().message();
    // rfind at position 0 tests that the message begins with the prefix.
    EXPECT_EQ(message.rfind("filter: ", 0), 0u) << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << c.expression << " gave: " << message;
    EXPECT_NE(message.find(c.expression), std::string::npos) << message;
  }
}

// Twenty thousand chained .AND. terms must compile and select row A, while a hundred thousand open
// brackets or .NOT. prefixes must be refused with an error instead of compiling.
TEST(FilterExpressions, LongChainsWorkAndDeepNestingIsRefusedNotACrash) {
  std::string chain = "Dcnumber = 1";
  for (int i = 0; i < 20000; ++i) chain += " .AND. DCtype = 'C'";
  Result<Filter> longChain = Filter::compile(chain, kFields, DateOrder::MonthFirst);
  ASSERT_TRUE(longChain.isOk()) << longChain.status().message();
  EXPECT_EQ(selected(*longChain), "A");

  // Repeats the opening text depth times before one comparison, adding the matching closing
  // brackets only when the opening is a bracket.
  auto nested = [](int depth, const char* open) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += "DCtype = 'F'";
    if (std::string(open) == "(") text += std::string(depth, ')');
    return text;
  };
  Result<Filter> fine = Filter::compile(nested(100, "("), kFields, DateOrder::MonthFirst);
  ASSERT_TRUE(fine.isOk()) << fine.status().message();
  EXPECT_EQ(selected(*fine), "BD");
  // A hundred NOTs is an even count and cancels out, so the selection equals that of the bare
  // comparison.
  Result<Filter> notNot = Filter::compile(nested(100, "NOT "), kFields, DateOrder::MonthFirst);
  ASSERT_TRUE(notNot.isOk());
  EXPECT_EQ(selected(*notNot), "BD");
  for (const char* open : {"(", ".NOT. "}) {
    Result<Filter> deep = Filter::compile(nested(100000, open), kFields, DateOrder::MonthFirst);
    ASSERT_FALSE(deep.isOk());
    EXPECT_NE(deep.status().message().find("nested too deeply at "), std::string::npos);
  }
}

// Random mixes of valid and broken pieces must either compile and evaluate, or fail with " at "
// followed by a position from 1 to one past the text's length.
TEST(FilterExpressions, AnyTextEitherCompilesOrFailsWithAPositionInside) {
  const char* pieces[] = {"DStatus", "DDate", "DFollowup", "Dcnumber", "nosuch", " = ", "<>", "<=", ">",
                          "#",       "'Open'", "\"C\"",   "'12/31/2006'", "'x", "\"", "42", "-7",
                          ".AND.",   " and ", "OR",  ".NOT.", "not ", "(", ")", ".T.", ".F", ".", "@", " "};
  // A fixed seed makes every run try the same texts, so a failure can be repeated.
  std::mt19937 random(11);
  int compiled = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    // n starts at 0 to 8 and the loop runs down to 0 inclusive, so each text has 1 to 9 pieces.
    for (int n = static_cast<int>(random() % 9); n >= 0; --n) text += pieces[random() % std::size(pieces)];
    Result<Filter> filter = Filter::compile(text, kFields, DateOrder::MonthFirst);
    if (filter.isOk()) {
      ++compiled;
      // The match results are discarded; evaluation only has to complete on every row.
      for (const auto& [name, record] : rows()) filter->matches(record);
      continue;
    }
    const std::string& message = filter.status().message();
    const size_t at = message.find(" at ");
    ASSERT_NE(at, std::string::npos) << message;
    // stoi reads the leading digits after " at " and stops at whatever follows.
    const int pos = std::stoi(message.substr(at + 4));
    EXPECT_GE(pos, 1) << message;
    EXPECT_LE(pos, static_cast<int>(text.size()) + 1) << message;
  }
  EXPECT_GT(compiled, 100);  // the mix reaches the evaluator, not only the errors
}

// Only equalities joined by .AND. at the top level count, in the order written: an .OR., a .NOT.
// or <> gives none, while a bracketed .OR. group is skipped and the outer DCtype = 'C' still
// counts.
TEST(FilterExpressions, RequiredEqualitiesComeFromTheTopLevelAndChainOnly) {
  struct Case {
    const char* expression;
    // Pairs of field position in kFields and the value it must equal, with text trimmed of
    // trailing blanks and dates converted to day values.
    std::vector<std::pair<int, Value>> equalities;
  } cases[] = {
      {R"(DStatus = "Open" .AND. DCtype = "C")", {{6, Value("Open")}, {4, Value("C")}}},
      {R"(Dstatus = "Open" and DCtype = "C"and DDate >='01/01/2006')", {{6, Value("Open")}, {4, Value("C")}}},
      {"Dcnumber = 12", {{1, Value(int32_t{12})}}},
      {"'F' = Dctype", {{4, Value("F")}}},
      {"DDate = '02/03/2006' and DFollowup = .T.", {{7, day(2006, 2, 3)}, {5, Value(true)}}},
      {"DStatus = 'Open  '", {{6, Value("Open")}}},
      {"DStatus = 'Open' .OR. DCtype = 'C'", {}},
      {".NOT. DStatus = 'Open'", {}},
      {"DStatus <> 'Open' .AND. Dcnumber >= 3", {}},
      {"(DStatus = 'Open' .OR. Dcnumber = 1) .AND. DCtype = 'C'", {{4, Value("C")}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    Result<Filter> filter = Filter::compile(c.expression, kFields, DateOrder::MonthFirst);
    ASSERT_TRUE(filter.isOk()) << c.expression;
    const auto& got = filter->requiredEqualities();
    ASSERT_EQ(got.size(), c.equalities.size()) << c.expression;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].field, c.equalities[i].first) << c.expression;
      EXPECT_EQ(got[i].value, c.equalities[i].second) << c.expression;
    }
  }
}

// A compiled filter refers to fields by their position, so a copy and a moved-to filter select the
// same rows as the original.
TEST(FilterExpressions, FieldsAreBoundByPositionSoCopiesAndMovesKeepWorking) {
  Result<Filter> compiled = Filter::compile("dstatus = 'open'", kFields, DateOrder::MonthFirst);
  ASSERT_TRUE(compiled.isOk());
  Filter copy = *compiled;
  Filter moved = std::move(*compiled);
  EXPECT_EQ(selected(copy), "ABF");
  EXPECT_EQ(selected(moved), "ABF");
  // A row that is shorter than the field list (fields missing) reads them as empty.
  EXPECT_FALSE(copy.matches(Record{}));
  Result<Filter> empty = Filter::compile("DStatus = ''", kFields, DateOrder::MonthFirst);
  // The empty-text comparison is the one that an empty record satisfies.
  EXPECT_TRUE(empty->matches(Record{}));
}

}  // namespace
