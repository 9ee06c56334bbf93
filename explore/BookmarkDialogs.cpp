/*
 * Builds the name dialog and the list dialog for bookmarks. The list dialog keeps bookmarks_ and
 * the list's rows in step, index for index, and its methods rely on that to get from the current
 * row to a bookmark. Renaming and deleting both go through Change, which reads the configuration,
 * edits that copy, writes it and only then shows it. Opening changes nothing here: it emits a
 * signal and leaves the rest to the receiver.
 */
#include "explore/BookmarkDialogs.h"

#include <algorithm>
#include <cstddef>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Application.h"

TBookmarkNameDialog::TBookmarkNameDialog(const QString& title, const QString& name, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(title);
  setObjectName(QStringLiteral("bookmarkName"));
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(QStringLiteral("Name of the bookmark:"), this);
  field_ = new QLineEdit(name, this);
  field_->setObjectName(QStringLiteral("bookmarkNameField"));
  field_->setAccessibleName(QStringLiteral("Name of the bookmark"));
  field_->selectAll();
  label->setBuddy(field_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(label);
  layout->addWidget(field_);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  const auto check = [this, ok] { ok->setEnabled(!Name().isEmpty()); };
  connect(field_, &QLineEdit::textChanged, this, check);
  // Run once by hand, since textChanged does not fire for the text the field was created with; an
  // empty starting name thus has OK off at once.
  check();
  setMinimumWidth(360);
}

// Trimmed here, so the OK check and the callers judge the same text: three spaces count as empty.
QString TBookmarkNameDialog::Name() const { return field_->text().trimmed(); }

TBookmarksDialog::TBookmarksDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Bookmarks"));
  setObjectName(QStringLiteral("bookmarks"));
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("bookmarkList"));
  list_->setAccessibleName(QStringLiteral("Bookmarks"));
  layout->addWidget(list_, 1);
  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("bookmarkMessage"));
  message_->setWordWrap(true);
  // As tall as its lines, the list giving way.
  message_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  message_->setStyleSheet(QStringLiteral("color: #b00000"));
  layout->addWidget(message_);
  auto* row = new QHBoxLayout;
  open_ = new QPushButton(QStringLiteral("&Open"), this);
  rename_ = new QPushButton(QStringLiteral("&Rename..."), this);
  delete_ = new QPushButton(QStringLiteral("&Delete"), this);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  open_->setToolTip(QStringLiteral("Shows the bookmark's view"));
  rename_->setToolTip(QStringLiteral("Gives the bookmark another name"));
  delete_->setToolTip(QStringLiteral("Removes the bookmark"));
  for (QPushButton* b : {open_, rename_, delete_}) row->addWidget(b);
  row->addStretch(1);
  row->addWidget(close);
  layout->addLayout(row);
  // Makes Return press Open.
  open_->setDefault(true);
  connect(open_, &QPushButton::clicked, this, Guarded([this](auto&&...) { OpenCurrent(); }));
  connect(rename_, &QPushButton::clicked, this, Guarded([this](auto&&...) { AskRename(); }));
  connect(delete_, &QPushButton::clicked, this, Guarded([this](auto&&...) { DeleteCurrent(); }));
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  connect(list_, &QListWidget::itemActivated, this, Guarded([this](auto&&...) { OpenCurrent(); }));
  // Keeps the buttons in line with the row as the selection moves.
  connect(list_, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
  resize(520, 360);
  // Comes last because it fills the list and sets the message and buttons, which must all exist by
  // then.
  Reload();
}

void TBookmarksDialog::Reload() {
  QString error;
  bookmarks_ = TExploreConfig::Bookmarks(error);
  // Set before Fill, which shows its hint about having no bookmarks only when the message is
  // empty, so a read error is not covered up.
  message_->setText(error);
  Fill();
}

void TBookmarksDialog::Fill() {
  // Read before clear(), which drops the current row.
  const int at = list_->currentRow();
  list_->clear();
  for (const TBookmark& b : bookmarks_) {
    const QString problem = BookmarkProblem(b);
    // Giving the list as parent appends the item, so rows follow the order of bookmarks_.
    auto* item = new QListWidgetItem(problem.isEmpty() ? b.Name
                                                       : QStringLiteral("%1 (unreadable: %2)").arg(b.Name, problem),
                                     list_);
    item->setToolTip(problem.isEmpty() ? b.Location : QStringLiteral("Cannot be opened: %1").arg(problem));
    // Only the colour is dimmed; the item can still be selected, to be renamed or deleted.
    if (!problem.isEmpty()) item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
  }
  // Keeps the same row number where it can: after the last of five is deleted, row 4 becomes 3,
  // and -1 becomes 0. The empty case is left out because std::clamp needs its upper bound not to
  // be below the lower.
  if (!bookmarks_.empty()) list_->setCurrentRow(std::clamp(at, 0, static_cast<int>(bookmarks_.size()) - 1));
  if (bookmarks_.empty() && message_->text().isEmpty()) {
    message_->setText(QStringLiteral("No bookmarks yet: Ctrl+D adds one for the view shown."));
  }
  // Called directly as well, because an empty list selects no row whose signal could switch the
  // buttons off.
  UpdateButtons();
}

