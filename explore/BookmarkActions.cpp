/*
 * Connects the two bookmark actions to their dialogs, the configuration and the window. Adding
 * runs from AskName through the name dialog to Add, which rewrites the stored list and refreshes
 * the list dialog if it is open. Opening runs from the list dialog's openRequested signal to Open
 * and on to the window. The pointers naming_ and listing_ tell whether a dialog is open, so each
 * kind exists at most once.
 */
#include "explore/BookmarkActions.h"

#include <QAction>
#include <QStatusBar>

#include "explore/BookmarkDialogs.h"
#include "explore/ExploreConfig.h"
#include "explore/ExploreWindow.h"
#include "platform/Application.h"

namespace {

constexpr int kMessageMs = 10000;

}  // namespace

TBookmarkActions::TBookmarkActions(TExploreWindow& window) : QObject(&window), window_(window) {
  add_ = new QAction(QStringLiteral("Add bookmark..."), &window);
  add_->setObjectName(QStringLiteral("addBookmark"));
  add_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  add_->setToolTip(QStringLiteral("Keeps the view shown under a name of your choice"));
  connect(add_, &QAction::triggered, this, Guarded([this](auto&&...) { AskName(); }));
  // Adding the action to the window makes its shortcut work there without a menu entry.
  window.addAction(add_);
  list_ = new QAction(QStringLiteral("Bookmarks..."), &window);
  list_->setObjectName(QStringLiteral("bookmarkList"));
  list_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
  list_->setToolTip(QStringLiteral("Lists the bookmarks to open, rename or delete them"));
  connect(list_, &QAction::triggered, this, Guarded([this](auto&&...) { ShowList(); }));
  window.addAction(list_);
}

QString TBookmarkActions::SuggestedName() const {
  const TExploreView& v = window_.Canvas()->View();
  return QStringLiteral("Row %1, entry %2, mod %3")
      .arg(v.CentreRow())
      .arg(v.CentreEntry())
      .arg(window_.Canvas()->Settings().Recipe.Rule.Modulus);
}

bool TBookmarkActions::Add(const QString& name) {
  QString error;
  std::vector<TBookmark> bookmarks = TExploreConfig::Bookmarks(error);
  // Stops here because SetBookmarks is given the whole list: going on after a failed read could
  // overwrite bookmarks that were not read.
  if (!error.isEmpty()) {
    window_.statusBar()->showMessage(QStringLiteral("Bookmark not added: %1").arg(error), kMessageMs);
    return false;
  }
  bookmarks.push_back({name.trimmed(), window_.LocationText()});
  if (!TExploreConfig::SetBookmarks(bookmarks, error)) {
    window_.statusBar()->showMessage(QStringLiteral("Bookmark not added: %1").arg(error), kMessageMs);
    return false;
  }
  window_.statusBar()->showMessage(QStringLiteral("Bookmark \"%1\" added").arg(name.trimmed()), kMessageMs);
  if (listing_ != nullptr) listing_->Reload();
  return true;
}

void TBookmarkActions::Open(const QString& name, const QString& location) {
  QString error;
  // The condition runs first, so error is already filled in when the failure text uses it.
  const QString said = window_.OpenLocation(location, error)
                           ? QStringLiteral("Opened the bookmark \"%1\"").arg(name)
                           : QStringLiteral("Bookmark \"%1\" not opened: %2").arg(name, error);
  window_.statusBar()->showMessage(said, kMessageMs);
}

void TBookmarkActions::AskName() {
  if (naming_ != nullptr) {
    naming_->raise();
    naming_->activateWindow();
    return;
  }
  naming_ = new TBookmarkNameDialog(QStringLiteral("Add bookmark"), SuggestedName(), &window_);
  naming_->setAttribute(Qt::WA_DeleteOnClose);
  // The dialog deletes itself after closing, so the pointer must be cleared here or the next call
  // would use a dead object. The name is read before that. Add takes the view's location now, not
  // when the dialog opened.
  connect(naming_, &QDialog::finished, this, Guarded([this](int result) {
            if (result == QDialog::Accepted) Add(naming_->Name());
            naming_ = nullptr;
          }));
  naming_->open();
}

void TBookmarkActions::ShowList() {
  if (listing_ == nullptr) {
    listing_ = new TBookmarksDialog(&window_);
    listing_->setAttribute(Qt::WA_DeleteOnClose);
    connect(listing_, &QDialog::finished, this, [this] { listing_ = nullptr; });
    connect(listing_, &TBookmarksDialog::openRequested, this,
            Guarded([this](const QString& name, const QString& location) { Open(name, location); }));
  } else {
    // An open list is read anew, as the configuration may have changed since.
    listing_->Reload();
  }
  // Shown with show(), not open(), so the window stays usable beside the list.
  listing_->show();
  listing_->raise();
  listing_->activateWindow();
}
