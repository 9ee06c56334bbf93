#pragma once

#include <QIcon>

// Corvana's icon, drawn for each size it is shown at (16, 32 and 48 pixels):
// the drawings the desktop shows, for the windows of both programs.
QIcon ProgramIcon();
