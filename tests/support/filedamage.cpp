/*
 * Damages a file for a test by flipping the lowest bit of the first byte of the first copy of a
 * given text, then writing the bytes back over the file.
 */
#include "filedamage.h"

#include <gtest/gtest.h>

#include <QFile>

namespace velmor::testing {

void damageText(const QString& file, const QByteArray& text) {
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  QByteArray bytes = f.readAll();
  const qsizetype at = bytes.indexOf(text);
  ASSERT_GE(at, 0);
  bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
  f.seek(0);
  f.write(bytes);
}

}  // namespace velmor::testing
