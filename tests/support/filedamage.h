#pragma once
// Damage made on purpose, for the tests of what meets a damaged table file.
#include <QByteArray>
#include <QString>

namespace velmor::testing {

// Flips one bit of the first stored copy of `text` in `file`, so that the row it lies in
// no longer reads back. Fails the test when the file cannot be opened or lacks the text.
void damageText(const QString& file, const QByteArray& text);

}  // namespace velmor::testing
