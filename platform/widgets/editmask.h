#pragma once
// The edit-mask notation of the masked entry fields, and its translation to what the
// Qt line edit understands.
//
// A mask text has up to three parts separated by ";": the mask, then "0" when the
// mask's literal characters are NOT stored with the value (anything else, or nothing,
// stores them), then the character shown for an empty position ("_" when not given).
// An empty mask means free text.
//
// Mask characters (the letters mean the opposite of Qt's for digits, hence the table):
//   0 digit, required        9 digit, optional        # digit, "+" or "-", optional
//   L letter, required       l letter, optional
//   A letter or digit, req.  a letter or digit, opt.
//   C any character, req.    c any character, optional
//   >  upper case from here  <  lower case from here  <>  no case conversion
//   \  the next character is a literal     _  a literal blank
//   !  leading-blank directive: accepted, takes no position, changes nothing here
// Every other character (also ":" and "/", the program's separators) is a literal.
#include <QChar>
#include <QString>
#include <vector>

namespace velmor {

class EditMask {
 public:
  enum class Accept { Digit, DigitOrSign, Letter, LetterOrDigit, Any };
  enum class Casing { Keep, Upper, Lower };

  // One character position of the editor's text.
  struct Position {
    bool literal = false;
    QChar ch;  // the literal character (literal positions only)
    Accept accept = Accept::Any;
    bool required = false;
    Casing casing = Casing::Keep;
  };

  EditMask() = default;  // free text
  static EditMask parse(const QString& notation);

  const QString& notation() const { return notation_; }
  bool isFreeText() const { return positions_.empty(); }
  bool storesLiterals() const { return storesLiterals_; }
  QChar blank() const { return blank_; }
  const std::vector<Position>& positions() const { return positions_; }

  // The same mask in QLineEdit::inputMask notation; empty for free text.
  QString qtInputMask() const;

  // Whether `c` may stand at input position `p` (literal positions take nothing).
  static bool fits(QChar c, const Position& p);

  // The editor text for a stored field value: every position filled from the value
  // (literals of the mask are skipped in the value when present), empty positions
  // shown as the blank character. Characters that fit no position are dropped.
  QString shownText(const QString& stored) const;
  // The field value for an editor text (as shownText gives it): input positions with
  // their character or a blank, literals only when the mask stores them, trailing
  // blanks dropped. A text with no input position filled stores as empty.
  QString storedValue(const QString& shown) const;

  // True when `shown` may be handed to the field: every required position is filled,
  // or nothing was typed at all, or `ignoreBlanks` lets unfilled positions pass.
  bool isAcceptable(const QString& shown, bool ignoreBlanks) const;
  // Whether input position `index` of `shown` holds a character.
  bool isFilled(const QString& shown, int index) const;

  // The mask without the positions past those whose stored value fits `width`
  // characters (0: all of them); the notation stays as given.
  EditMask cutTo(int width) const;

 private:
  QString notation_;
  std::vector<Position> positions_;
  bool storesLiterals_ = true;
  QChar blank_ = QLatin1Char('_');
};

}  // namespace velmor
