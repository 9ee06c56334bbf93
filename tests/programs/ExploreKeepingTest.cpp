// What the explorer keeps and takes in, driven through the real window on
// the offscreen platform: back and forward through the views by their keys,
// bookmarks through their dialogs and the configuration file, the place kept
// at the close and restored at the start (or not, with --home or a
// location), and locations pasted or dropped, as text or as pictures saved
// by either program. Each test has a configuration folder of its own.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>
#include <string>
#include <vector>

#include "explore/BookmarkActions.h"
#include "explore/BookmarkDialogs.h"
#include "explore/ExploreConfig.h"
#include "explore/ExploreSession.h"
#include "explore/ExploreWindow.h"
#include "picture/ViewLocation.h"
#include "tests/support/ExploreTestMain.h"
#include "tests/support/ExploreTestWindow.h"
#include "tests/support/RenderRun.h"

namespace {

constexpr int kFrameTimeoutMs = 20000;

// Shortcuts of the window go to the active window only.
void Activate(TExploreWindow& w) {
  QApplication::setActiveWindow(&w);
  if (!QTest::qWaitForWindowActive(&w)) qWarning("the window did not become active");
}

std::unique_ptr<TExploreWindow> ActiveWindow() {
  auto w = NewWindow();
  Activate(*w);
  return w;
}

QString Message(const TExploreWindow& w) { return w.statusBar()->currentMessage(); }

// A location of another place than the start: the middle of row 10^12 mod 7
// by remainder, a cell a pixel.
QString FarLocation() {
  return QStringLiteral("corvana:m=7;K=1;L=1;M=0;lock-ones=no;mode=remainder;drawing=1;black-zero=yes;"
                        "top=1000000000000;left=-296;scale=1/1;size=592x506");
}

// The view and settings a fresh window, its picture of the size given,
// shows for `location`.
QString OpenedElsewhere(const QString& location, QSize canvas = QSize(kWidth, kHeight)) {
  auto other = NewWindow();
  other->Canvas()->setFixedSize(canvas);
  QString error;
  if (!other->OpenLocation(location, error)) return QStringLiteral("does not open: ") + error;
  return other->LocationText();
}

void SendDrop(TExploreWindow& w, QMimeData& data) {
  const QPoint at(100, 100);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &drop);
  QVERIFY(drop.isAccepted());
}

}  // namespace

