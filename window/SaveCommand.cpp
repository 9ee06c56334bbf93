// "Save It": copies the drawing area into a new bitmap inside a white frame and
// writes it as a BMP file, named from the clock, into the directory the
// directory list shows. Works at any moment, also in the middle of a drawing.

#include <QFile>
#include <string>

#include "window/Unit1.h"
#include "picture/Bitmap.h"
#include "picture/BmpEncoder.h"
#include "files/FileNumber.h"
#include "files/NewFile.h"
#include "picture/StretchCopy.h"
#include "platform/Application.h"
#include "platform/DirectoryListBox.h"

namespace {

QString Shown(const std::filesystem::path& p) { return QFile::decodeName(QByteArray::fromStdString(p.native())); }

}  // namespace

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
  const std::filesystem::path directory = DirectoryListBox1->Directory();
  try {
    const std::filesystem::path written =
        WriteNewFile(directory, "Zor" + std::to_string(FileNumber(t)), ".bmp", EncodeBmp(bitmap));
    ShowNotice(QStringLiteral("Saved %1 in %2").arg(Shown(written.filename()), Shown(written.parent_path())));
  } catch (const TFileCreateError& e) {
    // The status line and the message box both say why; a folder that has
    // gone is left for the nearest one above it, so that the next save works.
    const std::string reason = e.Reason() ? e.Reason().message() : std::string("reason unknown");
    QString status = QStringLiteral("Not saved: %1 in %2: %3")
                         .arg(Shown(e.Path().filename()), Shown(e.Path().parent_path()), QString::fromStdString(reason));
    if (DirectoryListBox1->LeaveVanishedDirectory()) {
      status += QStringLiteral(". The folder %1 is gone; saving in %2 now")
                    .arg(Shown(directory), Shown(DirectoryListBox1->Directory()));
    }
    ShowNotice(status);
    throw TDetailedError(e.what(), reason);
  }
}
