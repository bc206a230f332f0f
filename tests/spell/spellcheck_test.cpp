// The suggestions dialog walking a text, the session's "all" choices across texts, and
// the dictionary choice.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>

#include "core/messages.h"
#include "spell/spellcheckdialog.h"
#include "spell/spellconfigdialog.h"

using velmor::Messages;
using namespace velmor::spell;

namespace {

// Pairs NAME.aff and NAME.dic in the SPELL_FIXTURES folder, so fixture("small") names the small
// test dictionary under the name "small".
Dictionary fixture(const QString& name) {
  const QDir dir(SPELL_FIXTURES);
  return {name, dir.filePath(name + ".aff"), dir.filePath(name + ".dic")};
}

// One press of the dialog: the button, and for the changes the text to change to.
struct Press {
  // walk indexes its button array by this value, so the enumerators must stay in the same order as
  // that array: Ignore is 0 and Cancel is 4.
  enum Button { Ignore, IgnoreAll, Change, ChangeAll, Cancel } button;
  // Left empty when the dialog's own change-to text should be used; walk only overwrites the field
  // when this is non-empty.
  QString changeTo = {};
};

class SpellCheck : public testing::Test {
 protected:
  // Every test starts with the small fixture loaded into speller_. Messages are scripted and
  // cleared so that shownTexts holds only what this test caused.
  void SetUp() override {
    ASSERT_TRUE(speller_.load(fixture("small")));
    Messages::setScripted(true);
    Messages::clearShown();
  }
  // Scripting is switched off again so later tests do not inherit it.
  void TearDown() override { Messages::setScripted(false); }

  // Walks `document` with `presses`; returns the words the dialog offered.
  QStringList walk(SpellCheckDialog& dialog, QTextDocument& document, const std::vector<Press>& presses) {
    QStringList offered;
    // When begin finds nothing to stop at, the walk ends at once with nothing offered, as in the
    // case whose text has only accepted words.
    if (!dialog.begin(document)) return offered;
    for (const Press& p : presses) {
      // Presses left over once the dialog has finished are skipped rather than clicked.
      if (dialog.finished()) break;
      // The word is recorded before the press acts, so offered lists the stops in the order the
      // dialog reached them.
      offered << dialog.wordLabel()->text();
      if (!p.changeTo.isEmpty()) dialog.changeTo()->setText(p.changeTo);
      QPushButton* buttons[] = {dialog.ignoreButton(), dialog.ignoreAllButton(), dialog.changeButton(),
                                dialog.changeAllButton(), dialog.cancelButton()};
      // For example, Press::ChangeAll (3) clicks changeAllButton.
      buttons[p.button]->click();
    }
    // Too few presses leave the dialog unfinished and fail here, while the words offered are still
    // returned.
    EXPECT_TRUE(dialog.finished()) << "the walk ended with the presses";
    return offered;
  }

  Speller speller_;
};

}  // namespace

