// Filter expressions: a lexer and a recursive-descent parser that turn the text into a
// tree bound to the table's fields once, and an evaluator that walks the tree per row.
//
//   expression := or
//   or         := and { (".OR." | "OR") and }
//   and        := not { (".AND." | "AND") not }
//   not        := (".NOT." | "NOT") not | primary
//   primary    := "(" expression ")" | operand [ operator operand ]
//   operand    := field | 'text' | "text" | [-]digits | .T. | .F.
//   operator   := = | <> | # | != | < | <= | > | >=
//
// A primary without an operator must be a logical field or .T./.F. Keywords and field
// names are matched without regard to case; a keyword needs no blank before or after a
// quoted text (`"C"and DDate`). Text compares without regard to letter case and to
// trailing blanks; a quoted text compared with a date field is read as a date in the
// given order, month first or day first. Nothing in an expression is ever executed.
#include <cctype>
#include <charconv>
#include <limits>

#include "table.h"
#include "text.h"

namespace velmor::table {

namespace {

enum class Op { Eq, Ne, Lt, Le, Gt, Ge };

enum class TokenKind { End, Name, Text, Number, True, False, And, Or, Not, Open, Close, Compare };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;  // as written (a quoted text without its quotes)
  size_t pos = 0;    // 0-based offset into the expression
  Op op = Op::Eq;
  int64_t number = 0;
};

// What a comparison compares: both sides must be of one class.
enum class Kind { Text, Number, Logical, Date, Time };

const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::Text: return "text";
    case Kind::Number: return "number";
    case Kind::Logical: return "logical";
    case Kind::Date: return "date";
    case Kind::Time: return "time";
  }
  return "value";
}

Kind kindOfField(FieldType type) {
  switch (type) {
    case FieldType::Character:
    case FieldType::Memo: return Kind::Text;
    case FieldType::Integer:
    case FieldType::AutoInc: return Kind::Number;
    case FieldType::Logical: return Kind::Logical;
    case FieldType::Date: return Kind::Date;
    case FieldType::Time: return Kind::Time;
  }
  return Kind::Text;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string_view withoutTrailingBlanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Text order of filters: letter case (of any script, folded as keys fold it) and
// trailing blanks do not count.
int compareText(std::string_view a, std::string_view b) {
  return compareFolded(a, b, std::string_view::npos, false);
}

// Reads "MM/dd/ccyy" or "dd/MM/ccyy". A blank text (or one of separators and blanks
// only, as an emptied date field shows) is the empty date, day 0.
std::optional<Date> parseDateText(std::string_view text, DateOrder order) {
  bool blank = true;
  for (char c : text)
    if (c != ' ' && c != '/') blank = false;
  if (blank) return Date{};
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  text = withoutTrailingBlanks(text);
  int parts[3] = {0, 0, 0};
  size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    size_t end = i < 2 ? text.find('/', start) : text.size();
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view part = text.substr(start, end - start);
    const size_t maxDigits = i < 2 ? 2 : 4;
    if (part.empty() || part.size() > maxDigits || (i == 2 && part.size() != 4)) return std::nullopt;
    auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), parts[i]);
    if (ec != std::errc() || ptr != part.data() + part.size()) return std::nullopt;
    start = end + 1;
  }
  const int month = order == DateOrder::MonthFirst ? parts[0] : parts[1];
  const int day = order == DateOrder::MonthFirst ? parts[1] : parts[0];
  Date date = dateFromYmd(parts[2], month, day);
  if (date.day == 0) return std::nullopt;
  return date;
}

std::string describe(const Token& t) {
  return t.kind == TokenKind::End ? "end of expression" : "'" + t.text + "'";
}

}  // namespace

// One operand of a comparison: a field of the row, or a value fixed when parsing.
struct Operand {
  int field = -1;  // -1: a literal
  Kind kind = Kind::Text;
  std::string text;
  int64_t number = 0;  // numbers, logicals (0/1), dates (day) and times (msecs)
};

