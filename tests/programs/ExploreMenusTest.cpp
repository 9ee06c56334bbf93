// The explorer's menus, keys, help and keyboard reach, driven on the real
// window offscreen; pictures saved by either program reopened from their
// location text.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QRubberBand>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <set>

#include "explore/ExploreControls.h"
#include "explore/ExploreWindow.h"
#include "explore/HelpOverlay.h"
#include "explore/PictureOpen.h"
#include "platform/QtColor.h"
#include "render/Run.h"
#include "tests/support/ExploreTestWindow.h"
#include "tests/support/RenderRun.h"
#include "tests/support/ExploreTestMain.h"

namespace {

constexpr int kFrameTimeoutMs = 20000;

std::unique_ptr<TExploreWindow> NewActiveWindow() {
  auto w = NewWindow();
  w->activateWindow();
  if (!QTest::qWaitForWindowActive(w.get())) qWarning("the window did not become active");
  w->Canvas()->setFocus(Qt::OtherFocusReason);
  return w;
}

QAction* ActionNamed(TExploreWindow& w, const QString& name) {
  for (QAction* a : w.Actions().All()) {
    if (a->objectName() == name) return a;
  }
  return nullptr;
}

void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// Answers every modal dialog that opens while it lives by `answer`.
class TDialogAnswer {
 public:
  explicit TDialogAnswer(std::function<void(QWidget*)> answer) {
    QObject::connect(&timer_, &QTimer::timeout, [this, answer = std::move(answer)] {
      if (QWidget* dialog = QApplication::activeModalWidget()) answer(dialog);
    });
    timer_.start(10);
  }

 private:
  QTimer timer_;
};

// What the window shows the user as failures while it lives.
class TShownMessages {
 public:
  TShownMessages() {
    previous_ = TApplication::SetExceptionSink([this](const QString& m) { messages_ << m; });
  }
  ~TShownMessages() { TApplication::SetExceptionSink(previous_); }
  const QStringList& Messages() const { return messages_; }

 private:
  TApplication::ExceptionSink previous_;
  QStringList messages_;
};

// The picture shown, held against the pixels of a PNG file.
QString DifferenceFromFile(TExploreWindow& w, const QString& path) {
  const QImage file(path);
  const QImage shown = w.Canvas()->Picture();
  if (file.size() != shown.size()) return QStringLiteral("the picture is %1x%2, the file's %3x%4")
                                           .arg(shown.width()).arg(shown.height()).arg(file.width()).arg(file.height());
  for (int y = 0; y < file.height(); ++y) {
    for (int x = 0; x < file.width(); ++x) {
      if ((file.pixel(x, y) & 0xFFFFFFU) != (shown.pixel(x, y) & 0xFFFFFFU)) {
        return QStringLiteral("pixel (%1, %2) differs").arg(x).arg(y);
      }
    }
  }
  return {};
}


// The manual page's text without its markup: the words of the macros' lines
// (".B Left drag": "Left drag", ".BR a ", " b": "a, b"), the escapes for a
// minus sign and fonts undone.
QString ManualText() {
  QFile page(QStringLiteral(CORVANA_EXPLORE_MANUAL));
  if (!page.open(QIODevice::ReadOnly)) return {};
  static const QRegularExpression kFont(QStringLiteral("\\\\f[BIRP]"));
  static const QRegularExpression kArgument(QStringLiteral("\"([^\"]*)\"|(\\S+)"));
  QStringList lines;
  for (QString line : QString::fromUtf8(page.readAll()).split(QLatin1Char('\n'))) {
    line.replace(QStringLiteral("\\-"), QStringLiteral("-")).remove(kFont);
    if (line.startsWith(QLatin1Char('.'))) {
      const qsizetype space = line.indexOf(QLatin1Char(' '));
      if (space < 0) continue;
      // .B and .I set their words apart; .BR, .IR, ... run them together.
      const bool apart = space == 2;
      QStringList words;
      for (const QRegularExpressionMatch& m : kArgument.globalMatch(line.mid(space + 1))) {
        words << (m.captured(1).isNull() ? m.captured(2) : m.captured(1));
      }
      line = words.join(apart ? QStringLiteral(" ") : QString());
    }
    lines << line;
  }
  return lines.join(QLatin1Char(' '));
}

}  // namespace

