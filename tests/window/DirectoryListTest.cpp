// The directory list as a user meets it in the window: what it lists, how
// clicks, double clicks and Enter behave, and directories that vanish, cannot
// be read, have names that are no UTF-8, loop through links or are many.

#include <sys/stat.h>
#include <unistd.h>

#include <QListWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/Nobody.h"
#include "tests/support/WindowFiles.h"
#include "tests/support/WindowFixture.h"
#include "tests/support/WindowTestMain.h"
#include "platform/DirectoryListBox.h"

class DirectoryListTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    form = NewWindow();
    list = form->DirectoryListBox1;
    if (InTestChild()) {
      root = TestChildValue();  // the parent's directory
    } else {
      temp = std::make_unique<QTemporaryDir>();
      QVERIFY(temp->isValid());
      root = temp->path();
      for (const char* sub : {"top", "top/beta", "top/Alpha", "top/gamma", "top/.hidden"}) {
        QVERIFY(QDir(root).mkpath(sub));
      }
      QFile file(root + "/top/file.txt");
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    top = root + "/top";
    list->SetDirectory(FsPath(top));
  }
  void cleanup() {
    form.reset();
    if (!temp) return;
    // Permissions a test took away would stop the removal; names that are no
    // UTF-8 cannot be removed through Qt's strings.
    for (const char* sub : {"/top/beta", "/top/beta/inner"}) ::chmod(QFile::encodeName(root + sub).constData(), 0755);
    std::error_code ignored;
    std::filesystem::remove_all(FsPath(root), ignored);
    temp.reset();
  }

  void listsThePathDownToTheCurrentDirectoryThenItsSubdirectories() {
    QStringList expected{"/"};
    for (const QString& part : top.split('/', Qt::SkipEmptyParts)) expected << part;
    const int pathLength = static_cast<int>(expected.size());
    expected << "Alpha" << "beta" << "gamma";  // no files, no hidden directories, any case order
    QCOMPARE(Names(), expected);
    QCOMPARE(list->currentItem(), list->item(pathLength - 1));
    QVERIFY(list->currentItem()->isSelected());
    QCOMPARE(QtPath(list->Directory()), top);

    // Open folders down the path, the current one apart, closed folders below.
    const QImage open = Picture(0);
    const QImage current = Picture(pathLength - 1);
    const QImage closed = Picture(pathLength);
    QVERIFY(open != current);
    QVERIFY(open != closed);
    QVERIFY(current != closed);
    for (int i = 0; i < list->count(); ++i) {
      QCOMPARE(Picture(i), i < pathLength - 1 ? open : i == pathLength - 1 ? current : closed);
      QCOMPARE(list->visualItemRect(list->item(i)).height(), 16);
    }
  }

  void aSingleClickOnlyHighlights() {
    const QStringList before = Names();
    ClickOn("beta");
    QCOMPARE(list->currentItem()->text().trimmed(), QString("beta"));
    QCOMPARE(QtPath(list->Directory()), top);
    QCOMPARE(Names(), before);
  }

  void aDoubleClickOrEnterOpensTheEntry_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QStringList>("listedBelow");
    QTest::newRow("double click on a subdirectory") << "beta" << false << "top/beta" << QStringList();
    QTest::newRow("Enter on a subdirectory") << "gamma" << true << "top/gamma" << QStringList();
    // An empty entry stands for the temporary directory holding "top".
    QTest::newRow("double click on a directory of the path") << "" << false << "" << QStringList{"top"};
  }

  void aDoubleClickOrEnterOpensTheEntry() {
    QFETCH(QString, entry);
    QFETCH(bool, enter);
    QFETCH(QString, opened);
    QFETCH(QStringList, listedBelow);
    if (entry.isEmpty()) entry = QDir(root).dirName();
    const TShownMessages shown;
    if (enter) {
      ClickOn(entry);
      QTest::keyClick(list, Qt::Key_Return);
    } else {
      DoubleClickOn(entry);
    }
    QCOMPARE(shown.Messages(), QStringList());
    const QString expected = opened.isEmpty() ? root : root + "/" + opened;
    QCOMPARE(QtPath(list->Directory()), expected);
    const QStringList names = Names();
    const int current = list->row(list->currentItem());
    QCOMPARE(names[current], QDir(expected).dirName());
    QCOMPARE(names.mid(current + 1), listedBelow);
  }

  void aSubdirectoryThatVanishedIsRefusedAndDropped() {
    QVERIFY(QDir(top).rmdir("beta"));
    const TShownMessages shown;
    DoubleClickOn("beta");
    QCOMPARE(shown.Messages(), QStringList{"Cannot open directory " + top + "/beta: No such file or directory"});
    QCOMPARE(QtPath(list->Directory()), top);
    QVERIFY(!Names().contains("beta"));
    QVERIFY(Names().contains("gamma"));
  }

  void aCurrentDirectoryThatVanishedShowsEmptyAndTheWayUp() {
    list->SetDirectory(FsPath(top + "/Alpha"));
    QVERIFY(QDir(top).rmdir("Alpha"));
    const TShownMessages shown;
    QTest::keyClick(list, Qt::Key_Return);  // opens the current entry afresh
    QCOMPARE(shown.Messages().size(), 1);
    QVERIFY(shown.Messages()[0].startsWith("Cannot open directory " + top + "/Alpha"));
    QCOMPARE(Names().last(), QString("Alpha"));  // the path, and nothing below it
    DoubleClickOn("top");
    QCOMPARE(QtPath(list->Directory()), top);
    QCOMPARE(Names().mid(Names().indexOf("top") + 1), (QStringList{"beta", "gamma"}));
  }

  void aDirectoryThatCannotBeReadIsRefused_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("no permissions") << 0;
    QTest::newRow("search without read") << 0111;
    QTest::newRow("write and search without read") << 0333;
  }

  void aDirectoryThatCannotBeReadIsRefused() {
    QFETCH(int, mode);
    if (!AsUserWithPermissions(top + "/beta", mode)) return;
    const QStringList before = Names();
    const TShownMessages shown;
    DoubleClickOn("beta");
    QCOMPARE(shown.Messages(), QStringList{"Cannot open directory " + top + "/beta: Permission denied"});
    QCOMPARE(QtPath(list->Directory()), top);
    QCOMPARE(Names(), before);
  }

  // Read without search: the names can be read, but nothing below can be
  // reached, neither a subdirectory nor a new picture.
  void aDirectoryThatCanBeReadButNotSearchedListsButRefusesWhatIsBelow() {
    if (!InTestChild()) QVERIFY(QDir(top).mkpath("beta/inner"));
    if (!AsUserWithPermissions(top + "/beta", 0444)) return;
    const TShownMessages shown;
    DoubleClickOn("beta");
    QCOMPARE(shown.Messages(), QStringList());
    QCOMPARE(QtPath(list->Directory()), top + "/beta");
    QCOMPARE(Names().last(), QString("inner"));
    DoubleClickOn("inner");
    QCOMPARE(shown.Messages(), QStringList{"Cannot open directory " + top + "/beta/inner: Permission denied"});
    QCOMPARE(QtPath(list->Directory()), top + "/beta");
    form->Clock = [] { return 37515.25; };
    Click(form->Button1);
    QCOMPARE(shown.Messages().size(), 2);
    QCOMPARE(shown.Messages()[1], "Cannot create file " + top + "/beta/Zor15000.bmp");
  }

  void aCurrentDirectoryThatBecameUnreadableShowsEmptyAndTheWayUp() {
    if (!InTestChild()) QVERIFY(QDir(top).mkpath("beta/inner"));
    if (!AsUserWithPermissions(top + "/beta", 0755)) return;
    list->SetDirectory(FsPath(top + "/beta"));
    QCOMPARE(Names().last(), QString("inner"));
    QCOMPARE(::chmod(QFile::encodeName(top + "/beta").constData(), 0), 0);
    const TShownMessages shown;
    QTest::keyClick(list, Qt::Key_Return);  // opens the current entry afresh
    QCOMPARE(shown.Messages(), QStringList{"Cannot open directory " + top + "/beta: Permission denied"});
    QCOMPARE(Names().last(), QString("beta"));  // the path, and nothing below it
    DoubleClickOn("top");
    QCOMPARE(QtPath(list->Directory()), top);
  }

  // Names are bytes: those that are no UTF-8 show with replacement characters,
  // as do control characters, so that every entry keeps to one line. The list
  // keeps the bytes: even two entries that look alike each open their own
  // directory, and a picture saved there lands there.
  void namesThatAreNoUtf8AreListedOpenedAndSavedInto() {
    const std::filesystem::path topBytes = FsPath(top);
    const std::vector<std::string> names{"\xff\xfe", "\xfe\xff", "caf\xe9", "line\nbreak"};
    for (const std::string& name : names) QVERIFY(std::filesystem::create_directory(topBytes / name));
    list->SetDirectory(topBytes);
    const QChar replaced = QChar::ReplacementCharacter;
    const QString lookAlike = QString(2, replaced);
    const int below = static_cast<int>(Names().indexOf("top")) + 1;
    QCOMPARE(Names().mid(below), (QStringList{"Alpha", "beta", QString("caf") + replaced, "gamma",
                                              QString("line") + replaced + "break", lookAlike, lookAlike}));

    std::set<std::filesystem::path> opened;
    const TShownMessages shown;
    form->Clock = [] { return 37515.25; };
    for (const int row : {below + 2, below + 4, below + 5, below + 6}) {
      list->SetDirectory(topBytes);
      DoubleClickOnRow(row);
      opened.insert(list->Directory());
      QCOMPARE(list->Directory().parent_path(), topBytes);
      QVERIFY(Names().last().contains(replaced));
      Click(form->Button1);
      QVERIFY(std::filesystem::is_regular_file(list->Directory() / "Zor15000.bmp"));
    }
    QCOMPARE(shown.Messages(), QStringList());
    QCOMPARE(opened, (std::set<std::filesystem::path>{topBytes / names[0], topBytes / names[1], topBytes / names[2],
                                                       topBytes / names[3]}));

    // Refusals name such a directory too.
    list->SetDirectory(topBytes);
    std::filesystem::remove_all(topBytes / names[0]);
    std::filesystem::remove_all(topBytes / names[1]);
    DoubleClickOnRow(list->count() - 1);
    QCOMPARE(shown.Messages(),
             QStringList{"Cannot open directory " + top + "/" + lookAlike + ": No such file or directory"});
    QCOMPARE(list->Directory(), topBytes);
    QVERIFY(!Names().contains(lookAlike));
  }

  // Links that loop are no directories and are not listed. A link up the
  // path can be followed round and round until a path holds more links than
  // the system follows (about 40, fewer at times while the system is busy):
  // from there on such links are left out or refused with a message, and the
  // real directories below are listed still. Nothing hangs.
  void linkLoopsAreLeftOutAndLinksUpThePathEndAtTheSystemsLimit() {
    for (const auto& [link, to] : {std::pair{"a", "b"}, std::pair{"b", "a"}, std::pair{"self", "."},
                                   std::pair{"up", ".."}}) {
      QCOMPARE(::symlink(to, QFile::encodeName(top + "/" + link).constData()), 0);
    }
    list->SetDirectory(FsPath(top));
    QCOMPARE(Names().mid(Names().indexOf("top") + 1), (QStringList{"Alpha", "beta", "gamma", "self", "up"}));

    const TShownMessages shown;
    DoubleClickOn("up");
    QCOMPARE(QtPath(list->Directory()), top + "/up");
    QCOMPARE(Names().last(), QString("top"));  // "up" is the directory holding top
    QCOMPARE(shown.Messages(), QStringList());

    list->SetDirectory(FsPath(top));
    int opened = 0;
    for (; opened < 100 && shown.Messages().isEmpty(); ++opened) {
      const QStringList below = Names().mid(list->row(list->currentItem()) + 1);
      if (!below.contains("self")) break;
      DoubleClickOnRow(list->row(list->currentItem()) + 1 + static_cast<int>(below.indexOf("self")));
    }
    QVERIFY2(opened < 100, "the links were followed without end");
    for (const QString& message : shown.Messages()) {
      QVERIFY2(message.endsWith(": Too many levels of symbolic links"), qPrintable(message));
    }
    const QString reached = QtPath(list->Directory());
    QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(top) + "(/self)+$").match(reached).hasMatch(),
             qPrintable(reached));
    const int current = list->row(list->currentItem());
    QCOMPARE(Names().mid(current + 1, 3), (QStringList{"Alpha", "beta", "gamma"}));
    // A real directory there opens, or is refused as the links before it were.
    const qsizetype refusals = shown.Messages().size();
    DoubleClickOnRow(current + 3);
    if (shown.Messages().size() == refusals) {
      QCOMPARE(QtPath(list->Directory()), reached + "/gamma");
    } else {
      QVERIFY(shown.Messages().last().endsWith(": Too many levels of symbolic links"));
      QCOMPARE(QtPath(list->Directory()), reached);
    }
  }

  void tenThousandSubdirectoriesAreAllListedInOrder() {
    constexpr int kCount = 10000;
    const std::filesystem::path many = FsPath(top) / "many";
    QVERIFY(std::filesystem::create_directory(many));
    for (int i = kCount - 1; i >= 0; --i) {
      QVERIFY(std::filesystem::create_directory(many / QString("d%1").arg(i, 5, 10, QChar('0')).toStdString()));
    }
    list->SetDirectory(many);
    const int first = static_cast<int>(Names().indexOf("many")) + 1;
    QCOMPARE(list->count(), first + kCount);
    for (int i = 0; i < kCount; ++i) {
      if (list->item(first + i)->text().trimmed() != QString("d%1").arg(i, 5, 10, QChar('0'))) {
        QFAIL(qPrintable(QString("entry %1 is %2").arg(i).arg(list->item(first + i)->text())));
      }
    }
    list->setFocus();
    QTest::keyClick(list, Qt::Key_End);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(list->Directory(), many / "d09999");
  }

  void settingANonDirectoryIsRefusedAndKeepsTheList() {
    const QStringList before = Names();
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, list->SetDirectory(FsPath(top + "/file.txt")));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, list->SetDirectory(FsPath(top + "/missing")));
    QCOMPARE(QtPath(list->Directory()), top);
    QCOMPARE(Names(), before);
  }

  void theRootEndsThePath() {
    list->SetDirectory("/");
    QCOMPARE(QtPath(list->Directory()), QString("/"));
    QCOMPARE(Names().first(), QString("/"));
    QCOMPARE(list->row(list->currentItem()), 0);
  }

 private:
  std::unique_ptr<TForm1> form;
  TDirectoryListBox* list = nullptr;
  std::unique_ptr<QTemporaryDir> temp;
  QString root;  // holds "top"; in a child, the parent's
  QString top;

  QStringList Names() const {
    QStringList names;
    for (int i = 0; i < list->count(); ++i) names << list->item(i)->text().trimmed();
    return names;
  }

  QImage Picture(int row) const { return list->item(row)->icon().pixmap(16, 14).toImage(); }

  QPoint CentreOf(const QString& name) const {
    const int row = static_cast<int>(Names().indexOf(name));
    if (row < 0) return {};
    list->scrollToItem(list->item(row));
    return list->visualItemRect(list->item(row)).center();
  }

  // Whether this process is to run the check: root, to whom permissions do
  // not apply, runs it again as nobody in a child, and returns false. The
  // directory gets the mode, and nobody owns it.
  bool AsUserWithPermissions(const QString& directory, int mode) {
    const QByteArray path = QFile::encodeName(directory);
    if (!RunAsRoot()) {
      if (::chmod(path.constData(), static_cast<mode_t>(mode)) != 0)
        QTest::qFail("cannot change the mode", __FILE__, __LINE__);
      return true;
    }
    if (InTestChild()) {
      if (!BecomeNobody()) QTest::qFail("cannot become nobody", __FILE__, __LINE__);
      return !QTest::currentTestFailed();
    }
    if (!GiveToNobody(path.constData(), QFile::encodeName(root).constData(), static_cast<mode_t>(mode))) {
      QTest::qFail("cannot give the directory to nobody", __FILE__, __LINE__);
      return false;
    }
    RunInTestChild({root, {}, {}});
    return false;
  }

  // Where a user points: the visible start of the row, however wide it is.
  void DoubleClickOnRow(int row) {
    list->scrollToItem(list->item(row));
    const QPoint at(8, list->visualItemRect(list->item(row)).center().y());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  }

  void ClickOn(const QString& name) { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, CentreOf(name)); }
  // A user's double click: QTest's double click alone lacks the first press.
  void DoubleClickOn(const QString& name) {
    const QPoint at = CentreOf(name);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  }
};

CORVANA_WINDOW_TEST_MAIN(DirectoryListTest)
#include "DirectoryListTest.moc"
