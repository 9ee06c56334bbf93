// The directory list as a user meets it in the window: what it lists, how
// clicks, double clicks and Enter behave, and directories that vanish or
// cannot be read.

#include <sys/stat.h>
#include <unistd.h>

#include <QListWidget>
#include <QTemporaryDir>
#include <memory>

#include "WindowFiles.h"
#include "WindowFixture.h"
#include "WindowTestMain.h"
#include "platform/DirectoryListBox.h"

// Qt Test runs init before and cleanup after each test function, and again for each data row, so
// every case starts with a new window whose list shows a freshly made tree. The tests act through
// mouse and key events on the list or through SetDirectory, then compare the names listed, the
// current row and Directory() with what is on disk. Entries are found by their visible text: the
// helpers at the end turn a name into a row and the row into a point to click. Where a message may
// appear, a TShownMessages is created before the action, to gather it.
class DirectoryListTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    form = NewWindow();
    list = form->DirectoryListBox1;
    temp = std::make_unique<QTemporaryDir>();
    QVERIFY(temp->isValid());
    top = temp->filePath("top");
    // The names are out of order, in mixed case, and one starts with a dot, so both the sorting
    // and the leaving out of hidden directories show in the list.
    for (const char* sub : {"top", "top/beta", "top/Alpha", "top/gamma", "top/.hidden"}) {
      QVERIFY(QDir(temp->path()).mkpath(sub));
    }
    QFile file(top + "/file.txt");
    QVERIFY(file.open(QIODevice::WriteOnly));
    list->SetDirectory(FsPath(top));
  }
  void cleanup() {
    form.reset();
    // One test takes all permissions from beta, and deleting the tree has to read it, so this
    // comes before temp.reset(). Where beta is already gone, chmod fails and the result is
    // ignored.
    if (temp) ::chmod(QFile::encodeName(top + "/beta").constData(), 0755);
    temp.reset();
  }

  void listsThePathDownToTheCurrentDirectoryThenItsSubdirectories() {
    QStringList expected{"/"};
    // The leading slash would give an empty first part, which is skipped because "/" is already in
    // the list. For /tmp/x/top the path is "/", "tmp", "x", "top": pathLength is 4 and the current
    // directory sits in row 3.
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
    // Without these three checks the loop below would also pass if every row had the same picture.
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
    // The temporary directory's name exists only once init has run, and the data function runs
    // before that, so the row leaves it empty and it is filled in here.
    if (entry.isEmpty()) entry = QDir(temp->path()).dirName();
    const TShownMessages shown;
    if (enter) {
      // Enter acts on the current entry, so a single click first makes this one current.
      ClickOn(entry);
      QTest::keyClick(list, Qt::Key_Return);
    } else {
      DoubleClickOn(entry);
    }
    QCOMPARE(shown.Messages(), QStringList());
    const QString expected = opened.isEmpty() ? temp->path() : temp->filePath(opened);
    QCOMPARE(QtPath(list->Directory()), expected);
    const QStringList names = Names();
    const int current = list->row(list->currentItem());
    QCOMPARE(names[current], QDir(expected).dirName());
    // Whatever follows the current row is its subdirectories: nothing for beta and gamma, "top"
    // for the temporary directory.
    QCOMPARE(names.mid(current + 1), listedBelow);
  }

  void aSubdirectoryThatVanishedIsRefusedAndDropped() {
    // The directory goes behind the list's back: its entry is still there to be double clicked,
    // and the refusal is what drops it.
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
    // Opening top reads it again, so Alpha, removed above, is no longer among its subdirectories.
    QCOMPARE(Names().mid(Names().indexOf("top") + 1), (QStringList{"beta", "gamma"}));
  }

  void aDirectoryThatCannotBeReadIsRefused() {
    // Root reads every directory, so this test is skipped when run as root.
    if (::geteuid() == 0) QSKIP("root reads directories without read permission");
    QCOMPARE(::chmod(QFile::encodeName(top + "/beta").constData(), 0), 0);
    const TShownMessages shown;
    DoubleClickOn("beta");
    QCOMPARE(shown.Messages(), QStringList{"Cannot open directory " + top + "/beta: Permission denied"});
    QCOMPARE(QtPath(list->Directory()), top);
  }

  void settingANonDirectoryIsRefusedAndKeepsTheList() {
    const QStringList before = Names();
    // Called directly, SetDirectory reports a refusal by an exception, where the double clicks in
    // the other tests end in a message. It has to throw before it changes the list or the
    // directory.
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
  // Not owned: it belongs to the window in form, and init takes it anew from each window.
  TDirectoryListBox* list = nullptr;
  std::unique_ptr<QTemporaryDir> temp;
  QString top;

  QStringList Names() const {
    QStringList names;
    for (int i = 0; i < list->count(); ++i) names << list->item(i)->text().trimmed();
    return names;
  }

  QImage Picture(int row) const { return list->item(row)->icon().pixmap(16, 14).toImage(); }

  // The name has to be listed. For one that is not, the null point returned makes QTest use the
  // middle of the viewport.
  QPoint CentreOf(const QString& name) const {
    const int row = static_cast<int>(Names().indexOf(name));
    if (row < 0) return {};
    // Scrolling comes first because visualItemRect depends on the scroll position, and an entry
    // out of view could not be clicked.
    list->scrollToItem(list->item(row));
    return list->visualItemRect(list->item(row)).center();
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
