/*
 * Mirrors a TSaveJob in a progress dialog: the job's progressed signal sets the label and the bar,
 * and Cancel is passed on to the job.
 */
#include "explore/SaveProgressDialog.h"

#include "explore/SaveJob.h"

namespace {

constexpr int kSteps = 1000;  // the job tells thousandths

}  // namespace

TSaveProgressDialog::TSaveProgressDialog(TSaveJob& job, const QString& name, QWidget* parent)
    : QProgressDialog(parent) {
  const TTriangleView& view = job.Request().View;
  const QString painting = QStringLiteral("Saving %1: painting %2x%3 pixels").arg(name).arg(view.Width()).arg(view.Height());
  setObjectName(QStringLiteral("saveProgress"));
  setWindowTitle(QStringLiteral("Save view"));
  setLabelText(painting);
  setCancelButtonText(QStringLiteral("Cancel"));
  setRange(0, kSteps);
  setWindowModality(Qt::NonModal);
  // Painting can reach 1000 with encoding and writing still to come; auto reset and auto close
  // would reset and hide the dialog there.
  setAutoClose(false);
  setAutoReset(false);
  // With no minimum duration the dialog appears as soon as a value is set, instead of after Qt's
  // default wait.
  setMinimumDuration(0);
  setValue(0);
  connect(this, &QProgressDialog::canceled, this, [this, &job] {
    job.Cancel();
    setLabelText(QStringLiteral("Cancelling ..."));
  });
  connect(&job, &TSaveJob::progressed, this, [this, name, painting](TViewSaveStep step, int permille) {
    // Reports already queued when Cancel was pressed must not replace the cancelling label.
    if (wasCanceled()) return;
    switch (step) {
      case TViewSaveStep::Painting:
        setLabelText(painting);
        break;
      case TViewSaveStep::Encoding:
        setLabelText(QStringLiteral("Saving %1: encoding the PNG").arg(name));
        break;
      case TViewSaveStep::Writing:
        setLabelText(QStringLiteral("Saving %1: writing the file").arg(name));
        break;
    }
    if (permille < 0) {
      setRange(0, 0);  // busy: the encoder says not how far it is
    } else {
      // Set before the value, as a report of -1 leaves the range at 0 to 0.
      setRange(0, kSteps);
      setValue(permille);
    }
  });
}
