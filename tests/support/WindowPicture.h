#pragma once

#include <QImage>
#include <QPalette>
#include <cstddef>
#include <cstdint>

#include "palette/Color.h"
#include "picture/PixelView.h"
#include "picture/TriangleDrawing.h"
#include "platform/QtColor.h"
#include "window/Unit1.h"

// The window's picture for its current settings and colours painted every
// row, each computed from the one above, on this thread: the same area,
// colours and background, with no pool.
inline QImage RowByRowPicture(TForm1& form) {
  QImage image(form.Canvas.Image().size(), form.Canvas.Image().format());
  auto* first = reinterpret_cast<std::uint32_t*>(image.bits());
  const std::ptrdiff_t stride = image.bytesPerLine() / static_cast<std::ptrdiff_t>(sizeof(std::uint32_t));
  const TPixelView view{{first, static_cast<std::size_t>(stride) * static_cast<std::size_t>(image.height())},
                        image.width(), image.height(), stride, 0, 0};
  view.Fill(view.Bounds(), FromQColor(form.palette().color(QPalette::Button)));
  TDrawingSettings settings;
  settings.K = form.kspinedit->Value();
  settings.L = form.lspinedit->Value();
  settings.M = form.mspinedit->Value();
  settings.Modulus = form.ModSpinEdit->Value();
  settings.Range = form.RangeSpinEdit->Value();
  TTriangleDrawing drawing({form.AreaLeft, form.AreaRight, form.AreaTop, form.AreaBottom}, settings);
  view.Fill(drawing.Layout().ClearRect(), clWhite);
  drawing.PaintApex(view, form.Colors);
  for (int n = 1; n < settings.Range; ++n) {
    drawing.PaintRow(view, n, form.LockOnesCheckBox->isChecked(), form.ColorMode(), form.Colors);
  }
  return image;
}
