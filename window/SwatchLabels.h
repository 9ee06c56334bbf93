#pragma once

#include <array>

#include "palette/ColorTable.h"

class TLabel;

using TSwatchLabels = std::array<TLabel*, kSwatchCount>;

// The swatches' colours and captions, for the colour rule of palette/ColorTable.h.
TSwatchRow ReadSwatches(const TSwatchLabels& labels);

// Gives each label the colour and caption of its swatch in `row`, touching
// only those that differ.
void ShowSwatches(const TSwatchLabels& labels, const TSwatchRow& row);