struct Filter::Node {
  enum class Type { All, And, Or, Not, Compare, Truth };
  Type type = Type::All;
  // And/Or: every operand of one chain (so a long chain is no deep tree); Not: one.
  std::vector<std::shared_ptr<const Node>> children;
  Operand a, b;  // Compare: a op b; Truth: a
  Op op = Op::Eq;
};

namespace {

using Node = Filter::Node;
using NodePtr = std::shared_ptr<const Node>;

// Thrown inside the parser only; compile() turns it into a Status.
struct ParseError {
  std::string what;
  size_t pos;
};

class Lexer {
 public:
  explicit Lexer(std::string_view s) : s_(s) {}

  std::vector<Token> run() {
    std::vector<Token> out;
    for (;;) {
      while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
      if (i_ >= s_.size()) break;
      out.push_back(next());
    }
    Token end;
    end.pos = s_.size();
    out.push_back(end);
    return out;
  }

 private:
  Token next() {
    Token t;
    t.pos = i_;
    const char c = s_[i_];
    if (c == '\'' || c == '"') return quoted(t, c);
    // The language has no arithmetic, so a minus sign before digits is always a sign.
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '-' && i_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_ + 1]))))
      return number(t);
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') return name(t);
    if (c == '.') return dotted(t);
    if (c == '(' || c == ')') {
      t.kind = c == '(' ? TokenKind::Open : TokenKind::Close;
      t.text = std::string(1, c);
      ++i_;
      return t;
    }
    return comparison(t);
  }

  Token quoted(Token& t, char quote) {
    size_t close = s_.find(quote, i_ + 1);
    if (close == std::string_view::npos) throw ParseError{"unterminated text", t.pos};
    t.kind = TokenKind::Text;
    t.text = std::string(s_.substr(i_ + 1, close - i_ - 1));
    i_ = close + 1;
    return t;
  }

  Token number(Token& t) {
    size_t end = s_[i_] == '-' ? i_ + 1 : i_;
    while (end < s_.size() && std::isdigit(static_cast<unsigned char>(s_[end]))) ++end;
    t.kind = TokenKind::Number;
    t.text = std::string(s_.substr(i_, end - i_));
    auto [ptr, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), t.number);
    if (ec != std::errc() || ptr != t.text.data() + t.text.size() ||
        t.number > std::numeric_limits<int32_t>::max() || t.number < std::numeric_limits<int32_t>::min())
      throw ParseError{"number " + t.text + " is out of range", t.pos};
    i_ = end;
    return t;
  }

  Token name(Token& t) {
    size_t end = i_;
    while (end < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[end])) || s_[end] == '_')) ++end;
    t.text = std::string(s_.substr(i_, end - i_));
    i_ = end;
    if (equalsIgnoringCase(t.text, "and")) t.kind = TokenKind::And;
    else if (equalsIgnoringCase(t.text, "or")) t.kind = TokenKind::Or;
    else if (equalsIgnoringCase(t.text, "not")) t.kind = TokenKind::Not;
    else t.kind = TokenKind::Name;
    return t;
  }

  // .AND. .OR. .NOT. .T. .F.
  Token dotted(Token& t) {
    size_t close = s_.find('.', i_ + 1);
    std::string_view word;
    if (close != std::string_view::npos) word = s_.substr(i_ + 1, close - i_ - 1);
    struct Word { const char* text; TokenKind kind; };
    static const Word words[] = {{"AND", TokenKind::And}, {"OR", TokenKind::Or}, {"NOT", TokenKind::Not},
                                 {"T", TokenKind::True}, {"F", TokenKind::False}};
    for (const Word& w : words) {
      if (equalsIgnoringCase(word, w.text)) {
        t.kind = w.kind;
        t.text = std::string(s_.substr(i_, close - i_ + 1));
        i_ = close + 1;
        return t;
      }
    }
    throw ParseError{"unexpected '.'", t.pos};
  }

  Token comparison(Token& t) {
    struct Sym { const char* text; Op op; };
    // Two-character operators first, so that "<=" is not read as "<".
    static const Sym syms[] = {{"<>", Op::Ne}, {"!=", Op::Ne}, {"<=", Op::Le}, {">=", Op::Ge},
                               {"=", Op::Eq},  {"#", Op::Ne},  {"<", Op::Lt},  {">", Op::Gt}};
    for (const Sym& sym : syms) {
      std::string_view text(sym.text);
      if (s_.substr(i_, text.size()) == text) {
        t.kind = TokenKind::Compare;
        t.op = sym.op;
        t.text = std::string(text);
        i_ += text.size();
        return t;
      }
    }
    throw ParseError{"unexpected character '" + std::string(1, s_[i_]) + "'", t.pos};
  }

  std::string_view s_;
  size_t i_ = 0;
};