class ExploreMenusTest : public QObject {
  Q_OBJECT

 private slots:
  // The manual page names every control the help lists, each key by itself.
  void manualNamesEveryControlOfTheHelp() {
    auto w = NewWindow();
    const QString manual = ManualText();
    QVERIFY(!manual.isEmpty());
    for (const THelpRow& row : HelpRows(w->Actions())) {
      for (const QString& key : row.Input.split(QStringLiteral(", "))) {
        QVERIFY2(manual.contains(key), qPrintable(QStringLiteral("%1 (%2)").arg(key, row.Does)));
      }
    }
  }

  // Each entry sits in its menu with its keys and a description.
  void menusHoldTheirEntries_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("keys");  // the shortcuts, as QKeySequence writes them
    QTest::newRow("File: Open location, Ctrl+O") << "fileMenu" << "openLocation" << "Ctrl+O";
    QTest::newRow("File: Open picture") << "fileMenu" << "openPicture" << "";
    QTest::newRow("File: Save view, Ctrl+S") << "fileMenu" << "saveView" << "Ctrl+S";
    QTest::newRow("File: Copy location, Ctrl+Shift+C") << "fileMenu" << "copyLocation" << "Ctrl+Shift+C";
    QTest::newRow("File: Paste location, Ctrl+V") << "fileMenu" << "pasteLocation" << "Ctrl+V";
    QTest::newRow("File: Copy picture, Ctrl+C") << "fileMenu" << "copyPicture" << "Ctrl+C";
    QTest::newRow("File: Quit, Ctrl+Q") << "fileMenu" << "quit" << "Ctrl+Q";
    QTest::newRow("Edit: Undo palette change, Ctrl+Z") << "editMenu" << "undoPalette" << "Ctrl+Z";
    QTest::newRow("Edit: Redo palette change, Ctrl+Shift+Z") << "editMenu" << "redoPalette" << "Ctrl+Shift+Z";
    QTest::newRow("View: Legend, L") << "viewMenu" << "legend" << "L";
    QTest::newRow("View: Cycle colours, C") << "viewMenu" << "cycleColors" << "C";
    QTest::newRow("View: Home, the picture's key") << "viewMenu" << "home" << "";
    QTest::newRow("View: Back, Alt+Left") << "viewMenu" << "back" << "Alt+Left";
    QTest::newRow("View: Forward, Alt+Right") << "viewMenu" << "forward" << "Alt+Right";
    QTest::newRow("View: Zoom in, the picture's key") << "viewMenu" << "zoomIn" << "";
    QTest::newRow("View: Zoom out, the picture's key") << "viewMenu" << "zoomOut" << "";
    QTest::newRow("View: Go to, Ctrl+G") << "viewMenu" << "goTo" << "Ctrl+G";
    QTest::newRow("View: Add bookmark, Ctrl+D") << "viewMenu" << "addBookmark" << "Ctrl+D";
    QTest::newRow("View: Bookmarks, Ctrl+B") << "viewMenu" << "bookmarkList" << "Ctrl+B";
    QTest::newRow("View: Row and entry numbers, N") << "viewMenu" << "numbers" << "N";
    QTest::newRow("View: Block grid, G") << "viewMenu" << "grid" << "G";
    QTest::newRow("View: Outline the cell under the pointer, O") << "viewMenu" << "outline" << "O";
    QTest::newRow("View: Full screen, F11") << "viewMenu" << "fullScreen" << "F11";
    QTest::newRow("Help: Keys and mouse, F1 and ?") << "helpMenu" << "keys" << "F1; ?";
    QTest::newRow("Help: Manual") << "helpMenu" << "manual" << "";
    QTest::newRow("Help: About") << "helpMenu" << "about" << "";
  }

  void menusHoldTheirEntries() {
    QFETCH(QString, menu);
    QFETCH(QString, action);
    QFETCH(QString, keys);
    auto w = NewWindow();
    auto* m = w->menuBar()->findChild<QMenu*>(menu);
    QVERIFY(m != nullptr);
    QAction* a = ActionNamed(*w, action);
    QVERIFY(a != nullptr);
    QVERIFY(m->actions().contains(a));
    QVERIFY(!a->toolTip().isEmpty() && a->toolTip() != a->text());
    QStringList shortcuts;
    for (const QKeySequence& k : a->shortcuts()) shortcuts << k.toString(QKeySequence::PortableText);
    QCOMPARE(shortcuts.join(QStringLiteral("; ")), keys);
  }

  // Every key of the help does its work once: the picture's keys move the
  // view by one step (one view more in the history), the menus' keys
  // trigger their action once.
  void everyKeyOfTheHelpWorksOnce() {
    auto w = NewActiveWindow();
    TExploreCanvas* c = w->Canvas();
    const QString help = w->Actions().Help->Text();
    for (const TExploreControl& control : ExploreControls()) {
      QVERIFY2(help.contains(QString::fromUtf8(control.Input)), control.Input);
      if (control.Kind != TExploreControl::TKind::ViewKey) continue;
      for (const int key : control.Keys) {
        if (key == 0 || key == Qt::Key_Escape) continue;  // Escape: a test of its own
        QVERIFY(w->GoTo(QStringLiteral("1e9"), QStringLiteral("+1000")));
        if (key == Qt::Key_Home) QVERIFY(w->GoTo(QStringLiteral("1e6"), QString()));
        const TExploreView before = c->View();
        const std::size_t history = c->HistorySize();
        QTest::keyClick(c, static_cast<Qt::Key>(key));
        QVERIFY2(!(c->View() == before), control.Input);
        QCOMPARE(c->HistorySize(), key == Qt::Key_Backspace ? history - 1 : history + 1);
      }
    }
    for (QAction* a : w->Actions().All()) {
      for (const QKeySequence& keys : a->shortcuts()) {
        QVERIFY2(help.contains(keys.toString(QKeySequence::NativeText)), qPrintable(a->objectName()));
        // Back with a view to go back to, Forward with one gone back from.
        if (a == w->Actions().Back || a == w->Actions().Forward) {
          QVERIFY(w->GoTo(QStringLiteral("2e9"), QString()));
          if (a == w->Actions().Forward) c->Back();
        }
        QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        QSignalSpy triggered(a, &QAction::triggered);
        {
          TDialogAnswer close([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
          QTest::keySequence(c, keys);
        }
        // Dialogs that do not wait for their answer.
        for (QDialog* dialog : w->findChildren<QDialog*>()) {
          if (dialog->isVisible()) dialog->reject();
        }
        QVERIFY2(triggered.count() == 1, qPrintable(a->objectName() + QLatin1Char(' ') + keys.toString()));
        // Undone, for the next key: the help closed, the window back.
        w->Actions().Help->Close();
        if (a == w->Actions().FullScreen) a->trigger();
        // A dialog answered leaves the window to become active again.
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        c->setFocus(Qt::OtherFocusReason);
      }
    }
  }

  void menuEntriesDoWhatTheySay() {
    auto w = NewActiveWindow();
    TExploreCanvas* c = w->Canvas();
    const TExploreActions& a = w->Actions();
    QVERIFY(w->GoTo(QStringLiteral("1e12"), QString()));
    const TExploreView deep = c->View();
    a.ZoomIn->trigger();
    QCOMPARE(c->View().Scale(), TRatio::Of(deep.Scale().Num, deep.Scale().Den * 2));
    a.ZoomOut->trigger();
    QCOMPARE(c->View().Scale(), deep.Scale());
    const TExploreView zoomed = c->View();
    a.Home->trigger();
    QVERIFY(c->View() == TExploreView::Whole(128, kWidth, kHeight));
    a.Back->trigger();
    QVERIFY(c->View() == zoomed);
    a.GoTo->trigger();
    QCOMPARE(QApplication::focusWidget(), w->RowField());
    a.CopyLocation->trigger();
    QCOMPARE(QApplication::clipboard()->text(), w->CopyLocation());
    QVERIFY(WaitForFrame(*w, kFrameTimeoutMs));
    a.CopyPicture->trigger();
    QCOMPARE(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
             c->Picture().convertToFormat(QImage::Format_RGB32));
    a.FullScreen->trigger();
    QVERIFY(w->isFullScreen());
    a.FullScreen->trigger();
    QVERIFY(!w->isFullScreen());
    a.About->trigger();
    auto* about = w->findChild<QMessageBox*>(QStringLiteral("aboutBox"));
    QVERIFY(about != nullptr);
    QVERIFY2(about->text().contains(QStringLiteral("Corvana Explorer " CORVANA_VERSION)), qPrintable(about->text()));
    QVERIFY(about->text().contains(QStringLiteral("Every pixel is exact")));
    QVERIFY(about->text().contains(QStringLiteral("all rights are reserved")));
    about->close();
    a.Manual->trigger();
    auto* manual = w->findChild<QMessageBox*>(QStringLiteral("manualBox"));
    QVERIFY(manual != nullptr);
    QVERIFY(manual->text().contains(QStringLiteral("man corvana-explore")));
    QVERIFY(manual->text().contains(QStringLiteral("/man1/corvana-explore.1.gz")));
    manual->close();
    a.Quit->trigger();
    QVERIFY(!w->isVisible());
  }

  // F1 and ? open and close the help, Escape and a click close it; it lies
  // within the picture, and the first start's hint goes once it opened.
  void helpOpensAndCloses_data() {
    QTest::addColumn<int>("open");
    QTest::addColumn<int>("close");  // 0: a click on the help
    QTest::addColumn<int>("openModifiers");
    QTest::addColumn<bool>("inRowField");  // the keys pressed with the focus in the "Go to" row field
    QTest::newRow("F1, then F1") << int(Qt::Key_F1) << int(Qt::Key_F1) << 0 << false;
    QTest::newRow("?, then Escape") << int(Qt::Key_Question) << int(Qt::Key_Escape) << 0 << false;
    QTest::newRow("Shift+? as keyboards send it, then Escape")
        << int(Qt::Key_Question) << int(Qt::Key_Escape) << int(Qt::ShiftModifier) << false;
    QTest::newRow("F1, then a click") << int(Qt::Key_F1) << 0 << 0 << false;
    QTest::newRow("F1 and Escape in the row field") << int(Qt::Key_F1) << int(Qt::Key_Escape) << 0 << true;
  }

  void helpOpensAndCloses() {
    QFETCH(int, open);
    QFETCH(int, close);
    QFETCH(int, openModifiers);
    QFETCH(bool, inRowField);
    auto w = NewActiveWindow();
    QWidget* keys = inRowField ? static_cast<QWidget*>(w->RowField()) : w->Canvas();
    keys->setFocus(Qt::OtherFocusReason);
    THelpOverlay* help = w->Actions().Help;
    auto* hint = w->Canvas()->findChild<QLabel*>(QStringLiteral("startHint"));
    QVERIFY(hint != nullptr && hint->isVisible());
    QVERIFY(hint->text().contains(QStringLiteral("F1")));
    QTest::keyClick(keys, static_cast<Qt::Key>(open), Qt::KeyboardModifiers(openModifiers));
    QVERIFY(help->isVisible());
    QVERIFY(!hint->isVisible());
    QVERIFY(w->Canvas()->rect().contains(help->geometry()));
    // The view's keys still work under it.
    if (!inRowField) {
      const TExploreView before = w->Canvas()->View();
      QTest::keyClick(keys, Qt::Key_Minus);
      QVERIFY(!(w->Canvas()->View() == before));
    }
    if (close == 0) QTest::mouseClick(help, Qt::LeftButton);
    else QTest::keyClick(keys, static_cast<Qt::Key>(close));
    QVERIFY(!help->isVisible());
    QCOMPARE(QApplication::focusWidget(), keys);
    // Escape with the help closed is the picture's again.
    QVERIFY(!w->Actions().CloseHelp->isEnabled());
  }

  void escapeCancelsARubberBand() {
    auto w = NewActiveWindow();
    TExploreCanvas* c = w->Canvas();
    const TExploreView before = c->View();
    SendMouse(c, QEvent::MouseButtonPress, QPoint(100, 100), Qt::RightButton, Qt::RightButton);
    SendMouse(c, QEvent::MouseMove, QPoint(300, 250), Qt::NoButton, Qt::RightButton);
    auto* band = c->findChild<QRubberBand*>();
    QVERIFY(band != nullptr && band->isVisible());
    QTest::keyClick(c, Qt::Key_Escape);
    QVERIFY(!band->isVisible());
    SendMouse(c, QEvent::MouseButtonRelease, QPoint(300, 250), Qt::RightButton, Qt::NoButton);
    QVERIFY(c->View() == before);
    QCOMPARE(c->HistorySize(), 0U);
  }

  // Tab reaches every control of the window, and each has a name for screen
  // readers and, but the picture, a tooltip.
  void everyControlIsReachedByTabAndNamed() {
    auto w = std::make_unique<TExploreWindow>();
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    w->Canvas()->setFocus(Qt::TabFocusReason);
    std::set<QWidget*> reached;
    for (int i = 0; i < 200 && reached.insert(QApplication::focusWidget()).second; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (QWidget* control : w->findChildren<QWidget*>()) {
      if (!control->isVisible() || !control->isEnabled() || (control->focusPolicy() & Qt::TabFocus) == 0 ||
          control->focusProxy() != nullptr) {
        continue;
      }
      // The line edit inside a spin box or a combo box is reached as the box.
      if (qobject_cast<QLineEdit*>(control) != nullptr && qobject_cast<QLineEdit*>(control->parentWidget()) == nullptr &&
          control->parentWidget()->focusProxy() == control) {
        continue;
      }
      const QString what = QStringLiteral("%1 %2").arg(control->metaObject()->className(), control->objectName());
      QVERIFY2(reached.count(control) == 1, qPrintable(what + QStringLiteral(" is not reached by Tab")));
      QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(what + QStringLiteral(" has no accessible name")));
      if (control != w->Canvas()) {
        QVERIFY2(!control->toolTip().isEmpty(), qPrintable(what + QStringLiteral(" has no tooltip")));
      }
    }
    QVERIFY(!w->Canvas()->accessibleDescription().isEmpty());
  }

  // A PNG that either program wrote opens as the view it shows: its
  // location's view, and the same pixels as the file.
  void pictureOfEitherProgramOpensAtItsView_data() {
    QTest::addColumn<QStringList>("render");  // corvana-render's arguments; empty: the explorer's Save view
    QTest::addColumn<QString>("location");    // the view the picture shows
    // The explorer paints the file's pixels again; a whole triangle is laid
    // out as the main window lays it out, a few pixels apart from the region
    // painter's picture of the same view.
    QTest::addColumn<bool>("samePixels");
    const QString size = QStringLiteral("--size=592x506");
    QTest::newRow("the explorer's save at row 10^12 mod 9973")
        << QStringList() << "corvana:m=9973;mode=remainder;rows=1000000000000:1000000000000505;size=592x506" << true;
    QTest::newRow("corvana-render's whole triangle mod 3")
        << QStringList{"-m", "3", "--mode=remainder", "-r", "300", size}
        << "corvana:m=3;mode=remainder;rows=0:299;size=592x506" << false;
    QTest::newRow("corvana-render's region at row 10^15 mod 10000")
        << QStringList{"-m", "10000", "--mode=remainder", "--rows=1000000000000000:1000000000000505",
                       "--entries=499999999999000:500000000001000", size}
        << "corvana:m=10000;mode=remainder;rows=1000000000000000:1000000000000505;"
           "entries=499999999999000:500000000001000;size=592x506"
        << true;
    QTest::newRow("corvana-render's location with cells not square")
        << QStringList{"--location=corvana:m=2;top=123456789;left=-2000;rows-per-pixel=3/7;u-per-pixel=40/3;"
                       "size=592x506"}
        << "corvana:m=2;top=123456789;left=-2000;rows-per-pixel=3/7;u-per-pixel=40/3;size=592x506" << true;
  }

  void pictureOfEitherProgramOpensAtItsView() {
    QFETCH(QStringList, render);
    QFETCH(QString, location);
    QFETCH(bool, samePixels);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("view.png"));
    if (render.isEmpty()) {
      auto saver = NewWindow();
      QString error;
      QVERIFY2(saver->OpenLocation(location, error), qPrintable(error));
      QVERIFY(saver->SaveView(path, kWidth, kHeight));
      QVERIFY(QTest::qWaitFor([&] { return saver->SaveInWork() == nullptr; }, kFrameTimeoutMs));
    } else {
      std::vector<std::string> args;
      for (const QString& a : render) args.push_back(a.toStdString());
      args.push_back("-q");
      args.push_back(path.toStdString());
      const TRun run = RenderWith(args);
      QVERIFY2(run.Code == 0, run.Err.c_str());
    }
    auto w = NewWindow();
    QVERIFY(w->GoTo(QStringLiteral("12345"), QString()));
    QString error;
    QVERIFY2(OpenPicture(*w, path, error), qPrintable(error));
    QVERIFY(w->Canvas()->View().View() == ParseLocation(location.toStdString()).View);
    QVERIFY(WaitForFrame(*w, kFrameTimeoutMs));
    if (!samePixels) return;
    // The files show one cell a pixel; so does the window without mixing samples.
    if (w->Canvas()->LastFrame()->Samples > 1) {
      w->findChild<QAction*>(QStringLiteral("mixSamples"))->trigger();
      QVERIFY(WaitForFrame(*w, kFrameTimeoutMs));
      QCOMPARE(w->Canvas()->LastFrame()->Samples, 1);
    }
    const QString difference = DifferenceFromFile(*w, path);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
  }

  // A file without a location, or none at all, says why and leaves the view.
  void pictureWithoutALocationSaysWhy_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("error");
    QTest::newRow("a PNG of another program") << "plain.png" << "the picture holds no location";
    QTest::newRow("not a PNG") << "text.png" << "it is not a PNG picture";
    QTest::newRow("no such file") << "none.png" << "No such file or directory";
  }

  void pictureWithoutALocationSaysWhy() {
    QFETCH(QString, file);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QImage(8, 8, QImage::Format_RGB32).save(dir.filePath(QStringLiteral("plain.png")));
    QFile text(dir.filePath(QStringLiteral("text.png")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("corvana:m=3;rows=0:10;size=10x10\n");
    text.close();
    auto w = NewActiveWindow();
    QVERIFY(w->GoTo(QStringLiteral("1e6"), QString()));
    const TExploreView before = w->Canvas()->View();
    const QString path = dir.filePath(file);
    QString why;
    QVERIFY(!OpenPicture(*w, path, why));
    QVERIFY2(why.startsWith(error), qPrintable(why));
    QVERIFY(w->Canvas()->View() == before);
    // Through the menu: the file dialog answered, the message shown (the
    // dialog itself refuses a name that is not there).
    if (!QFileInfo::exists(path)) return;
    TShownMessages shown;
    bool answered = false;
    TDialogAnswer answer([&](QWidget* dialog) {
      auto* files = qobject_cast<QFileDialog*>(dialog);
      auto* name = files != nullptr ? files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
      if (name == nullptr || answered) return;
      name->setText(path);
      answered = true;
      static_cast<QDialog*>(files)->accept();  // QFileDialog::accept, as its Open button
    });
    w->Actions().OpenPicture->trigger();
    QVERIFY(answered);
    QCOMPARE(shown.Messages(), QStringList{QStringLiteral("Cannot open %1").arg(file)});
    QVERIFY(w->Canvas()->View() == before);
  }

  // Ctrl+O asks for a location string: a good one opens, a bad one says why.
  void openLocationAsksForTheString() {
    auto w = NewActiveWindow();
    const QString good = QStringLiteral("corvana:m=7;mode=remainder;rows=1000000:1000505;size=592x506");
    for (const QString& typed : {good, QStringLiteral("corvana:m=7;size=592x506;rows=5:2")}) {
      TShownMessages shown;
      w->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(w.get()));
      const TExploreView before = w->Canvas()->View();
      TDialogAnswer answer([&](QWidget* dialog) {
        if (auto* input = qobject_cast<QInputDialog*>(dialog)) {
          input->setTextValue(typed);
          input->accept();
        }
      });
      QTest::keyClick(w->Canvas(), Qt::Key_O, Qt::ControlModifier);
      if (typed == good) {
        QVERIFY(shown.Messages().isEmpty());
        QVERIFY(w->Canvas()->View().View() == ParseLocation(good.toStdString()).View);
      } else {
        QCOMPARE(shown.Messages(), QStringList{QStringLiteral("Cannot open the location")});
        QVERIFY(w->Canvas()->View() == before);
      }
    }
  }
};

CORVANA_EXPLORE_TEST_MAIN(ExploreMenusTest)
#include "ExploreMenusTest.moc"
