#pragma once

#include <QDialog>
#include <QString>
#include <cstddef>
#include <functional>
#include <vector>

#include "explore/ExploreConfig.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// Asks for a bookmark's name, prefilled and selected, so that typing replaces
// it and Return keeps it. OK stays off while the name is blank.
class TBookmarkNameDialog : public QDialog {
  Q_OBJECT

 public:
  TBookmarkNameDialog(const QString& title, const QString& name, QWidget* parent);

  QString Name() const;
  QLineEdit* NameField() const { return field_; }

 private:
  QLineEdit* field_ = nullptr;
};

// The bookmarks, in their order: Open (or a double click) opens one, Rename
// asks for its new name, Delete removes it; each change is made to the
// configuration as it is at that moment (another window may have changed
// it) and written at once. A bookmark whose location no longer reads is listed
// as unreadable, with the reason, and can be renamed or deleted but not
// opened. What failed (a file that cannot be written) shows under the list.
class TBookmarksDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TBookmarksDialog(QWidget* parent);

  // Reads the bookmarks anew from the configuration.
  void Reload();
  // The row's bookmark, as listed.
  const std::vector<TBookmark>& Listed() const { return bookmarks_; }
  QListWidget* List() const { return list_; }
  QLabel* Message() const { return message_; }
  QPushButton* OpenButton() const { return open_; }
  QPushButton* RenameButton() const { return rename_; }
  QPushButton* DeleteButton() const { return delete_; }
  // The name dialog Rename opened, while it is open; nullptr otherwise.
  TBookmarkNameDialog* RenameDialog() const { return renaming_; }

  // The current row's bookmark: opened, renamed, deleted; false, saying why
  // under the list, when it cannot be.
  bool OpenCurrent();
  bool RenameCurrent(const QString& name);
  bool DeleteCurrent();

 signals:
  // A readable bookmark was chosen: its name and location string.
  void openRequested(const QString& name, const QString& location);

 private:
  void Fill();
  void UpdateButtons();
  // Applies `change` to the current row's bookmark in the file as it is now
  // and writes it; false, saying why under the list, when the file cannot be
  // read or written or no longer holds that bookmark (the list is then read
  // anew).
  bool Change(const std::function<void(std::vector<TBookmark>&, std::size_t)>& change);
  void AskRename();

  std::vector<TBookmark> bookmarks_;
  QListWidget* list_ = nullptr;
  QLabel* message_ = nullptr;
  QPushButton* open_ = nullptr;
  QPushButton* rename_ = nullptr;
  QPushButton* delete_ = nullptr;
  TBookmarkNameDialog* renaming_ = nullptr;
};
