/*
 * Runs the modal spelling dialog that steps through one document's unknown words. begin makes a
 * SpellWalk and calls advance, which shows the walk's next Misspelling or accepts the dialog when
 * the walk yields none. Each button handler acts on current_ and then advances again. Cancel
 * clears current_, so finished() turns true. checkSpelling uses one SpellSession and one dialog
 * for all its documents, so Ignore All and Change All carry from one document to the next.
 */
#include "spell/spellcheckdialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include "core/guard.h"
#include "core/messages.h"

namespace velmor::spell {

SpellCheckDialog::SpellCheckDialog(SpellSession& session, QWidget* parent)
    : QDialog(parent), session_(session) {
  setWindowTitle(QStringLiteral("Spell Check"));
  word_ = new QLabel;
  QFont bold = word_->font();
  bold.setBold(true);
  word_->setFont(bold);
  changeTo_ = new QLineEdit;
  suggestions_ = new QListWidget;
  ignore_ = new QPushButton(QStringLiteral("&Ignore"));
  ignoreAll_ = new QPushButton(QStringLiteral("I&gnore All"));
  change_ = new QPushButton(QStringLiteral("&Change"));
  changeAll_ = new QPushButton(QStringLiteral("Change A&ll"));
  cancel_ = new QPushButton(QStringLiteral("Cancel"));
  // Change is the default button, so Enter in the "Change to" box replaces the word.
  change_->setDefault(true);

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Not in dictionary:")), 0, 0);
  grid->addWidget(word_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Change to:")), 1, 0);
  grid->addWidget(changeTo_, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Suggestions:")), 2, 0, Qt::AlignTop);
  grid->addWidget(suggestions_, 2, 1);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {ignore_, ignoreAll_, change_, changeAll_, cancel_}) buttons->addWidget(b);
  buttons->addStretch();
  grid->addLayout(buttons, 0, 2, 3, 1);

  // Each button forwards to a private handler, and those handlers do nothing once finished() is
  // true.
  guardedConnect(ignore_, &QPushButton::clicked, this, [](SpellCheckDialog* d, bool) { d->ignoreClicked(); });
  guardedConnect(ignoreAll_, &QPushButton::clicked, this, [](SpellCheckDialog* d, bool) { d->ignoreAllClicked(); });
  guardedConnect(change_, &QPushButton::clicked, this, [](SpellCheckDialog* d, bool) { d->changeClicked(); });
  guardedConnect(changeAll_, &QPushButton::clicked, this, [](SpellCheckDialog* d, bool) { d->changeAllClicked(); });
  guardedConnect(cancel_, &QPushButton::clicked, this, [](SpellCheckDialog* d, bool) { d->reject(); });
  // Making a suggestion current copies it into the "Change to" box; a double-click runs Change
  // with whatever that box then holds.
  guardedConnect(suggestions_, &QListWidget::currentItemChanged, this,
                 [](SpellCheckDialog* d, QListWidgetItem* item, QListWidgetItem*) { d->suggestionChosen(item); });
  guardedConnect(suggestions_, &QListWidget::itemDoubleClicked, this,
                 [](SpellCheckDialog* d, QListWidgetItem*) { d->changeClicked(); });
}

bool SpellCheckDialog::begin(QTextDocument& document) {
  // Each document gets a new walk, and the result is reset, so result() reads Accepted only when
  // this walk reaches its end.
  walk_ = std::make_unique<SpellWalk>(session_, document);
  setResult(QDialog::Rejected);
  advance();
  // False when the document has no unknown word; advance has then already accepted.
  return !finished();
}

bool SpellCheckDialog::check(QTextDocument& document) {
  // A document with no unknown word never opens the dialog and counts as checked through to its
  // end.
  if (!begin(document)) return true;
  return exec() == QDialog::Accepted;
}

void SpellCheckDialog::advance() {
  // An empty result means the walk is over, and accept ends the modal loop with Accepted.
  current_ = walk_->next();
  if (current_) present();
  else accept();
}

void SpellCheckDialog::reject() {
  // Clearing current_ first makes finished() true, so a click that arrives after Cancel or Escape
  // does nothing.
  current_.reset();
  QDialog::reject();
}

void SpellCheckDialog::present() {
  word_->setText(current_->word);
  const QStringList offered = session_.speller().suggestions(current_->word);
  {
    // Blocking signals keeps clear, addItems and setCurrentRow from calling suggestionChosen; the
    // box is filled once, below.
    const QSignalBlocker quiet(suggestions_);
    suggestions_->clear();
    suggestions_->addItems(offered);
    if (!offered.isEmpty()) suggestions_->setCurrentRow(0);
  }
  // With no suggestions the box holds the word itself, so Change without an edit leaves it as it
  // was; the selection lets typing replace it.
  changeTo_->setText(offered.isEmpty() ? current_->word : offered.first());
  changeTo_->setFocus();
  changeTo_->selectAll();
}

void SpellCheckDialog::suggestionChosen(QListWidgetItem* item) {
  // The item is null when the list has no current row, for instance after clear.
  if (item) changeTo_->setText(item->text());
}

void SpellCheckDialog::ignoreClicked() {
  // Each handler checks finished() first, because without a current word there is nothing to skip
  // or change.
  if (finished()) return;
  advance();
}

void SpellCheckDialog::ignoreAllClicked() {
  if (finished()) return;
  // The session keeps the word, so it is passed over for the rest of this session's documents.
  session_.ignoreAll(current_->word);
  advance();
}

void SpellCheckDialog::changeClicked() {
  if (finished()) return;
  walk_->replace(changeTo_->text());
  advance();
}

void SpellCheckDialog::changeAllClicked() {
  if (finished()) return;
  // The session records the change for later occurrences; this occurrence, where the walk stands
  // now, is replaced directly.
  session_.changeAll(current_->word, changeTo_->text());
  walk_->replace(changeTo_->text());
  advance();
}

bool checkSpelling(QWidget* parent, const Speller& speller,
                   const std::vector<QTextDocument*>& documents) {
  // Without a dictionary isCorrect accepts every word, so a check would find nothing; the user is
  // told instead.
  if (!speller.isLoaded()) {
    Messages::information(parent, QString::fromUtf8(kNoDictionaryText));
    return false;
  }
  SpellSession session(speller);
  SpellCheckDialog dialog(session, parent);
  for (QTextDocument* document : documents)
    if (document && !dialog.check(*document)) return false;
  Messages::information(parent, QString::fromUtf8(kCheckCompleteText));
  return true;
}

}  // namespace velmor::spell
