#include "platform/ColorDialog.h"

#include <QColorDialog>
#include <QWidget>

#include "platform/QtColor.h"

namespace {

TColorDialog::Answer& StandIn() {
  static TColorDialog::Answer answer;
  return answer;
}

}  // namespace

TColorDialog::TColorDialog(QWidget* owner) : QObject(owner), owner_(owner) {}

bool TColorDialog::Execute() {
  std::optional<TColor> chosen;
  // A copy, so that an answer that calls SetAnswer does not destroy itself while it runs.
  if (const Answer answer = StandIn()) {
    chosen = answer(Color);
  } else {
    QColorDialog dialog(ToQColor(Color), owner_);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() == QDialog::Accepted) chosen = FromQColor(dialog.selectedColor());
  }
  if (!chosen) return false;
  Color = *chosen & 0xFFFFFF;
  return true;
}

TColorDialog::Answer TColorDialog::SetAnswer(Answer answer) {
  Answer previous = std::move(StandIn());
  StandIn() = std::move(answer);
  return previous;
}