class Parser {
 public:
  Parser(std::vector<Token> tokens, const std::vector<FieldDef>& fields, DateOrder order)
      : t_(std::move(tokens)), fields_(fields), order_(order) {}

  NodePtr run() {
    NodePtr root = parseOr();
    if (peek().kind != TokenKind::End) unexpected(peek());
    return root;
  }

 private:
  const Token& peek() const { return t_[i_]; }
  const Token& take() { return t_[i_ < t_.size() - 1 ? i_++ : i_]; }
  [[noreturn]] void unexpected(const Token& t) { throw ParseError{"unexpected " + describe(t), t.pos}; }

  // One chain of operands joined by `keyword`, each parsed by `operand`.
  template <typename Parse>
  NodePtr chain(Node::Type type, TokenKind keyword, Parse operand) {
    NodePtr first = (this->*operand)();
    if (peek().kind != keyword) return first;
    auto node = std::make_shared<Node>();
    node->type = type;
    node->children.push_back(std::move(first));
    while (peek().kind == keyword) {
      take();
      node->children.push_back((this->*operand)());
    }
    return node;
  }

  NodePtr parseOr() { return chain(Node::Type::Or, TokenKind::Or, &Parser::parseAnd); }
  NodePtr parseAnd() { return chain(Node::Type::And, TokenKind::And, &Parser::parseNot); }

  // Parentheses and .NOT. nest the parser; a bound keeps the stack small.
  void enter(const Token& t) {
    if (++depth_ > kMaxNesting) throw ParseError{"expression nested too deeply", t.pos};
  }

  NodePtr parseNot() {
    if (peek().kind == TokenKind::Not) {
      enter(take());
      auto node = std::make_shared<Node>();
      node->type = Node::Type::Not;
      node->children.push_back(parseNot());
      --depth_;
      return node;
    }
    return parsePrimary();
  }

  NodePtr parsePrimary() {
    if (peek().kind == TokenKind::Open) {
      enter(take());
      NodePtr inner = parseOr();
      --depth_;
      if (peek().kind != TokenKind::Close) {
        if (peek().kind == TokenKind::End) throw ParseError{"missing ')'", peek().pos};
        unexpected(peek());
      }
      take();
      return inner;
    }
    const Token& first = peek();
    Operand a = parseOperand();
    auto node = std::make_shared<Node>();
    if (peek().kind != TokenKind::Compare) {
      if (a.kind != Kind::Logical) {
        if (peek().kind == TokenKind::End)
          throw ParseError{"expected a comparison after " + describe(first), peek().pos};
        unexpected(peek());
      }
      node->type = Node::Type::Truth;
      node->a = std::move(a);
      return node;
    }
    const Token& opToken = take();
    const Token& second = peek();
    Operand b = parseOperand();
    bindDates(a, b, first, second);
    if (a.kind != b.kind)
      throw ParseError{"cannot compare " + describe(first) + " (" + kindName(a.kind) + ") with " +
                           describe(second) + " (" + kindName(b.kind) + ")",
                       opToken.pos};
    node->type = Node::Type::Compare;
    node->op = opToken.op;
    node->a = std::move(a);
    node->b = std::move(b);
    return node;
  }

