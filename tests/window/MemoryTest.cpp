// Long use leaves memory where it was: a hundred rounds of drawing, shuffling,
// picking a colour and saving, partly inside running drawings, take no
// more memory at the end than after the first few rounds. LeakSanitizer (the
// sanitize build) and valgrind check at exit that nothing was lost either.

#include <QDir>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <cstddef>
#include <memory>
#include <optional>

#include "tests/support/WindowFiles.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowTestMain.h"
#include "platform/ColorDialog.h"
#include "platform/DirectoryListBox.h"

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime's allocator interface (GCC ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

// Bytes the program holds from the heap now, in every thread's arena, less
// the style's cache of drawn pixmaps, which fills up as paint events happen
// to come.
std::size_t AllocatedBytes() {
  QPixmapCache::clear();
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

constexpr int kWarmUpRounds = 30;
constexpr int kRounds = 100;
// Well below what the buffers of a drawing (6 KB at 500 rows) lost at each of
// the 150 drawings, or one bitmap (1.2 MB) lost at a save, would add up to,
// and well above the up to 100 KB by which Qt's own caches grow with the
// paint events, whose number depends on timing.
constexpr std::size_t kAllowedGrowth = 512 * 1024;

}  // namespace

class MemoryTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    form = NewWindow();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    form->DirectoryListBox1->SetDirectory(FsPath(dir->path()));
    form->Clock = [] { return 37515.25; };
    previousAnswer = TColorDialog::SetAnswer([this](TColor) -> std::optional<TColor> {
      return ++answers % 3 == 0 ? std::nullopt : std::optional<TColor>(0x102030 * answers & 0xFFFFFF);
    });
  }
  void cleanup() {
    TColorDialog::SetAnswer(std::move(previousAnswer));
    form.reset();
    dir.reset();
  }

  void aHundredRoundsTakeNoMoreMemory() {
    const TShownMessages shown;
    form->RangeSpinEdit->SetValue(500);
    for (int i = 0; i < kWarmUpRounds; ++i) Round(i);
    const std::size_t before = AllocatedBytes();
    for (int i = 0; i < kRounds; ++i) Round(kWarmUpRounds + i);
    const std::size_t after = AllocatedBytes();
    qInfo("heap in use after %d warm-up rounds: %zu bytes; after %d more: %zu bytes", kWarmUpRounds, before,
          kRounds, after);
    QCOMPARE(shown.Messages(), QStringList());
    if (before == 0) QSKIP("the allocator gives no figures here (valgrind, whose own leak check stands in)");
    QVERIFY2(after <= before + kAllowedGrowth,
             qPrintable(QString("the heap grew by %1 bytes").arg(static_cast<qint64>(after - before))));
  }

 private:
  std::unique_ptr<TForm1> form;
  std::unique_ptr<QTemporaryDir> dir;
  TColorDialog::Answer previousAnswer;
  int answers = 0;

  // One drawing, with a shuffle and a swatch press during it and a restart
  // every other round; one save, during the drawing or after it.
  void Round(int i) {
    form->ModSpinEdit->SetValue(2 + i % 40);
    Click(i % 2 == 0 ? form->Remainder : form->Divisible);
    DuringNextEventPass([this, i] {
      Click(form->ShuffleButton);
      QTest::mouseClick(form->Swatches[static_cast<std::size_t>(i % TForm1::kSwatchCount)],
                        i % 4 == 0 ? Qt::RightButton : Qt::LeftButton);
      if (i % 2 == 0) {
        Click(form->Button1);
        Click(form->DrawButton);
      }
    });
    Click(form->DrawButton);
    if (i % 2 != 0) Click(form->Button1);
    QTest::mouseClick(form->Swatches[static_cast<std::size_t>((i + 7) % TForm1::kSwatchCount)], Qt::LeftButton);
    // The files stay out of the way of the next rounds.
    for (const QString& name : EntriesOf(dir->path())) QFile::remove(QDir(dir->path()).filePath(name));
  }
};

CORVANA_WINDOW_TEST_MAIN(MemoryTest)
#include "MemoryTest.moc"
