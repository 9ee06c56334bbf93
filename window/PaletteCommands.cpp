// "Shuffle" and mouse presses on the swatches.

#include <QCheckBox>
#include <stdexcept>

#include "window/Unit1.h"
#include "palette/ColorTable.h"
#include "platform/ColorDialog.h"
#include "platform/Label.h"
#include "window/SwatchLabels.h"

// New random colours for all swatches, written into Colors too, so that a
// running drawing uses them from its next colour pass on.
void TForm1::ShuffleButtonClick(QObject* /*sender*/) {
  // The rows painted so far keep the colours they were painted with.
  SettlePicture();
  TSwatchRow swatches = ReadSwatches(Swatches);
  ShuffleSwatches(Colors, swatches, Color0CheckBox->isChecked(), ProgramRandom());
  ShowSwatches(Swatches, swatches);
  LastColor = swatches.back().Color;
  ShuffleCheckBox->setChecked(false);
}

// Right button: the swatch turns black. Any other: the user picks its colour.
// Only the swatch changes; Colors takes it at the next drawing.
void TForm1::ColorSelectMouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers /*shift*/,
                                  int /*x*/, int /*y*/) {
  auto* swatch = qobject_cast<TLabel*>(sender);
  if (swatch == nullptr) throw std::invalid_argument("ColorSelectMouseDown: the sender is not a swatch");

  const bool right = button == Qt::RightButton;
  if (right) {
    swatch->SetColor(clBlack);
    swatch->SetFontColor(clWhite);
  } else {
    // The dialog keeps the colour last chosen in it as its preset.
    if (!ColorDialog1->Execute()) return;
    swatch->SetColor(ColorDialog1->Color);
    LastColor = ColorDialog1->Color;
    swatch->SetFontColor(ParityCaptionColor(LastColor));
  }
  ShuffleCheckBox->setChecked(false);
  if (swatch == Swatches[0] && !right) Color0CheckBox->setChecked(false);
}
