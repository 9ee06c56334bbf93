#pragma once

#include <QColor>

#include "palette/Color.h"

// The one crossing between the program's 0x00BBGGRR colour values and Qt's.
inline QColor ToQColor(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
inline TColor FromQColor(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }
