/*
 * Turns a double click on the drawing into a detached run of the explorer at the clicked cell. The
 * filter installed on the form maps the pointer to a row and entry, builds arguments from the
 * form's current settings and colours, and hands them with the search result to the launcher. The
 * launcher's answer is text whether it worked or not, and goes to the status line. Nothing is
 * cached between clicks: cell and arguments are both computed from the controls as they stand, so
 * they agree on the same Range.
 */
#include "window/ExploreLaunch.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QCheckBox>
#include <QMouseEvent>
#include <QObject>
#include <QProcess>
#include <algorithm>
#include <vector>

#include "picture/DrawingLayout.h"
#include "picture/TriangleView.h"
#include "picture/ViewLocation.h"
#include "platform/Application.h"
#include "platform/SpinEdit.h"
#include "window/Unit1.h"

namespace {

// The explorer's picture at the window's size, so that the scale is the drawing's.
constexpr int kViewWidth = static_cast<int>(kWindowArea.Right - kWindowArea.Left);
constexpr int kViewHeight = static_cast<int>(kWindowArea.Bottom - kWindowArea.Top);

class TDoubleClickFilter : public QObject {
 public:
  // The form is also the filter's QObject parent, so it deletes the filter and form_ stays valid
  // for as long as events arrive.
  explicit TDoubleClickFilter(TForm1* form) : QObject(form), form_(form) {}

 protected:
  // False passes the event on to the form, as for other buttons or a click outside the triangle.
  // Once a cell is found the event is consumed, even if the launch fails. Exceptions are shown
  // here because Qt does not support their leaving an event handler.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != form_ || event->type() != QEvent::MouseButtonDblClick) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const std::optional<TDrawnCell> cell = DrawnCellAt(*form_, mouse->position().toPoint());
    if (!cell) return false;
    try {
      form_->ShowNotice(StartExplorer(form_->ExplorerSearch(), ExploreArguments(*form_, *cell), *cell));
    } catch (const std::exception& e) {
      TApplication::ShowException(e);
    }
    return true;
  }

 private:
  TForm1* form_;
};

