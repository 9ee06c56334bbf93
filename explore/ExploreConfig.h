#pragma once

#include <QSize>
#include <QString>
#include <optional>
#include <vector>

#include "explore/PaletteState.h"

// A bookmark: a name and the location string of its view.
struct TBookmark {
  QString Name;
  QString Location;

  friend bool operator==(const TBookmark&, const TBookmark&) = default;
};

// Why the bookmark's location cannot be opened (it no longer parses, or it is
// missing); empty when it can.
QString BookmarkProblem(const TBookmark& bookmark);

// What the explorer keeps between runs: where it was at its close (the
// location string, its own colour table if it had one, the window's size)
// and the bookmarks. One INI file in the user's configuration folder,
// $XDG_CONFIG_HOME/Corvana/corvana-explore.conf (~/.config when
// XDG_CONFIG_HOME is not set), read anew at every call so that two explorers
// see each other's bookmarks. The main window keeps no settings at all.
class TExploreConfig {
 public:
  static QString Path();

  struct TSession {
    QString Location;
    QString Colors;  // RRGGBB,...; empty: the drawing's own colours
    QSize Size;
    bool Maximized = false;

    friend bool operator==(const TSession&, const TSession&) = default;
  };

  // The bookmarks in their order; a file that cannot be read gives none and
  // says why in `error`.
  static std::vector<TBookmark> Bookmarks(QString& error);
  // Replaces the bookmarks; false, saying why in `error`, when the file
  // cannot be written.
  static bool SetBookmarks(const std::vector<TBookmark>& bookmarks, QString& error);

  // The session kept at the last close; nothing when none was kept (or the
  // file cannot be read: then `error` says why).
  static std::optional<TSession> Session(QString& error);
  static bool SetSession(const TSession& session, QString& error);

  // Favourite palettes, kept on the keys 1 ... kFavourites.
  static constexpr int kFavourites = 9;
  // The palette kept as favourite `slot`; nothing when none is (or it cannot
  // be read: then `error` says why).
  static std::optional<TPaletteState> Favourite(int slot, QString& error);
  static bool SetFavourite(int slot, const TPaletteState& palette, QString& error);
};