TEST_F(SpellCheck, WalksTheUnknownWordsOfAText) {
  struct Case {
    const char* what;
    QString text;
    std::vector<Press> presses;
    QStringList offered;
    QString result;
  };
  // Each case gives the text, the presses, the words the dialog should stop at and the final text.
  // In "change all", ordr is offered once and all three copies become order.
  const Case cases[] = {
      {"change one word", "The caler phoned", {{Press::Change, "caller"}}, {"caler"}, "The caller phoned"},
      {"ignore once each time", "xyz the xyz", {{Press::Ignore}, {Press::Ignore}}, {"xyz", "xyz"}, "xyz the xyz"},
      {"ignore all", "xyz the xyz", {{Press::IgnoreAll}}, {"xyz"}, "xyz the xyz"},
      {"change all", "ordr the ordr, ordr", {{Press::ChangeAll, "order"}}, {"ordr"}, "order the order, order"},
      {"a replacement is not checked again", "xyz the", {{Press::Change, "qqq zzz"}}, {"xyz"}, "qqq zzz the"},
      {"numbers, apostrophes and capitals pass", "Don't CALL 555-1234 about ordr42", {}, {}, "Don't CALL 555-1234 about ordr42"},
      {"across lines", "the\ncaler\n\nordr", {{Press::Change, "caller"}, {Press::Change, "order"}},
       {"caler", "ordr"}, "the\ncaller\n\norder"},
      {"cancel leaves the rest", "xyz caler", {{Press::Cancel}}, {"xyz"}, "xyz caler"},
      {"a longer and a shorter word", "aaaaaaaa b caler", {{Press::Change, "a"}, {Press::Ignore}, {Press::Change, "caller"}},
       {"aaaaaaaa", "b", "caler"}, "a b caller"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh session for each case keeps one case's ignore-all and change-all choices out of the
    // next.
    SpellSession session(speller_);
    SpellCheckDialog dialog(session);
    QTextDocument document(c.text);
    EXPECT_EQ(walk(dialog, document, c.presses), c.offered);
    EXPECT_EQ(document.toPlainText(), c.result);
  }
}

TEST_F(SpellCheck, OffersTheSuggestionsAndTakesTheChosenOne) {
  SpellSession session(speller_);
  SpellCheckDialog dialog(session);
  QTextDocument document("the caler");
  ASSERT_TRUE(dialog.begin(document));
  EXPECT_EQ(dialog.wordLabel()->text(), "caler");
  QStringList shown;
  // Suggestions are gathered in list order, so shown.first() is the top one.
  for (int i = 0; i < dialog.suggestions()->count(); ++i) shown << dialog.suggestions()->item(i)->text();
  EXPECT_TRUE(shown.contains("caller"));
  // Before any row is chosen, the change-to field already holds the first suggestion.
  EXPECT_EQ(dialog.changeTo()->text(), shown.first());
  // Choosing a row copies its text into the change-to field.
  dialog.suggestions()->setCurrentRow(int(shown.indexOf("caller")));
  EXPECT_EQ(dialog.changeTo()->text(), "caller");
  dialog.changeButton()->click();
  EXPECT_TRUE(dialog.finished());
  EXPECT_EQ(document.toPlainText(), "the caller");
}

TEST_F(SpellCheck, AllChoicesHoldForTheNextTextOfTheSession) {
  SpellSession session(speller_);
  SpellCheckDialog dialog(session);
  QTextDocument details("xyz ordr");
  QTextDocument actions("ordr xyz caler");
  // IgnoreAll on xyz and ChangeAll of ordr to order are recorded in the session. The second text
  // then changes ordr without stopping, skips xyz, and stops only at caler.
  walk(dialog, details, {{Press::IgnoreAll}, {Press::ChangeAll, "order"}});
  EXPECT_EQ(walk(dialog, actions, {{Press::Ignore}}), QStringList{"caler"});
  EXPECT_EQ(actions.toPlainText(), "order xyz caler");

  // A new session starts without those choices, so xyz is offered again.
  SpellSession fresh(speller_);
  SpellCheckDialog again(fresh);
  QTextDocument third("xyz");
  EXPECT_EQ(walk(again, third, {{Press::Ignore}}), QStringList{"xyz"});
}

TEST_F(SpellCheck, ACleanSequenceShowsNoDialogAndSaysItIsComplete) {
  QTextDocument details("the caller phoned");
  QTextDocument actions("twice about the order");
  // Both texts are clean, so the call succeeds and only the completion message is shown.
  EXPECT_TRUE(checkSpelling(nullptr, speller_, {&details, &actions}));
  EXPECT_EQ(Messages::shownTexts(), QStringList{kCheckCompleteText});

  Messages::clearShown();
  // A Speller that was never loaded counts as having no dictionary, so checkSpelling returns false
  // and shows only that message.
  Speller none;
  EXPECT_FALSE(checkSpelling(nullptr, none, {&details}));
  EXPECT_EQ(Messages::shownTexts(), QStringList{kNoDictionaryText});
}

TEST_F(SpellCheck, ConfigurationChoosesAmongTheInstalledDictionaries) {
  SpellConfigDialog dialog(speller_, {fixture("latin"), fixture("small")});
  ASSERT_EQ(dialog.dictionaries()->count(), 2);
  EXPECT_EQ(dialog.dictionaries()->currentText(), "small") << "the loaded one is chosen";
  // Index 0 is latin, because the combo box keeps the order in which the dictionaries were passed.
  dialog.dictionaries()->setCurrentIndex(0);
  dialog.buttons()->button(QDialogButtonBox::Ok)->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(speller_.dictionary().name, "latin");
  EXPECT_TRUE(speller_.isCorrect(QString::fromUtf8("na\xc3\xafve")));
}

TEST_F(SpellCheck, AnUnreadableChoiceIsReportedAndTheDictionaryKept) {
  QTemporaryDir dir;
  // Both paths lie inside an empty temporary folder, so neither file exists.
  Dictionary vanished{"gone", dir.filePath("gone.aff"), dir.filePath("gone.dic")};
  SpellConfigDialog dialog(speller_, {vanished, fixture("small")});
  // The dialog is shown so the test can check that the failed Ok leaves it open.
  dialog.show();
  dialog.dictionaries()->setCurrentIndex(0);
  dialog.buttons()->button(QDialogButtonBox::Ok)->click();
  EXPECT_EQ(Messages::shownTexts(), QStringList{QString(kDictionaryUnreadableText).arg("gone")});
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(speller_.dictionary().name, "small");

  // With no dictionaries to choose from, Ok starts disabled.
  SpellConfigDialog empty(speller_, {});
  EXPECT_FALSE(empty.buttons()->button(QDialogButtonBox::Ok)->isEnabled());
}
