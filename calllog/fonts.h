#pragma once
// The windows' fonts. The program's faces are named as designed ("Tahoma"); where a
// face is missing the platform's font matching supplies the nearest one.
#include <QFont>

inline QFont tahoma(int pixels, bool bold = false, bool italic = false) {
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(pixels);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}
