// The edit-mask notation: its translation for the Qt line edit, and what a masked
// editor shows, stores and refuses.
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>

#include "widgets/editmask.h"
#include "widgets/maskedit.h"

namespace velmor {
namespace {

struct NotationCase {
  const char* notation;
  const char* qtMask;
  bool storesLiterals;
  char blank;
};

std::ostream& operator<<(std::ostream& os, const NotationCase& c) {
  return os << '"' << c.notation << '"';
}

class EditMaskNotation : public testing::TestWithParam<NotationCase> {};

TEST_P(EditMaskNotation, TranslatesToQtInputMask) {
  const NotationCase& c = GetParam();
  const EditMask m = EditMask::parse(QString::fromUtf8(c.notation));
  EXPECT_EQ(m.qtInputMask().toStdString(), c.qtMask);
  EXPECT_EQ(m.storesLiterals(), c.storesLiterals);
  EXPECT_EQ(m.blank(), QLatin1Char(c.blank));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditMaskNotation,
    testing::Values(
        // Optional digits "9" become Qt's "0", required "0" become Qt's "9".
        NotationCase{"999\\-999\\-9999;1;_", "000-000-0000;_", true, '_'},
        NotationCase{"000\\-000\\-0000;1;_", "999-999-9999;_", true, '_'},
        NotationCase{"(000)000-0000;1;_", "(999)999-9999;_", true, '_'},
        NotationCase{"00000;0;_", "99999;_", false, '_'},
        NotationCase{"", "", true, '_'},
        // No options: literals stored, "_" as blank; an empty third part keeps "_".
        NotationCase{"0000", "9999;_", true, '_'},
        NotationCase{"9;1;", "0;_", true, '_'},
        NotationCase{"!99;0;#", "00;#", false, '#'},
        // Letters, alphanumerics, any character, sign, case marks.
        NotationCase{">LL<ll;1;*", ">AA<aa;*", true, '*'},
        NotationCase{"AaCc#;1; ", "NnXx#; ", true, ' '},
        NotationCase{">L<>L", ">A!A;_", true, '_'},
        // Escapes, the literal blank "_" and Qt's own mask letters as literals.
        NotationCase{"\\A\\9_:/\\;;0;_", "\\A\\9 :/ ;_", false, '_'},
        NotationCase{"0xN-0", "9\\x\\N-9;_", true, '_'}));

struct TypingCase {
  const char* notation;
  bool ignoreBlanks;
  const char* typed;
  const char* shown;
  const char* stored;
  bool acceptable;
};

std::ostream& operator<<(std::ostream& os, const TypingCase& c) {
  return os << '"' << c.notation << "\" typing \"" << c.typed << '"';
}

class MaskEditTyping : public testing::TestWithParam<TypingCase> {};

TEST_P(MaskEditTyping, ShowsStoresAndRefuses) {
  const TypingCase& c = GetParam();
  MaskEdit edit;
  edit.setEditMask(QString::fromUtf8(c.notation));
  edit.setIgnoreBlanks(c.ignoreBlanks);
  edit.show();
  edit.setCursorPosition(0);
  QTest::keyClicks(&edit, QString::fromUtf8(c.typed));
  EXPECT_EQ(edit.shownText().toStdString(), c.shown);
  EXPECT_EQ(edit.value().toStdString(), c.stored);
  EXPECT_EQ(edit.isAcceptable(), c.acceptable);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MaskEditTyping,
    testing::Values(
        TypingCase{"999\\-999\\-9999;1;_", false, "5551234567", "555-123-4567", "555-123-4567", true},
        // Optional positions may stay open.
        TypingCase{"999\\-999\\-9999;1;_", false, "555", "555-___-____", "555", true},
        // Required positions: a partial number is refused, unless blanks are ignored.
        TypingCase{"000\\-000\\-0000;1;_", false, "555", "555-___-____", "555", false},
        TypingCase{"000\\-000\\-0000;1;_", true, "555", "555-___-____", "555", true},
        // Nothing typed stores nothing and is not refused.
        TypingCase{"000\\-000\\-0000;1;_", false, "", "___-___-____", "", true},
        // A letter in a digit position is refused as it is typed.
        TypingCase{"000\\-000\\-0000;1;_", false, "55a5", "555-___-____", "555", false},
        // A leading literal is stored with the number.
        TypingCase{"(000)000-0000;1;_", false, "6135550100", "(613)555-0100", "(613)555-0100", true},
        // A mask that stores no literals.
        TypingCase{"000\\-000\\-0000;0;_", false, "6135550100", "613-555-0100", "6135550100", true},
        TypingCase{"", false, "any text 12", "any text 12", "any text 12", true},
        TypingCase{">LL;1;_", false, "ab", "AB", "AB", true},
        TypingCase{"LL;1;_", false, "a1", "a_", "a", false},
        TypingCase{"#99;0;_", false, "-5", "-5_", "-5", true},
        // Closing literals stay with a value that reaches them.
        TypingCase{"(000);1;_", false, "613", "(613)", "(613)", true}));

struct LoadCase {
  const char* notation;
  const char* stored;
  const char* shown;
  const char* storedBack;
};

std::ostream& operator<<(std::ostream& os, const LoadCase& c) {
  return os << '"' << c.notation << "\" holding \"" << c.stored << '"';
}

class MaskEditLoading : public testing::TestWithParam<LoadCase> {};

TEST_P(MaskEditLoading, ShowsAStoredValueInTheMask) {
  const LoadCase& c = GetParam();
  MaskEdit edit;
  edit.setEditMask(QString::fromUtf8(c.notation));
  edit.setValue(QString::fromUtf8(c.stored));
  EXPECT_EQ(edit.shownText().toStdString(), c.shown);
  EXPECT_EQ(edit.value().toStdString(), c.storedBack);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MaskEditLoading,
    testing::Values(
        LoadCase{"999\\-999\\-9999;1;_", "555-123-4567", "555-123-4567", "555-123-4567"},
        // A number kept without literals (an earlier mask) still lands digit by digit.
        LoadCase{"999\\-999\\-9999;1;_", "5551234567", "555-123-4567", "555-123-4567"},
        LoadCase{"000\\-000\\-0000;0;_", "6135550100", "613-555-0100", "6135550100"},
        LoadCase{"(000)000-0000;1;_", "(613)555-0100", "(613)555-0100", "(613)555-0100"},
        // Blank positions inside a stored value stay blank, also in required positions.
        LoadCase{"999\\-999\\-9999;1;_", "55 -123", "55_-123-____", "55 -123"},
        LoadCase{"000\\-000\\-0000;1;_", " 55-1", "_55-1__-____", " 55-1"},
        LoadCase{"999\\-999\\-9999;1;_", "", "___-___-____", ""},
        LoadCase{"", "free text", "free text", "free text"}));

TEST(EditMask, CutToAWidthKeepsThePositionsWhoseStoredValueFits) {
  struct Case {
    const char* notation;
    int width;
    const char* qtMask;
  };
  const Case cases[] = {
      {"000\\-000\\-0000;1;_", 7, "999-999;_"},   // literals count when stored
      {"000\\-000\\-0000;0;_", 7, "999-999-9;_"},  // and not when they are not
      {"000\\-000\\-0000;1;_", 12, "999-999-9999;_"},
      {"000\\-000\\-0000;1;_", 0, "999-999-9999;_"},  // no limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notation);
    const EditMask cut = EditMask::parse(c.notation).cutTo(c.width);
    EXPECT_EQ(cut.qtInputMask().toStdString(), c.qtMask);
    EXPECT_EQ(cut.notation().toStdString(), c.notation);
  }
}

TEST(MaskEdit, KeepsTheValueWhenTheMaskChanges) {
  MaskEdit edit;
  edit.setEditMask(QStringLiteral("999\\-999\\-9999;1;_"));
  edit.setValue(QStringLiteral("555-123-4567"));
  edit.setEditMask(QStringLiteral("(999) 999-9999;1;_"));
  EXPECT_EQ(edit.shownText(), QStringLiteral("(555) 123-4567"));
  edit.setEditMask(QString());
  EXPECT_EQ(edit.value(), QStringLiteral("(555) 123-4567"));
}

}  // namespace
}  // namespace velmor
