/*
 * Restores a view from a picture's text entries in two steps: the location, which must succeed,
 * then the colour table, which is optional.
 */
#include "explore/PictureOpen.h"

#include <QFile>
#include <filesystem>
#include <vector>

#include "explore/ExploreWindow.h"
#include "palette/ColorTableText.h"
#include "picture/PictureLocation.h"
#include "picture/PngText.h"

namespace {

// The explorer's "Save view" keeps its colour table under this key.
constexpr char kColorsKey[] = "Corvana colors";

}  // namespace

bool OpenPicture(TExploreWindow& window, const QString& path, QString& error) {
  const std::filesystem::path file(QFile::encodeName(path).toStdString());
  const TPictureLocation found = ReadPictureLocation(file);
  if (!found.Ok) {
    error = QString::fromStdString(found.Error);
    return false;
  }
  if (!window.OpenLocation(QString::fromStdString(found.Text), error)) return false;
  // Read only once the location was accepted, so that a refused one never reaches SetColors. A
  // missing, malformed or empty table is no error: SetColors is skipped and the result is still
  // true.
  const TPngTextRead colors = ReadPngText(file, kColorsKey);
  std::vector<TColor> table;
  if (colors.State == TPngTextRead::TState::Found && ParseColorTable(colors.Text, table) && !table.empty()) {
    window.SetColors(table);
  }
  return true;
}
