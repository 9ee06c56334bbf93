/*
 * Builds one icon from three PNG resources, one per size.
 */
#include "platform/ProgramIcon.h"

#include <QString>

QIcon ProgramIcon() {
  QIcon icon;
  for (const int size : {16, 32, 48}) icon.addFile(QStringLiteral(":/icons/corvana-%1.png").arg(size), QSize(size, size));
  return icon;
}