// The lowest byte comes first in the text, so 0x0000FF becomes "FF0000". Each part is padded to
// two digits, which keeps the result at six.
QString Hex(TColor c) {
  return QStringLiteral("%1%2%3")
      .arg(c & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((c >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((c >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
      .toUpper();
}

}  // namespace

void InstallExploreLauncher(TForm1* form) { form->installEventFilter(new TDoubleClickFilter(form)); }

std::optional<TDrawnCell> DrawnCellAt(const TForm1& form, QPoint at) {
  const TDrawingArea area{form.AreaLeft, form.AreaRight, form.AreaTop, form.AreaBottom};
  if (at.x() < area.Left || at.x() >= area.Right || at.y() < area.Top || at.y() >= area.Bottom) return std::nullopt;
  const int range = form.RangeSpinEdit->Value();
  const TDrawingLayout layout(area, range);
  // The last row whose extent starts at or above the pixel (later rows paint over earlier ones).
  TRowTracker rows(area, layout);
  // Extents may overlap, so the search goes on after a hit: with row 5 at 40 to 44 and row 6 at 43
  // to 47, y = 43 gives row 6. Stopping at the first Top below the pixel relies on tops that do
  // not decrease. Row 0 stands when no later row matches.
  int row = 0;
  for (int n = 1; n < range; ++n) {
    const TRowExtent e = rows.Next(n);
    if (e.Top > at.y()) break;
    if (at.y() < e.Bottom) row = n;
  }
  std::vector<int> X(static_cast<std::size_t>(layout.BoundaryCount(row)));
  layout.Boundaries(row, X);
  const int items = layout.PaintedCount(row);
  // An item lies between two neighbouring boundaries, the right one excluded: with 10, 14, 18, x =
  // 14 belongs to item 1. The second condition keeps j + 1 inside X.
  for (int j = 0; j < items && j + 1 < static_cast<int>(X.size()); ++j) {
    if (at.x() >= X[static_cast<std::size_t>(j)] && at.x() < X[static_cast<std::size_t>(j) + 1]) {
      return TDrawnCell{row, std::min(layout.EntryOf(j), row)};
    }
  }
  return std::nullopt;
}

QStringList ExploreArguments(const TForm1& form, TDrawnCell cell) {
  const int range = form.RangeSpinEdit->Value();
  const std::int32_t modulus = form.ModSpinEdit->Value();
  // The drawing's scale, (range + 1) rows over the height; the cell at the middle.
  const TRatio scale = TRatio::Of(static_cast<std::uint64_t>(range) + 1, kViewHeight);
  // Converts pixels to rows by the scale, rounding down: at 1/4 row per pixel, 200 pixels give 50.
  const auto half = [&](std::uint64_t pixels) {
    return static_cast<std::int64_t>(pixels * scale.Num / scale.Den);
  };
  const std::int64_t top = std::max<std::int64_t>(cell.Row - half(kViewHeight / 2), 0);
  // Horizontal positions count in half entries: one entry to the right adds 2, one row down takes
  // off 1. Row 10, entry 4 gives -1 before the shift. Half the view's width in entries is its
  // whole width in half entries, hence kViewWidth undivided. Unlike top, left may be negative.
  const std::int64_t left = 2LL * cell.Entry - cell.Row + 1 - half(kViewWidth);
  TViewLocation l;
  l.Recipe = form.Recipe();
  l.Recipe.Colors.clear();  // they go beside the location, as --colors
  l.View = TTriangleView::OfScale(static_cast<std::uint64_t>(top), left, scale, kViewWidth, kViewHeight);
  QStringList colors;
  // At least the swatches' colours are sent even for a small modulus, but no more than the table
  // holds.
  const std::size_t count = std::min(form.Colors.size(), static_cast<std::size_t>(std::max(modulus, kSwatchCount)));
  for (std::size_t i = 0; i < count; ++i) colors << Hex(form.Colors[i]);
  // The explorer outlines the cell and keeps it at the middle of a window of any size.
  return {QStringLiteral("--location=") + QString::fromStdString(FormatLocation(l)),
          QStringLiteral("--colors=") + colors.join(QLatin1Char(',')),
          QStringLiteral("--mark=%1,%2").arg(cell.Row).arg(cell.Entry)};
}

TExplorerSearch FindExplorer(const QString& folder, const QString& path) {
  static const QString kName = QStringLiteral("corvana-explore");
  TExplorerSearch search;
  QStringList places{QDir::cleanPath(folder), QDir::cleanPath(folder + QStringLiteral("/../explore"))};
  // Empty parts are dropped, so "/usr/bin::/bin" adds two folders and not the current one.
  for (const QString& place : path.split(QLatin1Char(':'), Qt::SkipEmptyParts)) places << QDir::cleanPath(place);
  for (const QString& place : places) {
    // A folder listed twice is tried and reported once; cleaning the paths first lets different
    // spellings match.
    if (search.Places.contains(place)) continue;
    search.Places << place;
    const QFileInfo info(QDir(place).filePath(kName));
    if (info.isFile() && info.isExecutable()) {
      search.Program = info.absoluteFilePath();
      break;
    }
  }
  return search;
}

TExplorerSearch FindExplorer() {
  return FindExplorer(QCoreApplication::applicationDirPath(), qEnvironmentVariable("PATH"));
}

// "Opened" means that the process started, not that it accepted its arguments.
QString StartExplorer(const TExplorerSearch& found, const QStringList& arguments, TDrawnCell cell) {
  if (found.Program.isEmpty()) {
    return QStringLiteral("Cannot open the explorer: no corvana-explore in %1").arg(found.Places.join(QStringLiteral(", ")));
  }
  QProcess process;
  process.setProgram(found.Program);
  process.setArguments(arguments);
  process.setStandardInputFile(QProcess::nullDevice());
  if (!process.startDetached()) {
    return QStringLiteral("Cannot open the explorer: %1: %2").arg(found.Program, process.errorString());
  }
  return QStringLiteral("Opened %1 at row %2, entry %3").arg(found.Program).arg(cell.Row).arg(cell.Entry);
}
