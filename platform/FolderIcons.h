#pragma once

#include <QIcon>

enum class TFolderPicture {
  Open,     // a directory on the path above the current one
  Current,  // the current directory
  Closed,   // a subdirectory of the current one
};

// Small folder pictures drawn at run time, so that the list needs no files.
QIcon FolderIcon(TFolderPicture picture);
