/*
 * Lets the user choose one installed dictionary and loads it into the shared Speller when OK is
 * pressed. The combo box lists available_ in order, so its index is also an index into the vector.
 * accept is overridden, so the dialog closes only once the load has worked.
 */
#include "spell/spellconfigdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

#include "core/guard.h"
#include "core/messages.h"

namespace velmor::spell {

SpellConfigDialog::SpellConfigDialog(Speller& speller, std::vector<Dictionary> available,
                                     QWidget* parent)
    : QDialog(parent), speller_(speller), available_(std::move(available)) {
  setWindowTitle(QStringLiteral("Spell Check Configuration"));
  choice_ = new QComboBox;
  for (const Dictionary& d : available_) choice_->addItem(d.name);
  // Preselects the loaded dictionary, matching name and both files; with no match the combo stays
  // on its first entry.
  for (int i = 0; i < int(available_.size()); ++i)
    if (speller_.isLoaded() && available_[i] == speller_.dictionary()) choice_->setCurrentIndex(i);
  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  // With no dictionaries OK is disabled, since accept would have nothing to load.
  buttons_->button(QDialogButtonBox::Ok)->setEnabled(!available_.empty());

  auto* form = new QFormLayout(this);
  form->addRow(QStringLiteral("&Dictionary:"), choice_);
  if (available_.empty()) form->addRow(new QLabel(QStringLiteral("No dictionaries are installed.")));
  form->addRow(buttons_);

  guardedConnect(buttons_, &QDialogButtonBox::accepted, this, [](SpellConfigDialog* d) { d->accept(); });
  guardedConnect(buttons_, &QDialogButtonBox::rejected, this, [](SpellConfigDialog* d) { d->reject(); });
}

void SpellConfigDialog::accept() {
  const int chosen = choice_->currentIndex();
  // The index is -1 when the combo is empty; the dialog then stays open.
  if (chosen < 0 || chosen >= int(available_.size())) return;
  // A failed load keeps the speller's previous dictionary and leaves the dialog open, so another
  // can be picked.
  if (!speller_.load(available_[chosen])) {
    Messages::error(this, QString::fromUtf8(kDictionaryUnreadableText).arg(available_[chosen].name));
    return;
  }
  QDialog::accept();
}

}  // namespace velmor::spell
