/*
 * Builds a form whose choices are read back through small getters and shown as a command line. The
 * number boxes and the start box all lead to UpdateCommand, which hands the getters' values to the
 * window's FlightRequest and writes the request as text. UpdateCommand reads every control, so it
 * must not run before the constructor has made them all. Accepting the dialog records nothing by
 * itself; the choices stay readable through the getters.
 */
#include "explore/RecordFlightDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "explore/ExploreCanvas.h"
#include "explore/ExploreWindow.h"
#include "picture/PictureLimits.h"
#include "picture/VideoEncoder.h"

TRecordFlightDialog::TRecordFlightDialog(TExploreWindow& window) : QDialog(&window), window_(window) {
  setWindowTitle(QStringLiteral("Record flight"));
  setObjectName(QStringLiteral("recordFlight"));
  auto* form = new QFormLayout(this);
  from_ = new QComboBox(this);
  from_->addItem(QStringLiteral("Home"));
  from_->addItem(QStringLiteral("The oldest view of the history"));
  // With an empty history the box stays at Home, its first item, so FromOldest() is false.
  from_->setEnabled(window.Canvas()->History().Oldest().has_value());
  from_->setToolTip(QStringLiteral("where the flight starts; it ends at the view shown now"));
  form->addRow(QStringLiteral("From"), from_);
  const auto spin = [this](int lo, int hi, int value, const QString& tip) {
    auto* box = new QSpinBox(this);
    box->setRange(lo, hi);
    box->setValue(value);
    box->setToolTip(tip);
    // Connected after setRange and setValue, since either can emit valueChanged, and UpdateCommand
    // would then read boxes that are still null.
    connect(box, &QSpinBox::valueChanged, this, [this] { UpdateCommand(); });
    return box;
  };
  frames_ = spin(2, 10000, 150, QStringLiteral("frames of the video; the scale changes by one factor a frame"));
  fps_ = spin(TVideoSettings::kMinFps, TVideoSettings::kMaxFps, TVideoSettings::kDefaultFps,
              QStringLiteral("frames a second"));
  quality_ = spin(0, 100, TVideoSettings::kDefaultQuality,
                  QStringLiteral("0 the smallest file, 100 the best picture (.mp4 and .webm; .mkv is lossless)"));
  // yuv420p video needs even sides: the picture's size, rounded down to even.
  const QSize picture = window.Canvas()->PictureSize();
  // The whole division drops an odd pixel: 1023 / 2 * 2 gives 1022. The max lifts a picture 0 or 1
  // wide to the lower limit, and the box's range caps a wider one at kMaxPictureSide.
  width_ = spin(2, kMaxPictureSide, std::max(2, picture.width() / 2 * 2), QStringLiteral("width in pixels"));
  height_ = spin(2, kMaxPictureSide, std::max(2, picture.height() / 2 * 2), QStringLiteral("height in pixels"));
  width_->setSingleStep(2);
  height_->setSingleStep(2);
  form->addRow(QStringLiteral("Frames"), frames_);
  form->addRow(QStringLiteral("Frames a second"), fps_);
  form->addRow(QStringLiteral("Quality"), quality_);
  form->addRow(QStringLiteral("Width"), width_);
  form->addRow(QStringLiteral("Height"), height_);
  command_ = new QLineEdit(this);
  command_->setReadOnly(true);
  command_->setAccessibleName(QStringLiteral("The same flight from the command line"));
  command_->setToolTip(QStringLiteral("corvana-render makes the same video with this command"));
  form->addRow(QStringLiteral("Command"), command_);
  auto* note = new QLabel(QStringLiteral("Every frame is exact. The file is asked for next."), this);
  form->addRow(note);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // Only the label changes: the button keeps its Ok role and so still emits accepted.
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Record..."));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
  // Connected this late because the first addItem already changes the index, when no number box
  // exists yet.
  connect(from_, &QComboBox::currentIndexChanged, this, [this] { UpdateCommand(); });
  UpdateCommand();
  resize(720, sizeHint().height());
}

// Index 1 is the second item added in the constructor, so the order of the addItem calls matters
// here.
bool TRecordFlightDialog::FromOldest() const { return from_->currentIndex() == 1; }
int TRecordFlightDialog::Frames() const { return frames_->value(); }
int TRecordFlightDialog::Fps() const { return fps_->value(); }
int TRecordFlightDialog::Quality() const { return quality_->value(); }
int TRecordFlightDialog::VideoWidth() const { return width_->value(); }
int TRecordFlightDialog::VideoHeight() const { return height_->value(); }

// Builds the whole command anew from the current choices. The file name is fixed, as the file is
// chosen only after the dialog is accepted.
void TRecordFlightDialog::UpdateCommand() {
  const TFlightRecordRequest request = window_.FlightRequest(QStringLiteral("flight.mp4"), VideoWidth(), VideoHeight(),
                                                             Frames(), Fps(), Quality(), FromOldest());
  command_->setText(QString::fromStdString(FlightCommand(request)));
  // setText leaves the cursor at the end, which would scroll a long command to its tail; position
  // 0 shows its beginning.
  command_->setCursorPosition(0);
}