  Operand parseOperand() {
    const Token& t = take();
    Operand o;
    switch (t.kind) {
      case TokenKind::Name: {
        o.field = fieldIndex(t.text);
        if (o.field < 0) throw ParseError{"unknown field '" + t.text + "'", t.pos};
        o.kind = kindOfField(fields_[o.field].type);
        return o;
      }
      case TokenKind::Text:
        o.kind = Kind::Text;
        o.text = t.text;
        return o;
      case TokenKind::Number:
        o.kind = Kind::Number;
        o.number = t.number;
        return o;
      case TokenKind::True:
      case TokenKind::False:
        o.kind = Kind::Logical;
        o.number = t.kind == TokenKind::True;
        return o;
      default:
        break;
    }
    unexpected(t);
  }

  // A quoted text compared with a date field is a date in the connection's order.
  void bindDates(Operand& a, Operand& b, const Token& ta, const Token& tb) {
    auto bind = [&](Operand& literal, const Operand& other, const Token& t) {
      if (literal.field >= 0 || literal.kind != Kind::Text || other.kind != Kind::Date) return;
      std::optional<Date> date = parseDateText(literal.text, order_);
      if (!date)
        throw ParseError{describe(t) + " is not a date (" +
                             (order_ == DateOrder::MonthFirst ? "MM/dd/ccyy" : "dd/MM/ccyy") + ")",
                         t.pos};
      literal.kind = Kind::Date;
      literal.number = date->day;
    };
    bind(a, b, ta);
    bind(b, a, tb);
  }

  int fieldIndex(std::string_view name) const {
    for (size_t i = 0; i < fields_.size(); ++i)
      if (equalsIgnoringCase(fields_[i].name, name)) return static_cast<int>(i);
    return -1;
  }

  static constexpr int kMaxNesting = 100;

  std::vector<Token> t_;
  size_t i_ = 0;
  int depth_ = 0;
  const std::vector<FieldDef>& fields_;
  DateOrder order_;
};

const Value* valueAt(const Record& record, int field) {
  return field >= 0 && static_cast<size_t>(field) < record.size() ? &record[field] : nullptr;
}

std::string_view textOf(const Operand& o, const Record& record) {
  if (o.field < 0) return o.text;
  const Value* v = valueAt(record, o.field);
  if (!v) return {};
  if (auto* s = std::get_if<std::string>(&v->storage())) return *s;
  return {};
}

int64_t numberOf(const Operand& o, const Record& record) {
  if (o.field < 0) return o.number;
  const Value* v = valueAt(record, o.field);
  if (!v) return 0;
  switch (o.kind) {
    case Kind::Number: return v->integer();
    case Kind::Logical: return v->logical();
    case Kind::Date: return v->date().day;
    case Kind::Time: return v->time().msecs;
    case Kind::Text: break;
  }
  return 0;
}

bool holds(Op op, int order) {
  switch (op) {
    case Op::Eq: return order == 0;
    case Op::Ne: return order != 0;
    case Op::Lt: return order < 0;
    case Op::Le: return order <= 0;
    case Op::Gt: return order > 0;
    case Op::Ge: return order >= 0;
  }
  return false;
}

bool evaluate(const Node& node, const Record& record) {
  switch (node.type) {
    case Node::Type::All: return true;
    case Node::Type::And:
      for (const auto& child : node.children)
        if (!evaluate(*child, record)) return false;
      return true;
    case Node::Type::Or:
      for (const auto& child : node.children)
        if (evaluate(*child, record)) return true;
      return false;
    case Node::Type::Not: return !evaluate(*node.children[0], record);
    case Node::Type::Truth: return numberOf(node.a, record) != 0;
    case Node::Type::Compare: {
      int order;
      if (node.a.kind == Kind::Text) {
        order = compareText(textOf(node.a, record), textOf(node.b, record));
      } else {
        int64_t x = numberOf(node.a, record), y = numberOf(node.b, record);
        order = x < y ? -1 : (x > y ? 1 : 0);
      }
      return holds(node.op, order);
    }
  }
  return false;
}

