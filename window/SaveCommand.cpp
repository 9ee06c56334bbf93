// "Save It": copies the drawing area into a new bitmap inside a white frame and
// writes it as a BMP file, named from the clock, into the directory the
// directory list shows. Works at any moment, also in the middle of a drawing.

#include <string>

#include "window/Unit1.h"
#include "picture/Bitmap.h"
#include "picture/BmpEncoder.h"
#include "files/FileNumber.h"
#include "files/NewFile.h"
#include "picture/StretchCopy.h"
#include "platform/DirectoryListBox.h"

void TForm1::Button1Click(QObject* /*sender*/) {
  SettlePicture();
  const double t = Clock();

  // The bitmap is one pixel larger than the area each way and the area is
  // copied into it one pixel smaller, from (1, 1): the outer rows and columns
  // stay white.
  TBitmap bitmap(static_cast<int>(AreaRight - AreaLeft + 1), static_cast<int>(AreaBottom - AreaTop + 1));
  const TRect from{static_cast<int>(AreaLeft), static_cast<int>(AreaTop), static_cast<int>(AreaRight),
                   static_cast<int>(AreaBottom)};
  const TRect to{1, 1, static_cast<int>(AreaRight - AreaLeft), static_cast<int>(AreaBottom - AreaTop)};
  StretchCopy(Canvas.View(), from, bitmap.View(), to);

  // Never replaces an earlier picture: a name already taken gets "-2", "-3", ...
  WriteNewFile(DirectoryListBox1->Directory(), "Zor" + std::to_string(FileNumber(t)), ".bmp", EncodeBmp(bitmap));
}
