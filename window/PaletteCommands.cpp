// "Shuffle" and mouse presses on the swatches.

#include <QCheckBox>
#include <stdexcept>

#include "window/Unit1.h"
#include "palette/Random.h"
#include "platform/ColorDialog.h"
#include "platform/Label.h"

// New random colours for all swatches, written into Colors too, so that a
// running drawing uses them from its next colour pass on.
void TForm1::ShuffleButtonClick(QObject* /*sender*/) {
  // The rows painted so far keep the colours they were painted with.
  SettlePicture();
  for (int i = 0; i < kSwatchCount; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const TColor col = RandomColor();
    Colors[at] = col;
    Swatches[at]->SetColor(col);
    LastColor = col;
    Swatches[at]->SetFontColor(ParityCaptionColor(LastColor));
  }
  ShuffleCheckBox->setChecked(false);
  if (Color0CheckBox->isChecked()) {
    Colors[0] = clBlack;
    Swatches[0]->SetColor(clBlack);
    Swatches[0]->SetFontColor(clWhite);
  }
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
