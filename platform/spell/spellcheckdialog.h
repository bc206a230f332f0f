#pragma once
// The suggestions dialog: walks a text document word by word and offers, for each word
// the speller does not know, its suggestions with Ignore, Ignore All, Change, Change All
// and Cancel. checkSpelling() runs one session over several documents in turn.
#include <QDialog>
#include <memory>
#include <vector>

#include "spell/spellwalk.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTextDocument;

namespace velmor::spell {

class SpellCheckDialog : public QDialog {
  Q_OBJECT
 public:
  SpellCheckDialog(SpellSession& session, QWidget* parent = nullptr);

  // Checks `document` modally. True when the walk reached its end, false on Cancel.
  // A document without unknown words shows no dialog.
  bool check(QTextDocument& document);

  // The steps of check(), apart, for driving the dialog without a modal loop:
  // begin() moves to the first unknown word (false when there is none); each button
  // moves on; finished() tells when the walk has ended (accepted) or was cancelled.
  bool begin(QTextDocument& document);
  bool finished() const { return !walk_ || !current_; }

  QLabel* wordLabel() const { return word_; }
  QLineEdit* changeTo() const { return changeTo_; }
  QListWidget* suggestions() const { return suggestions_; }
  QPushButton* ignoreButton() const { return ignore_; }
  QPushButton* ignoreAllButton() const { return ignoreAll_; }
  QPushButton* changeButton() const { return change_; }
  QPushButton* changeAllButton() const { return changeAll_; }
  QPushButton* cancelButton() const { return cancel_; }

 private:
  void ignoreClicked();
  void ignoreAllClicked();
  void changeClicked();
  void changeAllClicked();
  void suggestionChosen(QListWidgetItem* item);
  void advance();
  void reject() override;
  void present();

  SpellSession& session_;
  std::unique_ptr<SpellWalk> walk_;
  std::optional<Misspelling> current_;
  QLabel* word_;
  QLineEdit* changeTo_;
  QListWidget* suggestions_;
  QPushButton* ignore_;
  QPushButton* ignoreAll_;
  QPushButton* change_;
  QPushButton* changeAll_;
  QPushButton* cancel_;
};

// Checks `documents` one after another in one session (ignore all and change all hold
// for all of them), then says that the check is complete. False when cancelled. With no
// dictionary loaded it says so and checks nothing.
bool checkSpelling(QWidget* parent, const Speller& speller,
                   const std::vector<QTextDocument*>& documents);

inline const char* const kCheckCompleteText = "The spelling check is complete.";
inline const char* const kNoDictionaryText = "No dictionary is installed for the spelling check.";

}  // namespace velmor::spell
