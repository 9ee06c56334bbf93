/*
 * Shows a table of inputs and their effects in a panel over the middle of the picture. SetRows
 * fills it; Open, Close and Toggle show and hide it and report changes by openChanged. Place works
 * out size and position, and runs again when the rows change or when the event filter sees the
 * picture resized.
 */
#include "explore/HelpOverlay.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <QVBoxLayout>

namespace {

// Room left around the panel inside the picture, and its widest, in pixels.
constexpr int kMargin = 12;
constexpr int kMaxWidth = 720;

}  // namespace

THelpOverlay::THelpOverlay(QWidget* picture) : QFrame(picture) {
  setObjectName(QStringLiteral("help"));
  setFocusPolicy(Qt::NoFocus);
  setAccessibleName(QStringLiteral("Help: mouse and keys"));
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor(255, 255, 255, 245));
  colours.setColor(QPalette::WindowText, Qt::black);
  setPalette(colours);
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("<b>Mouse and keys</b>"), this);
  layout->addWidget(title);
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_ = scroll;
  scroll->viewport()->setAutoFillBackground(false);
  table_ = new QLabel(scroll);
  table_->setObjectName(QStringLiteral("helpTable"));
  table_->setTextFormat(Qt::RichText);
  table_->setAutoFillBackground(false);
  table_->setWordWrap(true);
  scroll->setWidget(table_);
  layout->addWidget(scroll, 1);
  layout->addWidget(new QLabel(QStringLiteral("F1, ? or Escape closes this help."), this));
  hide();
  picture->installEventFilter(this);
}

void THelpOverlay::SetRows(const std::vector<THelpRow>& rows) {
  QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\">");
  QStringList lines;
  for (const THelpRow& r : rows) {
    // The escaping keeps a key such as < from being read as a tag. Both texts go into one arg
    // call, so a %2 inside the first is not replaced.
    html += QStringLiteral("<tr><td><b>%1</b>&nbsp;&nbsp;</td><td>%2</td></tr>")
                .arg(r.Input.toHtmlEscaped(), r.Does.toHtmlEscaped());
    lines << QStringLiteral("%1: %2").arg(r.Input, r.Does);
  }
  html += QStringLiteral("</table>");
  table_->setText(html);
  text_ = lines.join(QLatin1Char('\n'));
  setAccessibleDescription(text_);
  Place();
}

void THelpOverlay::Open() {
  if (isVisible()) return;
  Place();
  show();
  raise();
  emit openChanged(true);
}

void THelpOverlay::Close() {
  if (!isVisible()) return;
  hide();
  emit openChanged(false);
}

void THelpOverlay::Toggle() {
  if (isVisible()) Close();
  else Open();
}

void THelpOverlay::Place() {
  // As wide as the picture allows up to kMaxWidth, the descriptions wrapped
  // to that, and as high as they need or the picture allows (then scrolled).
  const QWidget* picture = parentWidget();
  // Keeps the room at 1 by 1 or more when the picture is smaller than its margins.
  const QSize room = (picture->size() - QSize(2 * kMargin, 2 * kMargin)).expandedTo(QSize(1, 1));
  // A picture 1000 wide has room for 976, so the panel is 720 wide and starts at 140; one 500 wide
  // gives 476 and 12.
  const int width = std::min(room.width(), kMaxWidth);
  const QMargins margins = layout()->contentsMargins();
  // The scroll bar's width is taken off whether it shows or not, so its appearing does not make
  // the text need more height than reckoned.
  const int inner = width - margins.left() - margins.right() - 2 * frameWidth() -
                    scroll_->verticalScrollBar()->sizeHint().width();
  int height = table_->heightForWidth(inner) + margins.top() + margins.bottom() + 2 * frameWidth();
  for (int i = 0; i < layout()->count(); ++i) {
    QWidget* part = layout()->itemAt(i)->widget();
    // The scroll area is left out, as the table's full height is already counted.
    if (part != nullptr && part != scroll_) height += part->sizeHint().height() + layout()->spacing();
  }
  const QSize size(width, std::min(height + layout()->spacing(), room.height()));
  setGeometry(QRect(QPoint((picture->width() - size.width()) / 2, (picture->height() - size.height()) / 2), size));
}

bool THelpOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) Place();
  // false passes the event on, so the picture still handles its own resize.
  return false;
}

void THelpOverlay::mousePressEvent(QMouseEvent* event) {
  // Accepted, so that the click does not go on to the picture behind.
  event->accept();
  Close();
}
