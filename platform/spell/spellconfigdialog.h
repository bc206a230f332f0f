#pragma once
// The spell checker's configuration: choosing the dictionary among those installed.
#include <QDialog>
#include <vector>

#include "spell/speller.h"

class QComboBox;
class QDialogButtonBox;

namespace velmor::spell {

class SpellConfigDialog : public QDialog {
  Q_OBJECT
 public:
  // Offers `available`, with the speller's dictionary chosen; OK loads the choice.
  SpellConfigDialog(Speller& speller, std::vector<Dictionary> available = availableDictionaries(),
                    QWidget* parent = nullptr);

  QComboBox* dictionaries() const { return choice_; }
  QDialogButtonBox* buttons() const { return buttons_; }

 private:
  void accept() override;

  Speller& speller_;
  std::vector<Dictionary> available_;
  QComboBox* choice_;
  QDialogButtonBox* buttons_;
};

inline const char* const kDictionaryUnreadableText = "The dictionary \"%1\" cannot be read.";

}  // namespace velmor::spell