class ExploreKeepingTest : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> config_;

  QString ConfigFile() const { return config_->path() + QStringLiteral("/Corvana/corvana-explore.conf"); }

 private slots:
  void init() {
    config_ = std::make_unique<QTemporaryDir>();
    QVERIFY(config_->isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_->path()));
  }

  void cleanup() { config_.reset(); }

  // ------------------------------------------------------------ history

  // Steps: g goes to the next row of 10^3, 10^6, ... (a new view), d pans
  // down (a new view), < is Alt+Left, B Backspace, > Alt+Right. After each
  // step the view shown is one seen before, by number (0 the start), or
  // -1 for the new one.
  void historyKeys_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<bool>("forwardAtTheEnd");
    QTest::newRow("Alt+Left back, Alt+Right forward") << "ggg<<>" << QList<int>{1, 2, 3, 2, 1, 2} << true;
    QTest::newRow("Backspace goes back as Alt+Left does") << "gg<B>>" << QList<int>{1, 2, 1, 0, 1, 2} << false;
    QTest::newRow("nothing before the start, nothing after the last") << "<g>><" << QList<int>{0, 1, 1, 1, 0} << true;
    QTest::newRow("a move after going back drops the forward views")
        << "ggg<<d>>" << QList<int>{1, 2, 3, 2, 1, -1, -1, -1} << false;
  }

  void historyKeys() {
    QFETCH(QString, steps);
    QFETCH(QList<int>, shown);
    QFETCH(bool, forwardAtTheEnd);
    auto w = ActiveWindow();
    TExploreCanvas* c = w->Canvas();
    QVERIFY(!w->BackAction()->isEnabled());
    QVERIFY(!w->ForwardAction()->isEnabled());
    std::vector<TExploreView> seen{c->View()};
    TExploreView fresh;
    int power = 3;
    for (int i = 0; i < steps.size(); ++i) {
      const QChar step = steps[i];
      if (step == 'g') {
        QVERIFY(w->GoTo(QStringLiteral("10^%1").arg(power), QString()));
        power += 3;
        seen.push_back(c->View());
      } else if (step == 'd') {
        QTest::keyClick(c, Qt::Key_Down);
        fresh = c->View();
      } else if (step == '<') {
        QTest::keyClick(c, Qt::Key_Left, Qt::AltModifier);
      } else if (step == 'B') {
        QTest::keyClick(c, Qt::Key_Backspace);
      } else if (step == '>') {
        QTest::keyClick(c, Qt::Key_Right, Qt::AltModifier);
      }
      const int expected = shown[i];
      const TExploreView& want = expected < 0 ? fresh : seen[static_cast<std::size_t>(expected)];
      QVERIFY2(c->View() == want,
               qPrintable(QStringLiteral("step %1 (%2): not view %3").arg(i).arg(step).arg(expected)));
    }
    QCOMPARE(w->ForwardAction()->isEnabled(), forwardAtTheEnd);
    QCOMPARE(w->BackAction()->isEnabled(), c->HistorySize() > 0);
  }

  // The actions do what their keys do (the menus hold them), and neither
  // Alt+Left nor Alt+Right pans when there is nowhere to go.
  void historyActionsAndIdleKeys() {
    auto w = ActiveWindow();
    TExploreCanvas* c = w->Canvas();
    const TExploreView start = c->View();
    QTest::keyClick(c, Qt::Key_Left, Qt::AltModifier);
    QVERIFY(c->View() == start);
    QTest::keyClick(c, Qt::Key_Right, Qt::AltModifier);
    QVERIFY(c->View() == start);
    QVERIFY(w->GoTo(QStringLiteral("1e9"), QString()));
    const TExploreView deep = c->View();
    w->BackAction()->trigger();
    QVERIFY(c->View() == start);
    QVERIFY(w->ForwardAction()->isEnabled());
    w->ForwardAction()->trigger();
    QVERIFY(c->View() == deep);
    QVERIFY(!w->ForwardAction()->isEnabled());
  }

  // ---------------------------------------------------------- bookmarks

  // Ctrl+D offers the row and entry at the middle of the view; the name
  // typed is kept with the view's location in the configuration file, where
  // another window's list finds it to rename, open and delete.
  void bookmarkRoundTripsThroughTheConfiguration() {
    auto w = ActiveWindow();
    w->ModulusEdit()->setValue(7);
    QVERIFY(w->GoTo(QStringLiteral("1e12"), QStringLiteral("5e11")));
    QTest::keyClick(w->Canvas(), Qt::Key_D, Qt::ControlModifier);
    TBookmarkNameDialog* naming = w->Bookmarks()->NameDialog();
    QVERIFY(naming != nullptr);
    QVERIFY(naming->isVisible());
    QCOMPARE(naming->NameField()->text(), QStringLiteral("Row 1000000000000, entry 500000000000, mod 7"));
    // The name offered is selected: typing replaces it.
    QTest::keyClicks(naming->NameField(), QStringLiteral("Deep sevens"));
    QTest::keyClick(naming->NameField(), Qt::Key_Return);
    QTRY_VERIFY(w->Bookmarks()->NameDialog() == nullptr);
    QCOMPARE(Message(*w), QStringLiteral("Bookmark \"Deep sevens\" added"));
    {
      QSettings file(ConfigFile(), QSettings::IniFormat);
      QCOMPARE(file.value("bookmarks/size").toInt(), 1);
      QCOMPARE(file.value("bookmarks/1/name").toString(), QStringLiteral("Deep sevens"));
      QCOMPARE(file.value("bookmarks/1/location").toString(), w->LocationText());
    }

    auto other = ActiveWindow();
    QTest::keyClick(other->Canvas(), Qt::Key_B, Qt::ControlModifier);
    TBookmarksDialog* list = other->Bookmarks()->ListDialog();
    QVERIFY(list != nullptr);
    QCOMPARE(list->List()->count(), 1);
    QCOMPARE(list->List()->item(0)->text(), QStringLiteral("Deep sevens"));
    // Rename through its dialog.
    QTest::mouseClick(list->RenameButton(), Qt::LeftButton);
    TBookmarkNameDialog* renaming = list->RenameDialog();
    QVERIFY(renaming != nullptr);
    QCOMPARE(renaming->NameField()->text(), QStringLiteral("Deep sevens"));
    renaming->NameField()->setText(QStringLiteral("Row 10^12 mod 7"));
    QTest::mouseClick(renaming->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QTRY_VERIFY(list->RenameDialog() == nullptr);
    QCOMPARE(list->List()->item(0)->text(), QStringLiteral("Row 10^12 mod 7"));
    QCOMPARE(QSettings(ConfigFile(), QSettings::IniFormat).value("bookmarks/1/name").toString(),
             QStringLiteral("Row 10^12 mod 7"));
    // Open: the bookmarked view and settings.
    QTest::mouseClick(list->OpenButton(), Qt::LeftButton);
    QCOMPARE(other->LocationText(), w->LocationText());
    QVERIFY(other->Canvas()->View() == w->Canvas()->View());
    QCOMPARE(Message(*other), QStringLiteral("Opened the bookmark \"Row 10^12 mod 7\""));
    // Back goes to where the window was before.
    QVERIFY(other->Canvas()->HistorySize() > 0);
    // Delete.
    QTest::mouseClick(list->DeleteButton(), Qt::LeftButton);
    QCOMPARE(list->List()->count(), 0);
    QCOMPARE(QSettings(ConfigFile(), QSettings::IniFormat).value("bookmarks/size").toInt(), 0);
  }

  // A name dialog cancelled keeps nothing; a blank name cannot be accepted.
  void cancelledOrBlankNameKeepsNothing() {
    auto w = ActiveWindow();
    w->AddBookmarkAction()->trigger();
    TBookmarkNameDialog* naming = w->Bookmarks()->NameDialog();
    QVERIFY(naming != nullptr);
    QPushButton* ok = naming->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    naming->NameField()->setText(QStringLiteral("   "));
    QVERIFY(!ok->isEnabled());
    QTest::keyClick(naming->NameField(), Qt::Key_Escape);
    QTRY_VERIFY(w->Bookmarks()->NameDialog() == nullptr);
    QVERIFY(!QFile::exists(ConfigFile()) ||
            QSettings(ConfigFile(), QSettings::IniFormat).value("bookmarks/size", 0).toInt() == 0);
  }

  // A bookmark whose location no longer reads is listed as unreadable, with
  // the reason, cannot be opened, and stays in the file when others change.
  void unreadableBookmarkIsShownAndKept() {
    const QString broken = QStringLiteral("corvana:m=7;size=10x10;rows=5:2");
    {
      QSettings file(ConfigFile(), QSettings::IniFormat);
      file.beginWriteArray("bookmarks", 2);
      file.setArrayIndex(0);
      file.setValue("name", "Good");
      file.setValue("location", FarLocation());
      file.setArrayIndex(1);
      file.setValue("name", "Old");
      file.setValue("location", broken);
      file.endArray();
      file.sync();
      QCOMPARE(file.status(), QSettings::NoError);
    }
    std::string reason;
    try {
      static_cast<void>(ParseLocation(broken.toStdString()));
    } catch (const TViewError& e) {
      reason = e.what();
    }
    QVERIFY(!reason.empty());
    auto w = ActiveWindow();
    const QString before = w->LocationText();
    w->BookmarksAction()->trigger();
    TBookmarksDialog* list = w->Bookmarks()->ListDialog();
    QVERIFY(list != nullptr);
    QCOMPARE(list->List()->count(), 2);
    QCOMPARE(list->List()->item(1)->text(),
             QStringLiteral("Old (unreadable: %1)").arg(QString::fromStdString(reason)));
    list->List()->setCurrentRow(1);
    QVERIFY(!list->OpenButton()->isEnabled());
    QVERIFY(list->RenameButton()->isEnabled());
    QVERIFY(!list->OpenCurrent());
    QVERIFY(list->Message()->text().contains(QString::fromStdString(reason)));
    QCOMPARE(w->LocationText(), before);
    // The readable one goes; the unreadable one stays as it was.
    list->List()->setCurrentRow(0);
    QVERIFY(list->DeleteCurrent());
    QSettings file(ConfigFile(), QSettings::IniFormat);
    QCOMPARE(file.value("bookmarks/size").toInt(), 1);
    QCOMPARE(file.value("bookmarks/1/name").toString(), QStringLiteral("Old"));
    QCOMPARE(file.value("bookmarks/1/location").toString(), broken);
  }

  // A list open in one window while another window adds a bookmark: a
  // rename or delete there changes its own bookmark only, and the one added
  // elsewhere stays; a bookmark gone elsewhere is not renamed back to life.
  void listChangesOnlyItsOwnBookmark_data() {
    QTest::addColumn<bool>("rename");
    QTest::newRow("delete") << false;
    QTest::newRow("rename") << true;
  }

  void listChangesOnlyItsOwnBookmark() {
    QFETCH(bool, rename);
    auto w = ActiveWindow();
    QVERIFY(w->Bookmarks()->Add(QStringLiteral("First")));
    w->BookmarksAction()->trigger();
    TBookmarksDialog* list = w->Bookmarks()->ListDialog();
    QVERIFY(list != nullptr);
    QCOMPARE(list->List()->count(), 1);
    auto other = ActiveWindow();
    QVERIFY(other->GoTo(QStringLiteral("1e9"), QString()));
    QVERIFY(other->Bookmarks()->Add(QStringLiteral("Second")));
    list->List()->setCurrentRow(0);
    QVERIFY(rename ? list->RenameCurrent(QStringLiteral("First, renamed")) : list->DeleteCurrent());
    QSettings file(ConfigFile(), QSettings::IniFormat);
    std::vector<TBookmark> stored;
    const int count = file.beginReadArray("bookmarks");
    for (int i = 0; i < count; ++i) {
      file.setArrayIndex(i);
      stored.push_back({file.value("name").toString(), file.value("location").toString()});
    }
    file.endArray();
    std::vector<TBookmark> want;
    if (rename) want.push_back({QStringLiteral("First, renamed"), w->LocationText()});
    want.push_back({QStringLiteral("Second"), other->LocationText()});
    QVERIFY(stored == want);
    // The list shows what the file holds.
    QCOMPARE(list->List()->count(), static_cast<int>(want.size()));
    // Deleted elsewhere meanwhile: not written back.
    QString error;
    QVERIFY(TExploreConfig::SetBookmarks({}, error));
    list->List()->setCurrentRow(0);
    QVERIFY(!list->RenameCurrent(QStringLiteral("Back to life")));
    QVERIFY2(list->Message()->text().contains(QStringLiteral("another window")), qPrintable(list->Message()->text()));
    QCOMPARE(QSettings(ConfigFile(), QSettings::IniFormat).value("bookmarks/size").toInt(), 0);
    QCOMPARE(list->List()->count(), 0);
  }

  // A file written by hand, its values with commas unquoted (which INI files
  // read as lists): the names and colours come back whole. (A location must
  // be quoted: a ';' starts a comment.)
  void handWrittenFileReadsWhole() {
    QDir().mkpath(config_->path() + QStringLiteral("/Corvana"));
    QFile file(ConfigFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[session]\nlocation=\"" + FarLocation().toUtf8() +
               "\"\ncolors=000000,ff0000,00ff00,0000ff\nsize=@Size(700 500)\n"
               "[bookmarks]\n1\\name=Row 5, entry 2, mod 7\n1\\location=\"" +
               FarLocation().toUtf8() + "\"\nsize=1\n");
    file.close();
    auto w = std::make_unique<TExploreWindow>();
    auto* session = new TExploreSession(*w);
    QString error;
    QVERIFY(session->Start({}, error));
    QVERIFY2(Message(*w).isEmpty(), qPrintable(Message(*w)));
    QVERIFY(w->OwnColors());
    // RRGGBB as 0x00BBGGRR.
    const std::vector<TColor> want{0x000000, 0x0000FF, 0x00FF00, 0xFF0000};
    QVERIFY(std::equal(want.begin(), want.end(), w->OwnColors()->begin()));
    QCOMPARE(TExploreConfig::Bookmarks(error).at(0).Name, QStringLiteral("Row 5, entry 2, mod 7"));
  }

  // A configuration folder that cannot be written: the bookmark is not
  // added, and the status bar says so and where.
  void bookmarkThatCannotBeWrittenSaysWhy() {
    QFile blocker(config_->path() + QStringLiteral("/Corvana"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    blocker.close();
    auto w = ActiveWindow();
    QVERIFY(!w->Bookmarks()->Add(QStringLiteral("Anything")));
    QVERIFY2(Message(*w).startsWith(QStringLiteral("Bookmark not added: cannot ")), qPrintable(Message(*w)));
    QVERIFY2(Message(*w).contains(ConfigFile()), qPrintable(Message(*w)));
  }

  // ------------------------------------------------------------- restore

  // The place kept at the close comes back at the next start, unless
  // --home asks for the whole triangle or a location given wins; colours
  // given win over the colours kept, not over the view.
  void placeKeptAtTheCloseComesBack_data() {
    QTest::addColumn<bool>("home");
    QTest::addColumn<bool>("located");
    QTest::addColumn<bool>("colored");
    QTest::newRow("no option: the place kept") << false << false << false;
    QTest::newRow("--home: the whole triangle, at the size kept") << true << false << false;
    QTest::newRow("--location wins over the place kept") << false << true << false;
    QTest::newRow("--colors win over the colours kept") << false << false << true;
  }

  void placeKeptAtTheCloseComesBack() {
    QFETCH(bool, home);
    QFETCH(bool, located);
    QFETCH(bool, colored);
    const QSize size(760, 560);  // within the offscreen screen's 800 x 600
    // Colour 0 black, as "Color 0 = Black" keeps it.
    std::vector<TColor> own(7);
    for (std::size_t i = 1; i < own.size(); ++i) own[i] = static_cast<TColor>(0x102030 * i);
    QString kept;
    QString freshLocation;
    {
      auto w = std::make_unique<TExploreWindow>();
      new TExploreSession(*w);
      w->resize(size);
      w->show();
      QVERIFY(QTest::qWaitForWindowExposed(w.get()));
      QCOMPARE(w->size(), size);
      freshLocation = w->LocationText();
      w->ModulusEdit()->setValue(7);
      QVERIFY(w->GoTo(QStringLiteral("2^40"), QStringLiteral("+12345")));
      w->SetColors(own);
      kept = w->LocationText();
      QVERIFY(w->close());
    }
    {
      QSettings file(ConfigFile(), QSettings::IniFormat);
      QCOMPARE(file.value("session/location").toString(), kept);
      QCOMPARE(file.value("session/size").toSize(), size);
    }
    auto w = std::make_unique<TExploreWindow>();
    auto* session = new TExploreSession(*w);
    TExploreSession::TStart start;
    start.Home = home;
    if (located) start.Location = FarLocation();
    const std::vector<TColor> given{0x000000, 0x00FF00, 0xFF0000};
    if (colored) start.Colors = given;
    QString error;
    QVERIFY2(session->Start(start, error), qPrintable(error));
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QCOMPARE(w->size(), size);
    if (home) {
      QCOMPARE(w->LocationText(), freshLocation);
      QVERIFY(!w->OwnColors());
    } else if (located) {
      QCOMPARE(w->LocationText(), OpenedElsewhere(FarLocation(), w->Canvas()->size()));
      QVERIFY(!w->OwnColors());
    } else {
      // The location carries the colours in use: the ones given win over the ones kept.
      QString expected = kept;
      if (colored) {
        expected.replace(QRegularExpression(QStringLiteral(";colors=[0-9A-F,]*;")),
                         QStringLiteral(";colors=000000,00FF00,0000FF;"));
      }
      QCOMPARE(w->LocationText(), expected);
      QVERIFY(w->OwnColors());
      const std::vector<TColor> colors = *w->OwnColors();
      const std::vector<TColor>& want = colored ? given : own;
      QVERIFY(colors.size() >= want.size());
      QVERIFY(std::equal(want.begin(), want.end(), colors.begin()));
    }
    QVERIFY(WaitForFrame(*w, kFrameTimeoutMs));
  }

  // A window without a session (every window of the tests, the main
  // window's) writes nothing at its close.
  void windowWithoutSessionKeepsNothing() {
    auto w = NewWindow();
    QVERIFY(w->GoTo(QStringLiteral("1e6"), QString()));
    QVERIFY(w->close());
    QVERIFY(!QFile::exists(ConfigFile()));
  }

  // A place kept that no longer reads: the start says so on the status bar
  // and shows the whole triangle.
  void unreadablePlaceKeptSaysWhy() {
    {
      QSettings file(ConfigFile(), QSettings::IniFormat);
      file.setValue("session/location", "corvana:m=0;size=10x10;rows=0:9");
      file.setValue("session/size", QSize(700, 500));
    }
    const QString fresh = NewWindow()->LocationText();
    auto w = std::make_unique<TExploreWindow>();
    w->Canvas()->setFixedSize(kWidth, kHeight);
    auto* session = new TExploreSession(*w);
    QString error;
    QVERIFY(session->Start({}, error));
    QVERIFY2(Message(*w).startsWith(QStringLiteral("The last view was not restored: ")), qPrintable(Message(*w)));
    QVERIFY2(Message(*w).contains(QStringLiteral("m")), qPrintable(Message(*w)));
    QCOMPARE(w->LocationText(), fresh);
  }

  // ------------------------------------------------------ paste and drop

  void pasteOpensLocationsOnly_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("said");
    QTest::newRow("a location opens") << FarLocation() << true << "Opened the location from the clipboard";
    QTest::newRow("a location with spaces around opens") << "  " + FarLocation() + "\n" << true
                                                         << "Opened the location from the clipboard";
    QTest::newRow("words are no location")
        << "hello there" << false
        << "The clipboard holds \"hello there\", which is not a location (a location starts with \"corvana:\")";
    QTest::newRow("a malformed location names its fault")
        << "corvana:m=7;size=10x10;rows=5:2" << false << "The clipboard holds no location that can be opened: ";
    QTest::newRow("an empty clipboard") << "" << false << "The clipboard holds no text: nothing to open";
  }

  void pasteOpensLocationsOnly() {
    QFETCH(QString, text);
    QFETCH(bool, opens);
    QFETCH(QString, said);
    auto w = ActiveWindow();
    const QString before = w->LocationText();
    QApplication::clipboard()->setText(text);
    QTest::keyClick(w->Canvas(), Qt::Key_V, Qt::ControlModifier);
    QVERIFY2(Message(*w).startsWith(said), qPrintable(Message(*w)));
    if (opens) {
      QCOMPARE(w->LocationText(), OpenedElsewhere(FarLocation()));
      QCOMPARE(w->Canvas()->HistorySize(), std::size_t{1});
    } else {
      QCOMPARE(w->LocationText(), before);
      QCOMPARE(w->Canvas()->HistorySize(), std::size_t{0});
    }
    if (said.endsWith(QStringLiteral(": "))) {
      // The parser's own reason follows.
      try {
        static_cast<void>(ParseLocation(text.toStdString()));
        QFAIL("the text should not parse");
      } catch (const TViewError& e) {
        QCOMPARE(Message(*w), said + QString::fromUtf8(e.what()));
      }
    }
  }

  // In a text field Ctrl+V pastes the text there, as in any field.
  void pasteInATextFieldIsTheFieldsOwn() {
    auto w = ActiveWindow();
    const QString before = w->LocationText();
    QApplication::clipboard()->setText(FarLocation());
    w->RowField()->setFocus();
    QTest::keyClick(w->RowField(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w->RowField()->text(), FarLocation());
    QCOMPARE(w->LocationText(), before);
  }

  void dropOpensLocationsAndPicturesThatCarryOne_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("said");
    QTest::newRow("a location string") << "text" << true << "Opened the location from the text dropped";
    QTest::newRow("text that is no location")
        << "words" << false << "The text dropped holds \"row 12, please\", which is not a location";
    QTest::newRow("a PNG saved by the explorer") << "explorer" << true << "Opened the location from view.png";
    QTest::newRow("a PNG saved by corvana-render") << "render" << true << "Opened the location from render.png";
    QTest::newRow("a PNG without a location")
        << "plain" << false << "Not opened: plain.png carries no location";
    QTest::newRow("a file that is no picture")
        << "notes" << false << "Not opened: notes.txt is not a picture that carries a location (not a PNG)";
  }

  void dropOpensLocationsAndPicturesThatCarryOne() {
    QFETCH(QString, kind);
    QFETCH(bool, opens);
    QFETCH(QString, said);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto w = ActiveWindow();
    const QString before = w->LocationText();
    QMimeData data;
    QString carried;  // the location the drop should open
    if (kind == "text") {
      data.setText(FarLocation());
      carried = FarLocation();
    } else if (kind == "words") {
      data.setText(QStringLiteral("row 12, please"));
    } else if (kind == "explorer") {
      // Saved by a window at another place, larger than the view.
      auto saver = NewWindow();
      QString error;
      QVERIFY(saver->OpenLocation(FarLocation(), error));
      const QString path = dir.filePath(QStringLiteral("view.png"));
      QVERIFY(saver->SaveView(path, 2 * kWidth, kHeight));
      QVERIFY(QTest::qWaitFor([&] { return saver->SaveInWork() == nullptr; }, kFrameTimeoutMs));
      carried = QImage(path).text(QStringLiteral("Corvana location"));
      QVERIFY(carried.startsWith(QStringLiteral("corvana:m=7;")));
      data.setUrls({QUrl::fromLocalFile(path)});
    } else if (kind == "render") {
      const QString path = dir.filePath(QStringLiteral("render.png"));
      const TRun run = RenderWith({"--location=" + FarLocation().toStdString(), "-q", path.toStdString()});
      QVERIFY2(run.Code == 0, run.Err.c_str());
      carried = QImage(path).text(QStringLiteral("Corvana location"));
      if (carried.isEmpty()) QSKIP("corvana-render writes no location into its PNGs yet");
      data.setUrls({QUrl::fromLocalFile(path)});
    } else if (kind == "plain") {
      const QString path = dir.filePath(QStringLiteral("plain.png"));
      QImage image(8, 8, QImage::Format_RGB32);
      image.fill(Qt::red);
      QVERIFY(image.save(path));
      data.setUrls({QUrl::fromLocalFile(path)});
    } else if (kind == "notes") {
      const QString path = dir.filePath(QStringLiteral("notes.txt"));
      QFile notes(path);
      QVERIFY(notes.open(QIODevice::WriteOnly));
      notes.write(FarLocation().toUtf8());  // a location, but in no picture
      notes.close();
      data.setUrls({QUrl::fromLocalFile(path)});
    }
    SendDrop(*w, data);
    QVERIFY2(Message(*w).startsWith(said), qPrintable(Message(*w)));
    if (opens) {
      QCOMPARE(w->LocationText(), OpenedElsewhere(carried));
      QVERIFY(w->LocationText() != before);
      QVERIFY(WaitForFrame(*w, kFrameTimeoutMs));
    } else {
      QCOMPARE(w->LocationText(), before);
    }
  }
};

CORVANA_EXPLORE_TEST_MAIN(ExploreKeepingTest)
#include "ExploreKeepingTest.moc"
