#pragma once

#include <QObject>
#include <QString>

class QAction;
class TBookmarkNameDialog;
class TBookmarksDialog;
class TExploreWindow;

// The explorer's bookmarks: "Add bookmark" (Ctrl+D) asks for a name,
// prefilled with the row and entry at the middle of the view, and keeps the
// view's location under it; "Bookmarks..." lists them to open, rename and
// delete. They live in the explorer's configuration (TExploreConfig); what
// was done, or why not, shows on the window's status bar.
class TBookmarkActions : public QObject {
  Q_OBJECT

 public:
  explicit TBookmarkActions(TExploreWindow& window);

  QAction* AddAction() const { return add_; }
  QAction* ListAction() const { return list_; }

  // The name the dialog offers for the view shown.
  QString SuggestedName() const;
  // Keeps the view shown under `name`; false, saying why on the status bar,
  // when the configuration cannot be written.
  bool Add(const QString& name);
  // The dialogs while they are open; nullptr otherwise.
  TBookmarkNameDialog* NameDialog() const { return naming_; }
  TBookmarksDialog* ListDialog() const { return listing_; }

 private:
  void AskName();
  void Open(const QString& name, const QString& location);
  void ShowList();

  TExploreWindow& window_;
  QAction* add_ = nullptr;
  QAction* list_ = nullptr;
  TBookmarkNameDialog* naming_ = nullptr;
  TBookmarksDialog* listing_ = nullptr;
};
