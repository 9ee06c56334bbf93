/*
 * Carries colours between the label widgets and a plain TSwatchRow, matched by index, so that
 * colour rules can work on values alone.
 */
#include "window/SwatchLabels.h"

#include "platform/Label.h"

TSwatchRow ReadSwatches(const TSwatchLabels& labels) {
  TSwatchRow row;
  for (std::size_t i = 0; i < labels.size(); ++i) row[i] = {labels[i]->Color(), labels[i]->FontColor()};
  return row;
}

void ShowSwatches(const TSwatchLabels& labels, const TSwatchRow& row) {
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (labels[i]->Color() != row[i].Color) labels[i]->SetColor(row[i].Color);
    if (labels[i]->FontColor() != row[i].Caption) labels[i]->SetFontColor(row[i].Caption);
  }
}
