#pragma once

#include <QIcon>
#include <QListWidget>
#include <filesystem>

// Lists the path from the root down to the current directory (open folders,
// the current one marked apart), then the current directory's subdirectories
// (closed folders), each indented by its depth. A single click only
// highlights; a double click or Enter opens the entry, which becomes the
// current directory. Typing the first letters of a name highlights it; an
// entry's tooltip is its full path.
class TDirectoryListBox : public QListWidget {
  Q_OBJECT

 public:
  explicit TDirectoryListBox(QWidget* parent = nullptr);

  const std::filesystem::path& Directory() const { return directory_; }

  // Enters the directory and lists it. Throws, leaving the list as it was,
  // when the directory does not exist or cannot be read.
  void SetDirectory(const std::filesystem::path& directory);

  // Opens the highlighted entry. Throws, as SetDirectory does, when it cannot
  // be entered.
  void OpenCurrentItem();

  void SetItemHeight(int height);

  // When the current directory is gone (or something else took its place),
  // enters the nearest directory above it that can be entered, and returns
  // true. Returns false, changing nothing, while the directory is there.
  bool LeaveVanishedDirectory();

  // Pixels an entry is indented per level of depth.
  static constexpr int kIndentPerLevel = 6;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Fills the list from directory_. A directory that cannot be read (any more)
  // shows no subdirectories.
  void Fill();
  // What a double click or Enter does: opens the highlighted entry; when that
  // fails, shows the failure and lists the current directory afresh, so that
  // an entry that vanished goes away.
  void OpenCurrentItemShowingFailure();

  std::filesystem::path directory_;
  int itemHeight_ = 16;
  QIcon openIcon_;
  QIcon currentIcon_;
  QIcon closedIcon_;
};
