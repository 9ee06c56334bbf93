/*
 * Stores and reads back the explorer's bookmarks, last session and favourite palettes through
 * QSettings. Each call opens the INI file afresh and holds nothing afterwards. The readers check
 * the file's status before they look at a key, and the writers make the folder, set or remove
 * their keys and finish in Written, which forces the write and turns a failure into a message. A
 * reader that finds nothing kept leaves `error` as it was, so callers that tell "none" from
 * "failed" by it must pass it in empty.
 */
#include "explore/ExploreConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

#include "palette/ColorTableText.h"
#include "palette/NamedPalettes.h"
#include "picture/ViewLocation.h"

namespace {

// These strings are the file's format: with one of them changed, what was stored under the old key
// is no longer found.
constexpr const char* kBookmarks = "bookmarks";
constexpr const char* kName = "name";
constexpr const char* kLocation = "location";
constexpr const char* kLastLocation = "session/location";
constexpr const char* kLastColors = "session/colors";
constexpr const char* kLastSize = "session/size";
constexpr const char* kLastMaximized = "session/maximized";

// favourites/N/drawing, .../black-zero, .../colors (RRGGBB,...; none: the drawing's).
QString FavouriteKey(int slot, const char* field) { return QStringLiteral("favourites/%1/%2").arg(slot).arg(QLatin1String(field)); }

// A value as text: INI files read a value with unquoted commas (a hand-written
// colour table, a name) as a list of its parts, the spaces around them
// dropped; they are joined again by `comma` (", " in prose, "," in a table).
QString Text(const QVariant& value, const QString& comma = QStringLiteral(", ")) {
  if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(comma);
  return value.toString();
}

QString Unreadable(const QString& path) {
  return QStringLiteral("cannot read %1: it is not a readable settings file").arg(path);
}

// QSettings says only that it failed: the folder's or file's state says why.
QString Unwritable(const QString& path) {
  // The checks go from the outermost cause inwards. A missing folder comes first, since nothing
  // about the file can be asked without it. A read-only file is named before a read-only folder,
  // and a failure that fits none of these, such as a full disk, gets the plain message.
  const QFileInfo file(path);
  const QFileInfo folder(file.absolutePath());
  if (!folder.exists()) return QStringLiteral("cannot write %1: its folder cannot be made").arg(path);
  if (file.exists() && !file.isWritable()) return QStringLiteral("cannot write %1: permission denied").arg(path);
  if (!folder.isWritable()) return QStringLiteral("cannot write %1: its folder is not writable").arg(path);
  return QStringLiteral("cannot write %1").arg(path);
}

bool Written(QSettings& settings, QString& error) {
  // setValue alone changes only the copy in memory. Without this sync the write would happen in
  // the destructor of `settings`, too late for its status to be reported.
  settings.sync();
  if (settings.status() == QSettings::NoError) return true;
  error = Unwritable(settings.fileName());
  return false;
}

}  // namespace

QString BookmarkProblem(const TBookmark& bookmark) {
  if (bookmark.Location.trimmed().isEmpty()) return QStringLiteral("it has no location");
  try {
    // Only whether it parses matters, so the result is dropped. An exception other than TViewError
    // passes on to the caller.
    static_cast<void>(ParseLocation(bookmark.Location.trimmed().toStdString()));
  } catch (const TViewError& e) {
    return QString::fromUtf8(e.what());
  }
  return {};
}

QString TExploreConfig::Path() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Corvana/corvana-explore.conf");
}

std::vector<TBookmark> TExploreConfig::Bookmarks(QString& error) {
  QSettings settings(Path(), QSettings::IniFormat);
  // A file that does not exist is no error to QSettings, so a first run gets an empty list and no
  // message.
  if (settings.status() != QSettings::NoError) {
    error = Unreadable(Path());
    return {};
  }
  std::vector<TBookmark> bookmarks;
  // The count is 0 when the file has no such array, and the loop is then skipped.
  const int count = settings.beginReadArray(kBookmarks);
  for (int i = 0; i < count; ++i) {
    settings.setArrayIndex(i);
    // A name split at its commas is joined as prose, so "Row 7, left" comes back whole, while a
    // location gets bare commas because a space added there would change the string.
    bookmarks.push_back({Text(settings.value(kName)), Text(settings.value(kLocation), QStringLiteral(","))});
  }
  settings.endArray();
  return bookmarks;
}

bool TExploreConfig::SetBookmarks(const std::vector<TBookmark>& bookmarks, QString& error) {
  // The result is not looked at here: if the folder cannot be made, the write fails as well and
  // Unwritable says so.
  QDir().mkpath(QFileInfo(Path()).absolutePath());
  QSettings settings(Path(), QSettings::IniFormat);
  // Going from five bookmarks to three would otherwise leave the entries of the last two in the
  // file.
  settings.remove(kBookmarks);
  // With the size given, an empty list is stored as an array of size 0.
  settings.beginWriteArray(kBookmarks, static_cast<int>(bookmarks.size()));
  for (std::size_t i = 0; i < bookmarks.size(); ++i) {
    settings.setArrayIndex(static_cast<int>(i));
    settings.setValue(kName, bookmarks[i].Name);
    settings.setValue(kLocation, bookmarks[i].Location);
  }
  settings.endArray();
  return Written(settings, error);
}

