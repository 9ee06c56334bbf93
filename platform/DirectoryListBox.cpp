#include "platform/DirectoryListBox.h"

#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "platform/Application.h"
#include "platform/FolderIcons.h"

namespace fs = std::filesystem;

namespace {

constexpr int kIndentPerLevel = 6;
constexpr int kPathRole = Qt::UserRole;

QString DisplayName(const fs::path& p) {
  const std::string name = p.filename().native();
  return QFile::decodeName(QByteArray::fromStdString(name.empty() ? p.native() : name));
}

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
  fs::path target = fs::absolute(directory, ec).lexically_normal();
  if (ec) throw std::runtime_error("Cannot open directory " + directory.string() + ": " + ec.message());
  // A trailing separator (other than the root's) names the same directory.
  if (target.has_relative_path() && target.filename().empty()) target = target.parent_path();
  if (!fs::is_directory(target, ec)) {
    throw std::runtime_error("Cannot open directory " + target.string() + ": " +
                             (ec ? ec.message() : std::string("not a directory")));
  }
  fs::directory_iterator probe(target, ec);
  if (ec) throw std::runtime_error("Cannot open directory " + target.string() + ": " + ec.message());
  directory_ = target;
  Fill();
}

void TDirectoryListBox::Fill() {
  if (directory_.empty()) return;
  std::vector<fs::path> chain;
  for (fs::path p = directory_;; p = p.parent_path()) {
    chain.push_back(p);
    if (p == p.parent_path()) break;
  }
  std::reverse(chain.begin(), chain.end());

  std::vector<std::string> subdirectories;
  std::error_code ec;
  for (fs::directory_iterator it(directory_, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    const std::string name = it->path().filename().native();
    if (!name.empty() && name[0] == '.') continue;
    if (it->is_directory(typeError) && !typeError) subdirectories.push_back(name);
  }
  std::sort(subdirectories.begin(), subdirectories.end(), [](const std::string& a, const std::string& b) {
    return QString::compare(QFile::decodeName(QByteArray::fromStdString(a)),
                            QFile::decodeName(QByteArray::fromStdString(b)), Qt::CaseInsensitive) < 0;
  });

  setUpdatesEnabled(false);
  clear();
  const QSize hint(0, itemHeight_);
  const auto add = [&](const fs::path& p, const QIcon& icon, int level) {
    auto* item = new QListWidgetItem(icon, QString(level * kIndentPerLevel / 3, QLatin1Char(' ')) + DisplayName(p));
    item->setData(kPathRole, NativeBytes(p));
    item->setSizeHint(hint);
    addItem(item);
    return item;
  };
  QListWidgetItem* current = nullptr;
  for (std::size_t level = 0; level < chain.size(); ++level) {
    const bool last = level + 1 == chain.size();
    QListWidgetItem* item = add(chain[level], last ? currentIcon_ : openIcon_, static_cast<int>(level));
    if (last) current = item;
  }
  for (const std::string& name : subdirectories) add(directory_ / name, closedIcon_, static_cast<int>(chain.size()));
  setCurrentItem(current);
  scrollToItem(current);
  setUpdatesEnabled(true);
}

void TDirectoryListBox::OpenCurrentItem() {
  const QListWidgetItem* item = currentItem();
  if (item == nullptr) return;
  SetDirectory(PathOf(item));
}

void TDirectoryListBox::OpenCurrentItemShowingFailure() {
  try {
    OpenCurrentItem();
  } catch (const std::exception& e) {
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