// The equalities of the top-level .AND. chain that tie a field to a fixed value.
// True when the tree compares or tests a memo field: only then must rows be read with
// their memo texts to be matched.
bool namesMemoField(const Node& node, const std::vector<FieldDef>& fields) {
  for (const auto& child : node.children)
    if (namesMemoField(*child, fields)) return true;
  for (const Operand* o : {&node.a, &node.b})
    if (o->field >= 0 && fields[o->field].type == FieldType::Memo) return true;
  return false;
}

void collectFields(const Node& node, std::vector<int>& out) {
  for (const auto& child : node.children) collectFields(*child, out);
  for (const Operand* o : {&node.a, &node.b})
    if (o->field >= 0) out.push_back(o->field);
}

void collectEqualities(const Node& node, std::vector<Filter::Equality>& out) {
  if (node.type == Node::Type::And) {
    for (const auto& child : node.children) collectEqualities(*child, out);
    return;
  }
  if (node.type != Node::Type::Compare || node.op != Op::Eq) return;
  const bool fieldFirst = node.a.field >= 0 && node.b.field < 0;
  const bool fieldSecond = node.b.field >= 0 && node.a.field < 0;
  if (!fieldFirst && !fieldSecond) return;
  const Operand& field = fieldFirst ? node.a : node.b;
  const Operand& literal = fieldFirst ? node.b : node.a;
  Value value;
  switch (literal.kind) {
    case Kind::Text: value = Value(std::string(withoutTrailingBlanks(literal.text))); break;
    case Kind::Number: value = Value(static_cast<int32_t>(literal.number)); break;
    case Kind::Logical: value = Value(literal.number != 0); break;
    case Kind::Date: value = Value(Date{static_cast<int32_t>(literal.number)}); break;
    case Kind::Time: value = Value(Time{static_cast<int32_t>(literal.number)}); break;
  }
  out.push_back({field.field, std::move(value)});
}

}  // namespace

Filter::Filter() = default;
Filter::~Filter() = default;
Filter::Filter(Filter&&) noexcept = default;
Filter& Filter::operator=(Filter&&) noexcept = default;
Filter::Filter(const Filter&) = default;
Filter& Filter::operator=(const Filter&) = default;

Result<Filter> Filter::compile(std::string_view expression, const std::vector<FieldDef>& fields,
                               DateOrder order) {
  Filter filter;
  filter.expression_ = std::string(expression);
  try {
    std::vector<Token> tokens = Lexer(expression).run();
    if (tokens.size() == 1) return filter;  // a blank expression selects every row
    filter.root_ = Parser(std::move(tokens), fields, order).run();
  } catch (const ParseError& e) {
    return Status(Code::Invalid, "filter: " + e.what + " at " + std::to_string(e.pos + 1) + " in \"" +
                                     std::string(expression) + "\"");
  }
  collectEqualities(*filter.root_, filter.equalities_);
  filter.readsMemos_ = namesMemoField(*filter.root_, fields);
  collectFields(*filter.root_, filter.fieldsNamed_);
  return filter;
}

void Filter::markFields(std::vector<bool>& fields) const {
  for (int f : fieldsNamed_) {
    if (static_cast<size_t>(f) >= fields.size()) fields.resize(f + 1, false);
    fields[f] = true;
  }
}

bool Filter::matches(const Record& record) const { return !root_ || evaluate(*root_, record); }

const std::string& Filter::expression() const { return expression_; }

const std::vector<Filter::Equality>& Filter::requiredEqualities() const { return equalities_; }

bool Filter::readsMemos() const { return readsMemos_; }

}  // namespace velmor::table
