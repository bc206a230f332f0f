/*
 * Parses the mask notation into a vector of Positions, each a literal character or an input
 * position with its accepted kind, required flag and casing, plus the storesLiterals flag and the
 * blank character from the option parts. The other methods walk that vector: qtInputMask
 * re-encodes it for QLineEdit, shownText lays a stored value over it, storedValue and isAcceptable
 * read an editor text back through isFilled and fits, and cutTo trims it to a field width. An
 * empty vector means free text, and the conversions then pass the text through unchanged.
 */
#include "editmask.h"

#include <QStringList>

namespace velmor {

namespace {

// The end of the mask part: the first ";" that no "\" escapes.
int maskPartEnd(const QString& notation) {
  // A backslash skips the character after it, so an escaped ";" stays in the mask: in "00\;00;0;*"
  // the mask part ends at index 6.
  for (int i = 0; i < notation.size(); ++i) {
    if (notation[i] == QLatin1Char('\\')) {
      ++i;
    } else if (notation[i] == QLatin1Char(';')) {
      return i;
    }
  }
  // Without a separator the whole notation is the mask.
  return int(notation.size());
}

EditMask::Position inputPosition(EditMask::Accept accept, bool required,
                                 EditMask::Casing casing) {
  EditMask::Position p;
  p.accept = accept;
  p.required = required;
  p.casing = casing;
  return p;
}

EditMask::Position literalPosition(QChar c) {
  EditMask::Position p;
  p.literal = true;
  p.ch = c;
  return p;
}

// Characters that mean something in Qt's input masks and so need "\" as literals.
bool isQtMaskCharacter(QChar c) {
  static const QString special = QStringLiteral("AaNnXx90Dd#HhBb<>!{}[]\\");
  return special.contains(c);
}

QChar qtLetterFor(const EditMask::Position& p) {
  switch (p.accept) {
    // Qt's letters differ here: '9' is Qt's required digit and '0' its optional one.
    case EditMask::Accept::Digit: return p.required ? QLatin1Char('9') : QLatin1Char('0');
    case EditMask::Accept::DigitOrSign: return QLatin1Char('#');
    case EditMask::Accept::Letter: return p.required ? QLatin1Char('A') : QLatin1Char('a');
    case EditMask::Accept::LetterOrDigit: return p.required ? QLatin1Char('N') : QLatin1Char('n');
    case EditMask::Accept::Any: return p.required ? QLatin1Char('X') : QLatin1Char('x');
  }
  // Reached only for a value outside the enum.
  return QLatin1Char('x');
}

QChar cased(QChar c, EditMask::Casing casing) {
  if (casing == EditMask::Casing::Upper) return c.toUpper();
  if (casing == EditMask::Casing::Lower) return c.toLower();
  return c;
}

}  // namespace

EditMask EditMask::parse(const QString& notation) {
  EditMask m;
  m.notation_ = notation;
  const int end = maskPartEnd(notation);
  const QStringList options = notation.mid(end + 1).split(QLatin1Char(';'));
  if (end < notation.size()) {
    // Only an option beginning with '0' turns literal storing off: "(000);0;_" stores none, while
    // "(000)" or "(000);;*" store them.
    m.storesLiterals_ = !options.value(0).startsWith(QLatin1Char('0'));
    // Only the first character of the third part is used; an empty part keeps '_'.
    if (options.size() > 1 && !options[1].isEmpty()) m.blank_ = options[1][0];
  }

  Casing casing = Casing::Keep;
  // The casing carries forward to every later input position until the next directive; literal
  // positions take no casing.
  for (int i = 0; i < end; ++i) {
    const QChar c = notation[i];
    switch (c.unicode()) {
      case '\\':
        // A backslash at the very end of the mask part adds no position.
        if (i + 1 < end) m.positions_.push_back(literalPosition(notation[++i]));
        break;
      case '!': break;
      case '>': casing = Casing::Upper; break;
      case '<':
        // "<>" is read as one directive that turns conversion off again.
        if (i + 1 < end && notation[i + 1] == QLatin1Char('>')) {
          casing = Casing::Keep;
          ++i;
        } else {
          casing = Casing::Lower;
        }
        break;
      case '_': m.positions_.push_back(literalPosition(QLatin1Char(' '))); break;
      case '0': m.positions_.push_back(inputPosition(Accept::Digit, true, casing)); break;
      case '9': m.positions_.push_back(inputPosition(Accept::Digit, false, casing)); break;
      case '#': m.positions_.push_back(inputPosition(Accept::DigitOrSign, false, casing)); break;
      case 'L': m.positions_.push_back(inputPosition(Accept::Letter, true, casing)); break;
      case 'l': m.positions_.push_back(inputPosition(Accept::Letter, false, casing)); break;
      case 'A': m.positions_.push_back(inputPosition(Accept::LetterOrDigit, true, casing)); break;
      case 'a': m.positions_.push_back(inputPosition(Accept::LetterOrDigit, false, casing)); break;
      case 'C': m.positions_.push_back(inputPosition(Accept::Any, true, casing)); break;
      case 'c': m.positions_.push_back(inputPosition(Accept::Any, false, casing)); break;
      default: m.positions_.push_back(literalPosition(c)); break;
    }
  }
  return m;
}

EditMask EditMask::cutTo(int width) const {
  EditMask cut = *this;
  // A width of zero or less keeps every position.
  if (width <= 0) return cut;
  int stored = 0;
  size_t kept = 0;
  for (; kept < positions_.size(); ++kept) {
    // Input positions always count towards the stored width; literals count only when the mask
    // stores them.
    const bool isStored = !positions_[kept].literal || storesLiterals_;
    // The cut falls before the first counted position past the width. With "(000)-0000" storing
    // literals and width 3 this keeps "(00"; storing none, the uncounted ")" and "-" stay and
    // "(000)-" is kept.
    if (isStored && stored == width) break;
    if (isStored) ++stored;
  }
  cut.positions_.resize(kept);
  return cut;
}

QString EditMask::qtInputMask() const {
  if (isFreeText()) return {};
  QString out;
  Casing casing = Casing::Keep;
  for (const Position& p : positions_) {
    if (p.literal) {
      // Qt cannot show a literal ";" (it always ends the mask there): a blank instead.
      const QChar c = p.ch == QLatin1Char(';') ? QLatin1Char(' ') : p.ch;
      if (isQtMaskCharacter(c)) out += QLatin1Char('\\');
      out += c;
      continue;
    }
    // A case directive is written only where the casing changes; Keep becomes '!', which turns
    // Qt's conversion off.
    if (p.casing != casing) {
      casing = p.casing;
      out += casing == Casing::Upper ? QLatin1Char('>')
             : casing == Casing::Lower ? QLatin1Char('<')
                                       : QLatin1Char('!');
    }
    out += qtLetterFor(p);
  }
  // The part after ";" gives Qt the blank character: a mask "(000)" becomes "(999);_".
  return out + QLatin1Char(';') + blank_;
}

bool EditMask::fits(QChar c, const Position& p) {
  if (p.literal) return false;
  switch (p.accept) {
    case Accept::Digit: return c.isDigit();
    case Accept::DigitOrSign:
      return c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-');
    case Accept::Letter: return c.isLetter();
    case Accept::LetterOrDigit: return c.isLetterOrNumber();
    // Whitespace never fits, so a blank space never counts as typed.
    case Accept::Any: return !c.isSpace();
  }
  return false;
}

QString EditMask::shownText(const QString& stored) const {
  if (isFreeText()) return stored;
  QString out;
  int next = 0;  // the next unread character of `stored`
  for (const Position& p : positions_) {
    if (p.literal) {
      out += p.ch;
      // A stored literal is consumed only when it stands exactly at the read point; in a value
      // stored without literals the character there is left for the next input position.
      if (storesLiterals_ && next < stored.size() && stored[next] == p.ch) ++next;
      continue;
    }
    // Skip what cannot stand here (a literal of another mask, say); a blank stays blank.
    while (next < stored.size() && !stored[next].isSpace() && !fits(stored[next], p)) ++next;
    if (next < stored.size() && fits(stored[next], p)) {
      out += cased(stored[next], p.casing);
    } else {
      out += blank_;
    }
    // The read point also moves past a space, so a stored space takes its own position and shows
    // as a blank.
    if (next < stored.size()) ++next;
  }
  return out;
}

bool EditMask::isFilled(const QString& shown, int index) const {
  // Positions and characters of `shown` are paired by index, as shownText lays them out.
  if (index < 0 || index >= int(positions_.size()) || index >= shown.size()) return false;
  const Position& p = positions_[size_t(index)];
  // The blank character itself never counts as typed, even where it would fit.
  return !p.literal && shown[index] != blank_ && fits(shown[index], p);
}

QString EditMask::storedValue(const QString& shown) const {
  if (isFreeText()) return shown;
  int lastFilled = -1;
  for (int i = 0; i < int(positions_.size()); ++i) {
    if (isFilled(shown, i)) lastFilled = i;
  }
  if (lastFilled < 0) return {};
  // The value ends at its last typed character, followed by the mask's closing
  // literals when no input position comes after them ("(613" keeps its ")" in "(000)").
  int end = lastFilled + 1;
  while (end < int(positions_.size()) && positions_[size_t(end)].literal) ++end;
  // Literals after the last typed character are kept only when they run to the end of the mask:
  // "(000)-0000" with "(613)-____" stores "(613" when literals are stored.
  if (end < int(positions_.size())) end = lastFilled + 1;
  QString out;
  for (int i = 0; i < end; ++i) {
    const Position& p = positions_[size_t(i)];
    if (p.literal) {
      if (storesLiterals_) out += p.ch;
    } else {
      // An untyped position inside the value is stored as a space, so later characters keep their
      // places: mask "000" with "1_3" gives "1 3".
      out += isFilled(shown, i) ? shown[i] : QLatin1Char(' ');
    }
  }
  return out;
}

bool EditMask::isAcceptable(const QString& shown, bool ignoreBlanks) const {
  // With ignoreBlanks even a partly filled text passes.
  if (isFreeText() || ignoreBlanks) return true;
  bool anyFilled = false;
  bool requiredMissing = false;
  for (int i = 0; i < int(positions_.size()); ++i) {
    const Position& p = positions_[size_t(i)];
    if (p.literal) continue;
    if (isFilled(shown, i)) {
      anyFilled = true;
    } else if (p.required) {
      requiredMissing = true;
    }
  }
  // Mask "000": "12_" is refused, as a character was typed and a required position is empty; "___"
  // passes, as nothing was typed.
  return !anyFilled || !requiredMissing;
}

}  // namespace velmor
