// The explorer's "Record flight": the video it writes is, frame for frame,
// the one its corvana-render command writes; a cancelled recording leaves
// nothing; the explorer's Home is corvana-render's "home".
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QSpinBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <string>
#include <vector>

#include "explore/FlightJob.h"
#include "platform/Application.h"
#include "explore/RecordFlightDialog.h"
#include "picture/FlightPath.h"
#include "tests/support/DecodedVideo.h"
#include "tests/support/ExploreTestMain.h"
#include "tests/support/ExploreTestWindow.h"
#include "tests/support/RenderRun.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

// Upper limit on each wait below. The waits end as soon as their condition holds, so a quick run
// does not take this long.
constexpr int kTimeoutMs = 60000;

// The words of a command line as a POSIX shell splits it (plain words and
// single quotes, which is all FlightCommand writes).
std::vector<std::string> ShellWords(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  // A word being open is tracked apart from its text, so that a quoted empty string still counts
  // as a word.
  bool inWord = false, quoted = false;
  for (const char c : line) {
    if (quoted) {
      if (c == '\'') {
        quoted = false;
      } else {
        word += c;
      }
    } else if (c == '\'') {
      // A quote opens a word or continues the one under way: a'b c'd comes out as the single word
      // ab cd.
      quoted = inWord = true;
    } else if (c == ' ') {
      // Only an open word is stored, so several spaces in a row give no empty words.
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  // The last word has no space after it to store it.
  if (inWord) words.push_back(word);
  return words;
}

// Runs the event loop until no recording is in work, and returns false on a timeout. True means
// only that the recording ended, whether written, cancelled or failed, so callers read the outcome
// from SaveStatus.
bool WaitForRecording(TExploreWindow& w) {
  return QTest::qWaitFor([&] { return w.FlightInWork() == nullptr; }, kTimeoutMs);
}

}  // namespace

class ExploreFlightTest : public QObject {
  Q_OBJECT

 private slots:
  void homeIsTheRenderersHome_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("the window's picture") << QSize(592, 506);
    QTest::newRow("wide video") << QSize(1920, 1080);
    QTest::newRow("tall") << QSize(200, 640);
  }
  void homeIsTheRenderersHome() {
    QFETCH(QSize, size);
    // Both sides get the same 128 and the same size, so only the two ways of working out the view
    // can differ.
    QVERIFY(HomeView(128, size.width(), size.height()) ==
            TExploreView::Whole(128, size.width(), size.height()).View());
  }

  void recordedFlightIsTheOneItsCommandWrites_data() {
    QTest::addColumn<bool>("fromOldest");
    QTest::newRow("from Home") << false;
    QTest::newRow("from the oldest view of the history") << true;
  }
  void recordedFlightIsTheOneItsCommandWrites() {
    QFETCH(bool, fromOldest);
    auto w = NewWindow();
    // Two moves, so that the history holds earlier views for the flight that starts from the
    // oldest one.
    QVERIFY(w->GoTo(QStringLiteral("5000"), QStringLiteral("+100")));
    QVERIFY(w->GoTo(QStringLiteral("1e9"), QStringLiteral("+1000")));
    const TTemporaryDirectory dir;
    const QString path = QString::fromStdString((dir.Path() / "explorer.mkv").string());
    const TFlightRecordRequest request = w->FlightRequest(path, 96, 64, 8, 24, 75, fromOldest);
    QCOMPARE(request.FromHome, !fromOldest);
    QVERIFY(w->RecordFlight(request));
    QVERIFY(WaitForRecording(*w));
    QVERIFY2(w->SaveStatus()->text().startsWith(QStringLiteral("Recorded")), qPrintable(w->SaveStatus()->text()));
    // The command on the clipboard, to another file.
    const std::string command = QApplication::clipboard()->text().toStdString();
    QCOMPARE(command, FlightCommand(request));
    std::vector<std::string> words = ShellWords(command);
    QCOMPARE(words.front(), std::string("corvana-render"));
    // RenderWith takes the arguments without the program's name. The output file is the command's
    // last word, and replacing it keeps the explorer's video for the comparison.
    words.erase(words.begin());
    words.back() = (dir.Path() / "render.mkv").string();
    words.insert(words.begin(), "-q");
    const TRun run = RenderWith(words);
    QVERIFY2(run.Code == 0, run.Err.c_str());
    const TDecodedVideo explorer = DecodeVideo(path.toStdString());
    const TDecodedVideo render = DecodeVideo((dir.Path() / "render.mkv").string());
    QCOMPARE(explorer.Frames.size(), std::size_t{8});
    // The rate is a fraction, compared by multiplying out: 24/1 and 48/2 both pass.
    QCOMPARE(explorer.FrameRate.num, 24 * explorer.FrameRate.den);
    // Decoded frames are compared, not the bytes of the two files.
    QVERIFY(explorer.Frames == render.Frames);
  }

  void cancelledRecordingLeavesNothing() {
    auto w = NewWindow();
    QVERIFY(w->GoTo(QStringLiteral("1e12"), QString()));
    const TTemporaryDirectory dir;
    const QString path = QString::fromStdString((dir.Path() / "long.mkv").string());
    // 2000 frames keep the recording in work long enough for the refusal and the cancel below to
    // meet it.
    QVERIFY(w->RecordFlight(w->FlightRequest(path, 320, 240, 2000, 30, 75, false)));
    // A second one waits for the first.
    QVERIFY(!w->RecordFlight(w->FlightRequest(path, 64, 48, 2, 30, 75, false)));
    auto* progress = w->findChild<QProgressDialog*>(QStringLiteral("flightProgress"));
    QVERIFY(progress != nullptr);
    // Cancelling only after some progress tests a recording under way, not one that has yet to
    // begin.
    QVERIFY(QTest::qWaitFor([&] { return progress->value() >= 2; }, kTimeoutMs));
    // Found by type alone, as a QProgressDialog has just its cancel button.
    auto* cancel = progress->findChild<QPushButton*>();
    QVERIFY(cancel != nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(WaitForRecording(*w));
    QVERIFY2(w->SaveStatus()->text().contains(QStringLiteral("cancelled")), qPrintable(w->SaveStatus()->text()));
    QVERIFY(EntriesOf(dir.Path()).empty());
  }

  void badNameSaysWhy() {
    QStringList shown;
    const auto previous = TApplication::SetExceptionSink([&](const QString& message) { shown << message; });
    auto w = NewWindow();
    const TTemporaryDirectory dir;
    // The request is accepted despite the .avi name: the refusal comes through the status once the
    // job has ended.
    QVERIFY(w->RecordFlight(w->FlightRequest(QString::fromStdString((dir.Path() / "f.avi").string()), 64, 48, 2, 30,
                                             75, false)));
    QVERIFY(WaitForRecording(*w));
    QVERIFY2(w->SaveStatus()->text().contains(QStringLiteral(".mp4, .webm or .mkv")),
             qPrintable(w->SaveStatus()->text()));
    QVERIFY(EntriesOf(dir.Path()).empty());
    // The failure reaches the exception sink exactly once, besides the status text.
    QCOMPARE(shown.size(), 1);
    TApplication::SetExceptionSink(previous);
  }

  void dialogShowsTheCommandAsTheChoicesChange() {
    auto w = NewWindow();
    QVERIFY(w->GoTo(QStringLiteral("1e6"), QString()));
    TRecordFlightDialog dialog(*w);
    // An enabled choice of start implies that the history has an oldest view; a disabled one
    // passes either way.
    QVERIFY(!dialog.From()->isEnabled() || w->Canvas()->History().Oldest().has_value());
    QVERIFY(dialog.Command()->text().startsWith(QStringLiteral("corvana-render '--animate=zoom:home:corvana:")));
    // The closing quote in the pattern ties the number to the end of the argument, where the frame
    // count stands, so digits within the location cannot match.
    QVERIFY(dialog.Command()->text().contains(QStringLiteral(":150'")));
    dialog.FramesBox()->setValue(48);
    QVERIFY(dialog.Command()->text().contains(QStringLiteral(":48'")));
  }
};

CORVANA_EXPLORE_TEST_MAIN(ExploreFlightTest)
#include "ExploreFlightTest.moc"
