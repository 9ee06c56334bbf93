// The line below the drawing area: after "Save It" the file written and its
// folder, or the failure and why (the message box says why on its second
// line); a folder that vanished is left for the nearest one above it; the
// progress of a drawing; and the directory list's names and tooltips.

#include <sys/stat.h>

#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <memory>

#include "tests/support/ChildProcess.h"
#include "tests/support/Nobody.h"
#include "tests/support/ProgramSession.h"
#include "tests/support/WindowFiles.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowTestMain.h"
#include "platform/DirectoryListBox.h"
#include "platform/StatusLine.h"

namespace {

constexpr double kExampleTime = 37515.25;  // gives "Zor15000.bmp"

// What the application's real message box showed for one click, read and
// closed as the user would.
struct TShownBox {
  QString Text;
  QString Detail;
};

TShownBox ClickAndReadTheBox(QWidget* button) {
  TShownBox shown;
  const TApplication::ExceptionSink sink = TApplication::SetExceptionSink({});
  {
    const TModalWatcher<QMessageBox> watcher([&](QMessageBox* box) {
      shown = {box->text(), box->informativeText()};
      box->accept();
    });
    Click(button);
  }
  TApplication::SetExceptionSink(sink);
  return shown;
}

}  // namespace

class StatusLineTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    form = NewWindow();
    form->Clock = [] { return kExampleTime; };
    if (InTestChild()) {
      place = TestChildValue();
      return;
    }
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    place = dir->path();
  }
  void cleanup() {
    form.reset();
    dir.reset();
  }

  void theLineLiesInTheFreeStripBelowTheDrawingArea() {
    const QRect line = form->StatusLine->geometry();
    QVERIFY(line.top() >= 518);
    QVERIFY(form->rect().contains(line));
    QCOMPARE(line.left(), 160);
    QCOMPARE(line.right(), 751);
    QVERIFY(form->StatusLine->isVisible());
  }

  void aSaveNamesTheFileAndItsFolder() {
    form->DirectoryListBox1->SetDirectory(FsPath(place));
    const TShownMessages shown;
    Click(form->Button1);
    Click(form->Button1);  // the same name is taken: the next one
    QCOMPARE(shown.Messages(), QStringList());
    QCOMPARE(EntriesOf(place), (QStringList{"Zor15000-2.bmp", "Zor15000.bmp"}));
    QCOMPARE(form->StatusLine->Text(), "Saved Zor15000-2.bmp in " + place);
  }

  void aSaveIntoAReadOnlyFolderSaysWhy() {
    const QString target = place + "/target";
    // Root writes into read-only folders: the check runs as nobody.
    if (!InTestChild()) {
      QVERIFY(QDir(place).mkdir("target"));
      if (RunAsRoot()) {
        QVERIFY(GiveToNobody(QFile::encodeName(target).constData(), QFile::encodeName(place).constData(), 0555));
        if (RunInTestChild({place, {}, {}})) QCOMPARE(EntriesOf(target), QStringList());
        return;
      }
      QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0555), 0);
    } else {
      QVERIFY2(BecomeNobody(), "cannot become nobody");
    }
    form->DirectoryListBox1->SetDirectory(FsPath(target));
    const TShownBox box = ClickAndReadTheBox(form->Button1);
    QCOMPARE(box.Text, "Cannot create file " + target + "/Zor15000.bmp");
    QCOMPARE(box.Detail, QString("Permission denied"));
    QCOMPARE(form->StatusLine->Text(), "Not saved: Zor15000.bmp in " + target + ": Permission denied");
    QCOMPARE(QtPath(form->DirectoryListBox1->Directory()), target);  // it is still there
    if (!InTestChild()) QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0755), 0);
  }

  void aVanishedFolderIsLeftForTheNearestOneAbove() {
    const QString deep = place + "/a/b/c";
    QVERIFY(QDir().mkpath(deep));
    form->DirectoryListBox1->SetDirectory(FsPath(deep));
    QVERIFY(QDir(place + "/a/b").removeRecursively());
    const TShownBox box = ClickAndReadTheBox(form->Button1);
    QCOMPARE(box.Text, "Cannot create file " + deep + "/Zor15000.bmp");
    QCOMPARE(box.Detail, QString("No such file or directory"));
    QCOMPARE(QtPath(form->DirectoryListBox1->Directory()), place + "/a");
    QCOMPARE(form->StatusLine->Text(), "Not saved: Zor15000.bmp in " + deep +
                                           ": No such file or directory. The folder " + deep +
                                           " is gone; saving in " + place + "/a now");
    // The next save lands there.
    const TShownMessages shown;
    Click(form->Button1);
    QCOMPARE(shown.Messages(), QStringList());
    QCOMPARE(EntriesOf(place + "/a"), QStringList{"Zor15000.bmp"});
    QCOMPARE(form->StatusLine->Text(), "Saved Zor15000.bmp in " + place + "/a");
  }

  // With the pointer resting on a drawn cell the line shows its readout; a
  // save (Ctrl+S, the pointer still there) shows its result at once, and the
  // pointer moving over other cells leaves it showing until the next result
  // or until the hold runs out; then the line shows the cell again.
  void aSaveIsSeenWhileThePointerRestsOnThePicture_data() {
    QTest::addColumn<bool>("folderGone");
    QTest::newRow("saved") << false;
    QTest::newRow("not saved: the folder is gone") << true;
  }

  void aSaveIsSeenWhileThePointerRestsOnThePicture() {
    QFETCH(bool, folderGone);
    const QString folder = place + "/pictures";
    QVERIFY(QDir().mkpath(folder));
    form->DirectoryListBox1->SetDirectory(FsPath(folder));
    Click(form->DrawButton);
    // Cells of the start-up drawing worked out by hand (see ReadoutTest).
    const QPoint apex(454, 11);
    const QPoint rowTwo(456, 20);
    QTest::mouseMove(form.get(), rowTwo);
    QTest::mouseMove(form.get(), apex);
    QCOMPARE(form->StatusLine->Text(), QString("Row 0, entry 0: 1"));
    if (folderGone) QVERIFY(QDir(folder).removeRecursively());
    const QString first = folderGone ? "Not saved: Zor15000.bmp in " + folder +
                                           ": No such file or directory. The folder " + folder +
                                           " is gone; saving in " + place + " now"
                                     : "Saved Zor15000.bmp in " + folder;
    const QString second = folderGone ? "Saved Zor15000.bmp in " + place : "Saved Zor15000-2.bmp in " + folder;
    const TShownMessages shown;
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(form->StatusLine->Text(), first);
    QTest::mouseMove(form.get(), rowTwo);
    QTest::mouseMove(form.get(), apex);
    QCOMPARE(form->StatusLine->Text(), first);
    // The next save replaces it at once, the pointer still on the picture;
    // once its hold has run out, the cell shows again without a move.
    form->NoticeHoldMs = 0;
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(form->StatusLine->Text(), second);
    QTRY_COMPARE(form->StatusLine->Text(), QString("Row 0, entry 0: 1"));
    QCOMPARE(shown.Messages().size(), folderGone ? 1 : 0);
    // Off the cells, the last result is the status again.
    QTest::mouseMove(form.get(), QPoint(200, 300));
    QCOMPARE(form->StatusLine->Text(), second);
  }

  void aLongTextIsShortenedAndWholeInTheTooltip() {
    const QString deep = place + "/" + QString(60, 'x') + "/" + QString(60, 'y');
    QVERIFY(QDir().mkpath(deep));
    form->DirectoryListBox1->SetDirectory(FsPath(deep));
    Click(form->Button1);
    const QString whole = "Saved Zor15000.bmp in " + deep;
    QCOMPARE(form->StatusLine->Text(), whole);
    QVERIFY(form->StatusLine->text() != whole);
    QVERIFY(form->StatusLine->text().startsWith("Saved Zor"));
    QVERIFY(form->StatusLine->fontMetrics().horizontalAdvance(form->StatusLine->text()) <=
            form->StatusLine->contentsRect().width());
    QCOMPARE(form->StatusLine->toolTip(), whole);
  }

  void aDrawingShowsItsProgressAndItsEnd() {
    form->RangeSpinEdit->SetValue(300);
    QString during;
    DuringNextEventPass([&] { during = form->StatusLine->Text(); });
    Click(form->DrawButton);
    QVERIFY2(during.startsWith("Drawing row ") && during.endsWith(" of 300"), qPrintable(during));
    QCOMPARE(form->StatusLine->Text(), QString("Drawn: 300 rows"));

    form->RangeSpinEdit->SetValue(500000);
    DuringNextEventPass([&] { form->Drawing = false; });  // stops it at its next row
    Click(form->DrawButton);
    QVERIFY2(form->StatusLine->Text().startsWith("Stopped before row "), qPrintable(form->StatusLine->Text()));
    QVERIFY(form->StatusLine->Text().endsWith(" of 500000"));
  }

  // Names carry no indentation of their own: typing a name's first letters
  // highlights it. Each entry's tooltip is its full path.
  void theDirectoryListFindsTypedNamesAndShowsFullPaths() {
    for (const char* name : {"alpha", "beta", "bravo", "charlie"}) QVERIFY(QDir(place).mkdir(name));
    TDirectoryListBox* list = form->DirectoryListBox1;
    list->SetDirectory(FsPath(place));
    list->setFocus();
    QTest::keyClicks(list, "br");
    QVERIFY(list->currentItem() != nullptr);
    QCOMPARE(list->currentItem()->text(), QString("bravo"));
    QCOMPARE(list->currentItem()->toolTip(), place + "/bravo");
    for (int i = 0; i < list->count(); ++i) {
      QVERIFY2(!list->item(i)->text().startsWith(' '), qPrintable(list->item(i)->text()));
    }
    QCOMPARE(list->item(0)->toolTip(), QString("/"));
  }

 private:
  std::unique_ptr<TForm1> form;
  std::unique_ptr<QTemporaryDir> dir;
  QString place;
};

CORVANA_WINDOW_TEST_MAIN(StatusLineTest)
#include "StatusLineTest.moc"
