/*
 * Brings locations from the clipboard and from drops into the window. The paste action and dropped
 * text go straight to OpenText; a dropped file first has its location read by PictureLocation and
 * then takes the same path. OpenText checks the prefix, lets the window open the text and reports
 * the outcome on the status bar. Drops arrive through an event filter installed on the window.
 */
#include "explore/LocationInput.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QStatusBar>
#include <QUrl>

#include "explore/ExploreWindow.h"
#include "explore/PictureLocation.h"
#include "platform/Application.h"

namespace {

constexpr int kMessageMs = 10000;

// How much of text that is not a location the message quotes.
constexpr int kQuoted = 40;

// Decides from the kind of data alone, so a drag is accepted before its content is known;
// OpenDropped explains a refusal later. Web addresses count only if the data also has text.
bool Droppable(const QMimeData* data) {
  if (data == nullptr) return false;
  if (data->hasUrls()) {
    for (const QUrl& url : data->urls()) {
      if (url.isLocalFile()) return true;
    }
  }
  return data->hasText();
}

QString Capitalized(QString text) {
  if (!text.isEmpty()) text[0] = text[0].toUpper();
  return text;
}

QString Quoted(const QString& text) {
  QString line = text.simplified();
  // The dots count towards the limit: 37 characters are kept and 3 added, 40 in all.
  if (line.size() > kQuoted) line = line.left(kQuoted - 3) + QStringLiteral("...");
  return QStringLiteral("\"%1\"").arg(line);
}

}  // namespace

TLocationInput::TLocationInput(TExploreWindow& window) : QObject(&window), window_(window) {
  paste_ = new QAction(QStringLiteral("Paste location"), &window);
  paste_->setObjectName(QStringLiteral("pasteLocation"));
  paste_->setShortcut(QKeySequence::Paste);
  paste_->setToolTip(QStringLiteral("Opens the location string on the clipboard"));
  connect(paste_, &QAction::triggered, this, Guarded([this](auto&&...) {
            OpenText(QApplication::clipboard()->text(), QStringLiteral("the clipboard"));
          }));
  window.addAction(paste_);
  window.setAcceptDrops(true);
  window.installEventFilter(this);
}

void TLocationInput::Say(const QString& text) { window_.statusBar()->showMessage(text, kMessageMs); }

bool TLocationInput::OpenText(const QString& text, const QString& from) {
  if (text.trimmed().isEmpty()) {
    Say(QStringLiteral("%1 holds no text: nothing to open").arg(Capitalized(from)));
    return false;
  }
  // Tested here so that the message can quote the foreign text; errors inside a real location come
  // from the window instead.
  if (!text.trimmed().startsWith(QString::fromLatin1(TViewLocation::kPrefix.data(),
                                                     static_cast<qsizetype>(TViewLocation::kPrefix.size())))) {
    Say(QStringLiteral("%1 holds %2, which is not a location (a location starts with \"corvana:\")")
            .arg(Capitalized(from), Quoted(text)));
    return false;
  }
  QString error;
  if (!window_.OpenLocation(text, error)) {
    Say(QStringLiteral("%1 holds no location that can be opened: %2").arg(Capitalized(from), error));
    return false;
  }
  Say(QStringLiteral("Opened the location from %1").arg(from));
  return true;
}

bool TLocationInput::OpenDropped(const QMimeData& data) {
  if (data.hasUrls()) {
    for (const QUrl& url : data.urls()) {
      // The first local file decides: if it holds no location, neither later files nor the text
      // are tried. Without a local file the loop falls through to the text.
      if (!url.isLocalFile()) continue;
      const QString path = url.toLocalFile();
      QString error;
      const QString location = PictureLocation(path, error);
      if (location.isEmpty()) {
        Say(QStringLiteral("Not opened: %1").arg(error));
        return false;
      }
      return OpenText(location, QFileInfo(path).fileName());
    }
  }
  if (data.hasText()) return OpenText(data.text(), QStringLiteral("the text dropped"));
  Say(QStringLiteral("Not opened: only a location string or a PNG saved with one can be dropped here"));
  return false;
}

// Returning false lets the event go on to the window as usual; true ends it here.
bool TLocationInput::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &window_) return false;
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types.
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (!Droppable(drag->mimeData())) return false;
      drag->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (!Droppable(drop->mimeData())) return false;
      drop->acceptProposedAction();
      // The result can be ignored, as the status bar has already told the user.
      OpenDropped(*drop->mimeData());
      return true;
    }
    default:
      return false;
  }
}
