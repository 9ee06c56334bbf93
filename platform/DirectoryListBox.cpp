/*
 * Shows one directory as a list of its ancestors, itself and its subdirectories, and moves to
 * another when an entry is opened. Double click and Enter both go through OpenCurrentItem to
 * SetDirectory, which checks the target before it replaces directory_ and has Fill rebuild every
 * item from it. Each item carries its path and depth as data: the path is what opening reads, the
 * depth is what the delegate turns into indentation.
 */
#include "platform/DirectoryListBox.h"

#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <algorithm>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "platform/Application.h"
#include "platform/FolderIcons.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kLevelRole = Qt::UserRole + 1;

// Draws each entry shifted right by its depth, so that the names themselves
// carry no indentation and typing a name's first letters finds it.
class TIndentingDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem shifted = option;
    // Only the left edge moves: an entry at level 3 starts 18 pixels further right and still ends
    // at the same right edge.
    shifted.rect.setLeft(option.rect.left() + Indent(index));
    QStyledItemDelegate::paint(painter, shifted, index);
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    return {size.width() + Indent(index), size.height()};
  }

 private:
  static int Indent(const QModelIndex& index) {
    return index.data(kLevelRole).toInt() * TDirectoryListBox::kIndentPerLevel;
  }
};

// A name as the list shows it, on one line: bytes that are no UTF-8 and
// control characters, a line break among them, show as replacement characters.
QString DisplayName(const std::string& name) {
  QString shown = QFile::decodeName(QByteArray::fromStdString(name));
  for (QChar& c : shown) {
    if (c.category() == QChar::Other_Control) c = QChar::ReplacementCharacter;
  }
  return shown;
}

QString DisplayName(const fs::path& p) {
  const std::string name = p.filename().native();
  // The root has no filename, so its whole path, "/", is shown instead.
  return DisplayName(name.empty() ? p.native() : name);
}

// A subdirectory to list: its name as shown, and as the bytes it has.
struct TEntry {
  QString Shown;
  std::string Name;
};

// By the shown name regardless of case, then by the bytes, so that names
// that look alike still come in one order.
bool ListedBefore(const TEntry& a, const TEntry& b) {
  const int byShown = QString::compare(a.Shown, b.Shown, Qt::CaseInsensitive);
  // "Docs" and "docs" compare equal as shown, so their bytes decide: "D" (0x44) comes before "d"
  // (0x64).
  return byShown != 0 ? byShown < 0 : a.Name < b.Name;
}

// The path is kept as raw bytes, not as the text shown: a name that is not valid UTF-8 is
// displayed with replacement characters and could not be turned back into the path to open.
QByteArray NativeBytes(const fs::path& p) { return QByteArray::fromStdString(p.native()); }

fs::path PathOf(const QListWidgetItem* item) {
  return fs::path(item->data(kPathRole).toByteArray().toStdString());
}

}  // namespace

TDirectoryListBox::TDirectoryListBox(QWidget* parent)
    : QListWidget(parent),
      openIcon_(FolderIcon(TFolderPicture::Open)),
      currentIcon_(FolderIcon(TFolderPicture::Current)),
      closedIcon_(FolderIcon(TFolderPicture::Closed)) {
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setIconSize(QSize(16, 14));
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The view does not take ownership of a delegate; the parent given here deletes it.
  setItemDelegate(new TIndentingDelegate(this));
  connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    setCurrentItem(item);
    OpenCurrentItemShowingFailure();
  });
}

void TDirectoryListBox::SetItemHeight(int height) {
  itemHeight_ = height;
  Fill();
}

void TDirectoryListBox::SetDirectory(const fs::path& directory) {
  std::error_code ec;
  // Normalizing works on the text alone: "/usr/lib/../share/" becomes "/usr/share/", whose empty
  // filename then makes the parent, "/usr/share", the target. A symbolic link before ".." is not
  // followed.
  fs::path target = fs::absolute(directory, ec).lexically_normal();
  if (ec) throw std::runtime_error("Cannot open directory " + directory.string() + ": " + ec.message());
  // A trailing separator (other than the root's) names the same directory.
  if (target.has_relative_path() && target.filename().empty()) target = target.parent_path();
  if (!fs::is_directory(target, ec)) {
    throw std::runtime_error("Cannot open directory " + target.string() + ": " +
                             (ec ? ec.message() : std::string("not a directory")));
  }
  // A directory can exist and still refuse to be read. Opening it here, without
  // skip_permission_denied, turns that into an error while the old directory and list are still in
  // place.
  fs::directory_iterator probe(target, ec);
  if (ec) throw std::runtime_error("Cannot open directory " + target.string() + ": " + ec.message());
  directory_ = target;
  Fill();
}

