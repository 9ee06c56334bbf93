// "Shuffle" and mouse presses on the swatches.

#include "Unit1.h"

void TForm1::ShuffleButtonClick(QObject* /*sender*/) {}

void TForm1::ColorSelectMouseDown(QObject* /*sender*/, Qt::MouseButton /*button*/, Qt::KeyboardModifiers /*shift*/,
                                  int /*x*/, int /*y*/) {}