void TBookmarksDialog::UpdateButtons() {
  const int at = list_->currentRow();
  const bool any = at >= 0 && at < static_cast<int>(bookmarks_.size());
  // The bounds test comes first, so the bookmark is looked up only for a valid row.
  open_->setEnabled(any && BookmarkProblem(bookmarks_[static_cast<std::size_t>(at)]).isEmpty());
  rename_->setEnabled(any);
  delete_->setEnabled(any);
}

bool TBookmarksDialog::Change(const std::function<void(std::vector<TBookmark>&, std::size_t)>& change) {
  const int at = list_->currentRow();
  if (at < 0 || at >= static_cast<int>(bookmarks_.size())) return false;
  // A copy, because bookmarks_ may be replaced below while the message still needs the name.
  const TBookmark chosen = bookmarks_[static_cast<std::size_t>(at)];
  // The file as it is now: another window may have changed it since it was listed.
  QString error;
  std::vector<TBookmark> now = TExploreConfig::Bookmarks(error);
  if (!error.isEmpty()) {
    message_->setText(QStringLiteral("Bookmarks not changed: %1").arg(error));
    return false;
  }
  // Looked up by value, as the row number may no longer fit: if another window deleted an earlier
  // bookmark, the one listed at row 2 is now at index 1.
  const auto found = std::find(now.begin(), now.end(), chosen);
  if (found == now.end()) {
    bookmarks_ = std::move(now);
    // Fill comes before the message, as it may set its own text when the list is now empty.
    Fill();
    message_->setText(QStringLiteral("\"%1\" was changed or deleted in another window; the list is read anew")
                          .arg(chosen.Name));
    return false;
  }
  // Only the fresh copy is edited. bookmarks_ takes it over after the write succeeds, so a failed
  // write leaves the list as it was.
  change(now, static_cast<std::size_t>(found - now.begin()));
  if (!TExploreConfig::SetBookmarks(now, error)) {
    message_->setText(QStringLiteral("Bookmarks not changed: %1").arg(error));
    return false;
  }
  bookmarks_ = std::move(now);
  // Cleared before Fill, so that the hint can appear once the last bookmark is deleted.
  message_->clear();
  Fill();
  return true;
}

bool TBookmarksDialog::OpenCurrent() {
  const int at = list_->currentRow();
  if (at < 0 || at >= static_cast<int>(bookmarks_.size())) return false;
  const TBookmark& b = bookmarks_[static_cast<std::size_t>(at)];
  // Checked again although the button is off for such a row, because activating the item in the
  // list gets here without the button.
  if (const QString problem = BookmarkProblem(b); !problem.isEmpty()) {
    message_->setText(QStringLiteral("\"%1\" cannot be opened: %2").arg(b.Name, problem));
    return false;
  }
  emit openRequested(b.Name, b.Location.trimmed());
  return true;
}

bool TBookmarksDialog::RenameCurrent(const QString& name) {
  // A blank name is refused without a message.
  if (name.trimmed().isEmpty()) return false;
  return Change([&name](std::vector<TBookmark>& bookmarks, std::size_t at) { bookmarks[at].Name = name.trimmed(); });
}

// Fill keeps the row number, so the bookmark after the deleted one becomes current: deleting row 1
// of four selects the former row 2.
bool TBookmarksDialog::DeleteCurrent() {
  return Change([](std::vector<TBookmark>& bookmarks, std::size_t at) {
    bookmarks.erase(bookmarks.begin() + static_cast<std::ptrdiff_t>(at));
  });
}

void TBookmarksDialog::AskRename() {
  const int at = list_->currentRow();
  // Does nothing while a rename dialog is already open.
  if (at < 0 || at >= static_cast<int>(bookmarks_.size()) || renaming_ != nullptr) return;
  renaming_ = new TBookmarkNameDialog(QStringLiteral("Rename bookmark"), bookmarks_[static_cast<std::size_t>(at)].Name,
                                      this);
  renaming_->setAttribute(Qt::WA_DeleteOnClose);
  // RenameCurrent acts on the row that is current on acceptance; open() makes the dialog modal to
  // this window, so the user cannot pick another row meanwhile. The name is read before the
  // pointer is cleared, and clearing is needed because the dialog deletes itself.
  connect(renaming_, &QDialog::finished, this, Guarded([this](int result) {
            if (result == QDialog::Accepted) RenameCurrent(renaming_->Name());
            renaming_ = nullptr;
          }));
  renaming_->open();
}