void TDirectoryListBox::Fill() {
  // Nothing has been entered yet, as when SetItemHeight is called before the first SetDirectory;
  // the new height is then used by the later fill.
  if (directory_.empty()) return;
  std::vector<fs::path> chain;
  for (fs::path p = directory_;; p = p.parent_path()) {
    chain.push_back(p);
    // The root is its own parent, which ends the walk. For "/usr/share" the chain is "/usr/share",
    // "/usr", "/", and reversed it gives levels 0 to 2, with the subdirectories at level 3.
    if (p == p.parent_path()) break;
  }
  std::reverse(chain.begin(), chain.end());

  std::vector<TEntry> subdirectories;
  std::error_code ec;
  // Errors go to ec instead of being thrown: a directory that fails to open yields no entries, and
  // a failure midway ends the loop with those found so far.
  for (fs::directory_iterator it(directory_, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    std::string name = it->path().filename().native();
    if (!name.empty() && name[0] == '.') continue;
    // is_directory follows symbolic links, so a link to a directory is listed and a dangling one
    // is not. Braces evaluate left to right, so DisplayName reads the name before it is moved
    // from.
    if (it->is_directory(typeError) && !typeError) subdirectories.push_back({DisplayName(name), std::move(name)});
  }
  std::sort(subdirectories.begin(), subdirectories.end(), ListedBefore);

  setUpdatesEnabled(false);
  clear();
  const auto add = [&](const fs::path& p, const QString& shown, const QIcon& icon, int level) {
    auto* item = new QListWidgetItem(icon, shown);
    item->setData(kPathRole, NativeBytes(p));
    item->setData(kLevelRole, level);
    item->setToolTip(DisplayName(p.native()));
    item->setSizeHint(QSize(0, itemHeight_));
    addItem(item);
    return item;
  };
  QListWidgetItem* current = nullptr;
  for (std::size_t level = 0; level < chain.size(); ++level) {
    const bool last = level + 1 == chain.size();
    QListWidgetItem* item =
        add(chain[level], DisplayName(chain[level]), last ? currentIcon_ : openIcon_, static_cast<int>(level));
    if (last) current = item;
  }
  for (const TEntry& entry : subdirectories) {
    add(directory_ / entry.Name, entry.Shown, closedIcon_, static_cast<int>(chain.size()));
  }
  // The chain holds at least directory_ itself, so current is set by now. Highlighting it means
  // that Enter right after a fill lists the same directory again.
  setCurrentItem(current);
  scrollToItem(current);
  setUpdatesEnabled(true);
}

bool TDirectoryListBox::LeaveVanishedDirectory() {
  std::error_code ec;
  // A directory that still exists but can no longer be read counts as there: only its
  // disappearance or replacement leads upwards.
  if (directory_.empty() || fs::is_directory(directory_, ec)) return false;
  // Each failed SetDirectory leaves directory_ unchanged, so the climb goes on from p. If "/a/b/c"
  // vanished together with "/a/b", "/a/b" is tried first, then "/a".
  for (fs::path p = directory_.parent_path();; p = p.parent_path()) {
    try {
      SetDirectory(p);
      return true;
    } catch (const std::exception&) {
      if (p == p.parent_path()) throw;  // not even the root can be entered
    }
  }
}

void TDirectoryListBox::OpenCurrentItem() {
  const QListWidgetItem* item = currentItem();
  if (item == nullptr) return;
  // PathOf copies the path out of the item first; the refill inside SetDirectory deletes all
  // items, so item must not be used after this call.
  SetDirectory(PathOf(item));
}

void TDirectoryListBox::OpenCurrentItemShowingFailure() {
  try {
    OpenCurrentItem();
  } catch (const std::exception& e) {
    // Refilled before the failure is shown, because the message box blocks until it is closed and
    // the stale entry would stay visible behind it.
    Fill();
    TApplication::ShowException(e);
  }
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    OpenCurrentItemShowingFailure();
    event->accept();
    return;
  }
  QListWidget::keyPressEvent(event);
}
