/*
 * Carries the window's place from one run to the next by way of TExploreConfig. Start applies what
 * was kept and then what the command line asks, in an order where the later step wins. An event
 * filter on the window and the application's quit signal both lead to Keep, and `kept_` stops the
 * quit from saving again after a close.
 */
#include "explore/ExploreSession.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>
#include <cstdio>

#include "explore/ExploreConfig.h"
#include "explore/ExploreWindow.h"
#include "palette/ColorTableText.h"

namespace {

constexpr int kMessageMs = 15000;

}  // namespace

// The window is also the parent, so it deletes this object.
TExploreSession::TExploreSession(TExploreWindow& window) : QObject(&window), window_(window) {
  window.installEventFilter(this);
  // A quit that does not close the window first (the session's end) keeps the place too.
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
    if (!kept_) Keep();
  });
}

void TExploreSession::Keep() {
  QString error;
  // The window closes either way; the reason goes where the user of a
  // closing window can still see it.
  if (!Save(error)) std::fprintf(stderr, "corvana-explore: the view was not kept: %s\n", error.toUtf8().constData());
  // Set after a failure too, so that the quit does not try again and print the same message twice.
  kept_ = true;
}

bool TExploreSession::Start(const TStart& start, QString& error) {
  RestoreSize();
  window_.show();
  // A kept view that fails to open does not stop the start.
  if (!start.Home && start.Location.isEmpty()) RestoreView();
  // On failure the window is already shown, but the given colours and mark are not applied.
  if (!start.Location.isEmpty() && !window_.OpenLocation(start.Location, error)) return false;
  if (!start.Colors.empty()) window_.SetColors(start.Colors);
  if (start.Mark) window_.Canvas()->Mark(start.Mark->Row, start.Mark->Entry);
  return true;
}

void TExploreSession::RestoreSize() {
  QString error;
  const std::optional<TExploreConfig::TSession> s = TExploreConfig::Session(error);
  // An unreadable file passes silently here; RestoreView, when it runs, reads the same file and
  // reports it.
  if (!s || !s->Size.isValid()) return;
  QSize size = s->Size;
  // A kept 3000 x 2000 on a screen with 1920 x 1040 free becomes 1920 x 1040. The minimum is
  // applied afterwards, so it wins on a very small screen.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) size = size.boundedTo(screen->availableSize());
  window_.resize(size.expandedTo(window_.minimumSizeHint()));
  if (s->Maximized) window_.setWindowState(window_.windowState() | Qt::WindowMaximized);
}

bool TExploreSession::RestoreView() {
  QString error;
  const std::optional<TExploreConfig::TSession> s = TExploreConfig::Session(error);
  const auto fail = [this](const QString& why) {
    window_.statusBar()->showMessage(QStringLiteral("The last view was not restored: %1").arg(why), kMessageMs);
    return false;
  };
  if (!error.isEmpty()) return fail(error);
  if (!s || s->Location.isEmpty()) return false;
  std::vector<TColor> colors;
  // The colours are parsed before the location is opened, so a bad table leaves the view
  // untouched.
  if (!s->Colors.isEmpty() && !ParseColorTable(s->Colors.toStdString(), colors)) {
    return fail(QStringLiteral("its colours (%1) are not RRGGBB values separated by commas").arg(s->Colors));
  }
  if (!window_.OpenLocation(s->Location, error)) return fail(error);
  if (!colors.empty()) window_.SetColors(colors);
  return true;
}

bool TExploreSession::Save(QString& error) {
  TExploreConfig::TSession s;
  s.Location = window_.LocationText();
  if (const std::optional<std::vector<TColor>> colors = window_.OwnColors()) {
    s.Colors = QString::fromStdString(FormatColorTable(*colors));
  }
  s.Maximized = window_.isMaximized();
  // The size of a maximized or full-screen window is the screen's; the normal size is what it
  // should return to.
  s.Size = window_.isMaximized() || window_.isFullScreen() ? window_.normalGeometry().size() : window_.size();
  return TExploreConfig::SetSession(s, error);
}

bool TExploreSession::eventFilter(QObject* watched, QEvent* event) {
  // The filter runs before the window handles the close, and returning false lets the event go on
  // to it.
  if (watched == &window_ && event->type() == QEvent::Close) Keep();
  return false;
}