std::optional<TExploreConfig::TSession> TExploreConfig::Session(QString& error) {
  QSettings settings(Path(), QSettings::IniFormat);
  if (settings.status() != QSettings::NoError) {
    error = Unreadable(Path());
    return std::nullopt;
  }
  // A location or a size alone makes a session, so callers must be ready for either to be missing:
  // the location is then empty and the size is not valid.
  if (!settings.contains(kLastLocation) && !settings.contains(kLastSize)) return std::nullopt;
  TSession s;
  s.Location = Text(settings.value(kLastLocation), QStringLiteral(","));
  s.Colors = Text(settings.value(kLastColors), QStringLiteral(","));
  s.Size = settings.value(kLastSize).toSize();
  s.Maximized = settings.value(kLastMaximized, false).toBool();
  return s;
}

bool TExploreConfig::SetSession(const TSession& session, QString& error) {
  QDir().mkpath(QFileInfo(Path()).absolutePath());
  QSettings settings(Path(), QSettings::IniFormat);
  settings.setValue(kLastLocation, session.Location);
  // A key left from an earlier session would bring its colours back over a drawing shown in its
  // own.
  if (session.Colors.isEmpty()) {
    settings.remove(kLastColors);
  } else {
    settings.setValue(kLastColors, session.Colors);
  }
  settings.setValue(kLastSize, session.Size);
  settings.setValue(kLastMaximized, session.Maximized);
  return Written(settings, error);
}

std::optional<TPaletteState> TExploreConfig::Favourite(int slot, QString& error) {
  QSettings settings(Path(), QSettings::IniFormat);
  if (settings.status() != QSettings::NoError) {
    error = Unreadable(Path());
    return std::nullopt;
  }
  // The drawing's number marks a slot as filled, which is why SetFavourite writes it every time.
  if (!settings.contains(FavouriteKey(slot, "drawing"))) return std::nullopt;
  TPaletteState p;
  bool ok = false;
  p.Drawing = settings.value(FavouriteKey(slot, "drawing")).toLongLong(&ok);
  const QString colors = Text(settings.value(FavouriteKey(slot, "colors")), QStringLiteral(","));
  // `ok` is false for text that is not a number. The table is parsed straight into p.Colors, but a
  // table that fails is never seen by the caller, as `p` is then dropped.
  if (!ok || p.Drawing < 1 || p.Drawing > TViewLocation::kMaxDrawing ||
      (!colors.isEmpty() && !ParseColorTable(colors.toStdString(), p.Colors))) {
    error = QStringLiteral("favourite palette %1 in %2 is not a palette the explorer wrote").arg(slot).arg(Path());
    return std::nullopt;
  }
  // A favourite without this key counts as having it set.
  p.BlackZero = settings.value(FavouriteKey(slot, "black-zero"), true).toBool();
  p.Palette = settings.value(FavouriteKey(slot, "palette")).toString().toStdString();
  if (!p.Palette.empty() && FindNamedPalette(p.Palette) == nullptr) {
    // The path and the name go in through one arg call, so a "%3" within the path is not taken for
    // the name's place.
    error = QStringLiteral("favourite palette %1 in %2 names no palette this explorer has (%3)")
                .arg(slot)
                .arg(Path(), QString::fromStdString(p.Palette));
    return std::nullopt;
  }
  return p;
}

bool TExploreConfig::SetFavourite(int slot, const TPaletteState& palette, QString& error) {
  QDir().mkpath(QFileInfo(Path()).absolutePath());
  QSettings settings(Path(), QSettings::IniFormat);
  settings.setValue(FavouriteKey(slot, "drawing"), static_cast<qlonglong>(palette.Drawing));
  settings.setValue(FavouriteKey(slot, "black-zero"), palette.BlackZero);
  // The optional keys are removed when empty, so that overwriting a slot leaves nothing of the
  // palette it held before.
  if (palette.Palette.empty()) {
    settings.remove(FavouriteKey(slot, "palette"));
  } else {
    settings.setValue(FavouriteKey(slot, "palette"), QString::fromStdString(palette.Palette));
  }
  if (palette.Colors.empty()) {
    settings.remove(FavouriteKey(slot, "colors"));
  } else {
    // QSettings puts a string with commas in quotes, so this table is read back as one string and
    // not as a list.
    settings.setValue(FavouriteKey(slot, "colors"), QString::fromStdString(FormatColorTable(palette.Colors)));
  }
  return Written(settings, error);
}
