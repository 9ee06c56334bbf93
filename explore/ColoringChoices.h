#pragma once

#include <QString>

#include "picture/PictureRecipe.h"

class QComboBox;

// The explorer's colouring box: one item per TColoring, in its order (the
// item's index is the value). The colourings by arithmetic that a rule
// cannot take are disabled, with the reason as their tooltip.

// Fills an empty box.
void AddColoringChoices(QComboBox& box);
// Enables each item the rule can be coloured by, disables the others.
void EnableColoringChoices(QComboBox& box, const TRowRule& rule, bool lockOnes);
// The colouring the box names for the rule: the one chosen, or Divisibility
// for one the rule cannot take, and then `refusal` says why (else empty).
TColoring ChosenColoring(const QComboBox& box, const TRowRule& rule, bool lockOnes, QString& refusal);
