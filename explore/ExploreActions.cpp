/*
 * Makes the explorer's actions, connects them to the window, canvas, palette tools and help, and
 * lays them out in menus. MakeExploreActions runs first and returns a TExploreActions, whose
 * pointers BuildExploreMenus then reads, skipping null ones. Actions created here are children of
 * the window; those for history, bookmarks, pasting and palettes are fetched from the window and
 * its palette tools. Opening a location or picture goes through a dialog, and a failure is
 * reported with its reason. The help's openChanged signal decides who gets Escape and hides the
 * start hint.
 */
#include "explore/ExploreActions.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include "explore/ExploreControls.h"
#include "explore/ExploreWindow.h"
#include "explore/HelpOverlay.h"
#include "explore/LegendView.h"
#include "explore/PaletteTools.h"
#include "explore/PictureOpen.h"
#include "explore/StartHint.h"
#include "platform/Application.h"

#ifndef CORVANA_VERSION
#error "CORVANA_VERSION must name the program's version"
#endif
#ifndef CORVANA_MANUAL_PAGE
#error "CORVANA_MANUAL_PAGE must name where the manual page is installed"
#endif

namespace {

// A message box of the window that does not wait for its answer.
void ShowBox(TExploreWindow& window, const char* name, const QString& title, const QString& text) {
  // The box must live on the heap because open() returns at once, while the box is still on
  // screen. It deletes itself when closed, and the window as its parent deletes it if the window
  // goes first.
  auto* box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Close, &window);
  box->setObjectName(QString::fromLatin1(name));
  box->setTextFormat(Qt::RichText);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

QString AboutText() {
  return QStringLiteral(
             "<h3>Corvana Explorer %1</h3>"
             "<p>An exact deep zoom into Pascal's triangle modulo m and its generalisations, down to row "
             "10<sup>18</sup>.</p>"
             "<p><b>Every pixel is exact:</b> each shows the value of a cell of the triangle, computed from whole "
             "numbers (64-bit rows and entries, 128-bit products), never estimated in floating point, at any "
             "depth.</p>"
             "<p>Copyright 2026 the Corvana developers. Corvana is distributed by the Corvana developers; all "
             "rights are reserved by them. Ask them at developers@corvana.org for the terms of its use and "
             "distribution.</p>")
      .arg(QStringLiteral(CORVANA_VERSION));
}

// The installed path is put into rich text, so it is escaped: a "&" or "<" in it would otherwise
// be read as markup.
QString ManualText() {
  return QStringLiteral(
             "<p>The manual page <b>corvana-explore(1)</b> describes every control, the number forms of "
             "\"Go to\", the colourings, the status bar, saving and the options.</p>"
             "<p>Read it with <tt>man corvana-explore</tt> in a terminal. It is installed as<br><tt>%1</tt>, "
             "and in the source it is <tt>explore/corvana-explore.1</tt>.</p>"
             "<p>F1 or ? shows the mouse and keys over the picture.</p>")
      .arg(QStringLiteral(CORVANA_MANUAL_PAGE).toHtmlEscaped());
}

// "?" typed with Shift, as most keyboards give it, where the platform does
// not match it to the shortcut "?": the key press no control took reaches
// the window, and opens or closes the help there.
class TQuestionKey : public QObject {
 public:
  // The window owns the filter, so no caller has to keep the pointer. Only the window itself is
  // watched, not its children. The help is held by reference and must stay alive as long as key
  // presses can arrive.
  TQuestionKey(QWidget& window, THelpOverlay& help) : QObject(&window), help_(help) { window.installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Shift is masked out of the test, so "?" counts with or without it, while Ctrl+? or Alt+?
    // does not. Returning false passes the key on to the window; the true below ends its journey,
    // so it is not handled twice.
    if (key->key() != Qt::Key_Question || (key->modifiers() & ~Qt::ShiftModifier) != 0) return false;
    help_.Toggle();
    return true;
  }

 private:
  THelpOverlay& help_;
};

void AskLocation(TExploreWindow& window) {
  // A location on the clipboard is offered as it is.
  const QString clip = QApplication::clipboard()->text().trimmed();
  // Tells Cancel from an empty answer: Cancel returns quietly, while OK on an empty field still
  // goes to OpenLocation.
  bool ok = false;
  const QString text = QInputDialog::getText(&window, QStringLiteral("Open location"),
                                             QStringLiteral("Location string (corvana:...):"), QLineEdit::Normal,
                                             clip.startsWith(QStringLiteral("corvana:")) ? clip : QString(), &ok);
  if (!ok) return;
  QString error;
  if (!window.OpenLocation(text, error)) TApplication::ShowException(QStringLiteral("Cannot open the location"), error);
}

void AskPicture(TExploreWindow& window) {
  const QString path = QFileDialog::getOpenFileName(&window, QStringLiteral("Open picture"), QString(),
                                                    QStringLiteral("PNG pictures (*.png);;All files (*)"));
  // The dialog gives an empty path when it is cancelled, which is no error.
  if (path.isEmpty()) return;
  QString error;
  if (!OpenPicture(window, path, error)) {
    TApplication::ShowException(QStringLiteral("Cannot open %1").arg(QFileInfo(path).fileName()), error);
  }
}

}  // namespace

// Lists the actions in a fixed order, leaving out null pointers, so a partly filled struct works
// too. CloseHelp is not in the list, nor does it appear in the menus. An action added to the
// struct must be added here by hand.
QList<QAction*> TExploreActions::All() const {
  QList<QAction*> all;
  for (QAction* a : {OpenLocation, OpenPicture, SaveView, RecordFlight, CopyLocation, PasteLocation, CopyPicture, Quit}) {
    if (a != nullptr) all << a;
  }
  for (QAction* a : {UndoPalette, RedoPalette}) {
    if (a != nullptr) all << a;
  }
  for (QAction* a : StorePalette) {
    if (a != nullptr) all << a;
  }
  for (QAction* a : RecallPalette) {
    if (a != nullptr) all << a;
  }
  for (QAction* a : {Home, Back, Forward, ZoomIn, ZoomOut, GoTo, AddBookmark, Bookmarks, Numbers, Grid, Outline,
                     Legend, MixSamples, CycleColors, FullScreen, Keys, Manual, About}) {
    if (a != nullptr) all << a;
  }
  return all;
}

// The window must already have its canvas, palette tools, row field and history actions, since
// they are fetched or used here. The order inside matters as well: the help has to exist before
// the key filter, CloseHelp and the hint are tied to it.
TExploreActions MakeExploreActions(TExploreWindow& window) {
  TExploreActions a;
  const auto make = [&window](const char* name, const QString& text, const QString& tip,
                              const QList<QKeySequence>& keys = {}) {
    auto* action = new QAction(text, &window);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(tip);
    action->setShortcuts(keys);
    // Adding the action to the window makes its shortcut work even when no menu holds it, as with
    // CloseHelp.
    window.addAction(action);
    return action;
  };
  const auto on = [&window](QAction* action, auto handler) {
    // triggered carries a checked flag; the generic lambda swallows it so that handlers can take
    // no arguments. With the window as context, the connection ends when the window is destroyed.
    QObject::connect(action, &QAction::triggered, &window, Guarded([handler](auto&&...) { handler(); }));
  };
  // Handlers run long after this function has returned, so they copy these pointers instead of
  // referring to locals.
  TExploreWindow* w = &window;
  TExploreCanvas* canvas = window.Canvas();

  a.OpenLocation = make("openLocation", QStringLiteral("&Open location..."),
                        QStringLiteral("opens a location string copied from either program"), {QKeySequence::Open});
  on(a.OpenLocation, [w] { AskLocation(*w); });
  a.OpenPicture = make("openPicture", QStringLiteral("Open &picture..."),
                       QStringLiteral("opens the view a PNG saved by the explorer or corvana-render shows"));
  on(a.OpenPicture, [w] { AskPicture(*w); });
  a.SaveView = make("saveView", QStringLiteral("&Save view..."),
                    QStringLiteral("writes the view as a PNG of the size set in the panel, with its location"),
                    {QKeySequence::Save});
  on(a.SaveView, [w] { w->SaveViewAsked(); });
  a.RecordFlight = make("recordFlight", QStringLiteral("&Record flight..."),
                        QStringLiteral("writes a video of the flight from Home, or the oldest view of the history, "
                                       "to this view, every frame exact"));
  on(a.RecordFlight, [w] { w->RecordFlightAsked(); });
  a.CopyLocation = make("copyLocation", QStringLiteral("Copy &location"),
                        QStringLiteral("copies the view as a location string"),
                        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)});
  on(a.CopyLocation, [w] { w->CopyLocation(); });
  a.CopyPicture = make("copyPicture", QStringLiteral("&Copy picture"), QStringLiteral("copies the picture as shown"),
                       {QKeySequence::Copy});
  // The picture is asked for when the action fires, so the clipboard gets what the canvas holds
  // then.
  on(a.CopyPicture, [canvas] { QApplication::clipboard()->setImage(canvas->Picture()); });
  a.Quit = make("quit", QStringLiteral("&Quit"), QStringLiteral("closes the explorer"), {QKeySequence(Qt::CTRL | Qt::Key_Q)});
  // Closing the window, rather than quitting the application outright, sends it a close event,
  // which it may answer or refuse.
  on(a.Quit, [w] { w->close(); });

  // The picture's own keys, shown after a tab rather than made shortcuts.
  a.Home = make("home", QStringLiteral("&Home\tHome"), QStringLiteral("shows the whole triangle of the Home rows"));
  // The canvas gets the key code itself, so the menu item needs no view logic of its own; zooming
  // in and out below works the same way.
  on(a.Home, [canvas] { canvas->ViewKey(Qt::Key_Home); });
  // The history's, the bookmarks' and the pasting's own actions, with their keys.
  a.Back = window.BackAction();
  // Text after the tab fills the menu's shortcut column, so both keys are named there.
  a.Back->setText(QStringLiteral("&Back\tAlt+Left, Backspace"));
  a.Forward = window.ForwardAction();
  a.AddBookmark = window.AddBookmarkAction();
  a.Bookmarks = window.BookmarksAction();
  a.PasteLocation = window.PasteLocationAction();
  a.ZoomIn = make("zoomIn", QStringLiteral("Zoom &in\t+"), QStringLiteral("zooms in by two about the middle"));
  on(a.ZoomIn, [canvas] { canvas->ViewKey(Qt::Key_Plus); });
  a.ZoomOut = make("zoomOut", QStringLiteral("Zoom &out\t-"), QStringLiteral("zooms out by two about the middle"));
  on(a.ZoomOut, [canvas] { canvas->ViewKey(Qt::Key_Minus); });
  a.GoTo = make("goTo", QStringLiteral("&Go to..."), QStringLiteral("types a row and an entry to go to"),
                {QKeySequence(Qt::CTRL | Qt::Key_G)});
  on(a.GoTo, [w] {
    // The old text is selected after the focus moves, so that typing a row replaces it.
    w->RowField()->setFocus(Qt::ShortcutFocusReason);
    w->RowField()->selectAll();
  });
  a.MixSamples = make("mixSamples", QStringLiteral("&Mix samples"),
                      QStringLiteral("where a pixel covers several cells, its colour is the mean of 16 samples "
                                     "spread over it; off: the one cell at its centre"),
                      {QKeySequence(Qt::CTRL | Qt::Key_M)});
  a.MixSamples->setCheckable(true);
  // The state is set before the connection is made, so taking over the window's present setting
  // does not call SetMixSamples.
  a.MixSamples->setChecked(w->MixSamples());
  QObject::connect(a.MixSamples, &QAction::toggled, w, Guarded([w](bool on) { w->SetMixSamples(on); }));
  TPaletteTools* tools = window.PaletteTools();
  a.UndoPalette = tools->UndoAction();
  a.RedoPalette = tools->RedoAction();
  // Slots count from 1 and the arrays from 0: slot 1 is stored at index 0 and slot 9 at index 8.
  for (int slot = 1; slot <= 9; ++slot) {
    a.StorePalette[static_cast<std::size_t>(slot - 1)] = tools->StoreAction(slot);
    a.RecallPalette[static_cast<std::size_t>(slot - 1)] = tools->RecallAction(slot);
  }
  a.CycleColors = tools->CycleAction();
  a.Legend = make("legend", QStringLiteral("&Legend"),
                  QStringLiteral("shows beside the picture which colour is which residue or exponent; a click on "
                                 "an entry hides its cells or shows them again"),
                  {QKeySequence(Qt::Key_L)});
  a.Legend->setCheckable(true);
  // toggled also fires when code changes the check mark, which triggered does not, so the legend
  // follows either way.
  QObject::connect(a.Legend, &QAction::toggled, w, [w](bool on) { w->Legend()->setVisible(on); });
  a.FullScreen = make("fullScreen", QStringLiteral("&Full screen"), QStringLiteral("fills the screen, or stops"),
                      {QKeySequence(Qt::Key_F11)});
  a.FullScreen->setCheckable(true);
  QObject::connect(a.FullScreen, &QAction::toggled, w, [w](bool on) {
    if (on) w->showFullScreen();
    else w->showNormal();
  });

  // The overlays, each a field of the canvas's TOverlays.
  const auto overlay = [&make, canvas](const char* name, const QString& text, const QString& tip, Qt::Key key,
                                       bool TOverlays::*field) {
    QAction* action = make(name, text, tip, {QKeySequence(key)});
    action->setCheckable(true);
    QObject::connect(action, &QAction::toggled, canvas, [canvas, field](bool on) {
      // Reads all the overlays, changes the one field and writes them back, so the others survive:
      // with Grid on, switching Numbers on leaves both on.
      TOverlays overlays = canvas->Overlays();
      overlays.*field = on;
      canvas->SetOverlays(overlays);
    });
    return action;
  };
  a.Numbers = overlay("numbers", QStringLiteral("Row and entry &numbers"),
                      QStringLiteral("writes row numbers along the left edge and the top row's entry numbers along "
                                     "the top, as far apart as they can be read"),
                      Qt::Key_N, &TOverlays::Numbers);
  a.Grid = overlay("grid", QStringLiteral("Block &grid"),
                   QStringLiteral("draws the blocks of p^j rows (p the chosen prime, blocks a few dozen pixels): "
                                  "where the triangle repeats itself"),
                   Qt::Key_G, &TOverlays::Grid);
  a.Outline = overlay("outline", QStringLiteral("&Outline the cell under the pointer"),
                      QStringLiteral("draws a frame around the cell under the pointer"), Qt::Key_O,
                      &TOverlays::Pointer);

  a.Help = new THelpOverlay(canvas);
  THelpOverlay* help = a.Help;
  a.Keys = make("keys", QStringLiteral("&Keys and mouse"), QStringLiteral("shows or hides the help over the picture"),
                {QKeySequence(Qt::Key_F1), QKeySequence(Qt::Key_Question)});
  on(a.Keys, [help] { help->Toggle(); });
  new TQuestionKey(window, *help);
  a.CloseHelp = make("closeHelp", QStringLiteral("Close the help"), QStringLiteral("closes the help"),
                     {QKeySequence(Qt::Key_Escape)});
  a.CloseHelp->setEnabled(false);  // Escape is the picture's while the help is closed
  on(a.CloseHelp, [help, canvas] {
    // While the help is open this shortcut takes Escape away from the picture, so the key is
    // handed to the canvas here before the help closes.
    canvas->ViewKey(Qt::Key_Escape);
    help->Close();
  });
  // The signal's open state goes straight into setEnabled, so CloseHelp holds the Escape shortcut
  // only while the help is open.
  QObject::connect(help, &THelpOverlay::openChanged, a.CloseHelp, &QAction::setEnabled);
  a.Manual = make("manual", QStringLiteral("&Manual"), QStringLiteral("says where the manual page is"));
  on(a.Manual, [w] { ShowBox(*w, "manualBox", QStringLiteral("Manual"), ManualText()); });
  a.About = make("about", QStringLiteral("&About Corvana Explorer"),
                 QStringLiteral("the version, the licence and what the explorer promises"));
  on(a.About, [w] { ShowBox(*w, "aboutBox", QStringLiteral("About Corvana Explorer"), AboutText()); });
  a.Hint = new TStartHint(canvas);
  // hide takes no argument, so the open state is dropped: the hint goes at the first change of the
  // help, whether it opens or closes.
  QObject::connect(help, &THelpOverlay::openChanged, a.Hint, &QWidget::hide);
  return a;
}

// Actions appear in the order of the lists below, and one missing from them has no menu item,
// though its shortcut may still work.
void BuildExploreMenus(QMenuBar& bar, const TExploreActions& a) {
  const auto add = [](QMenu* menu, std::initializer_list<QAction*> actions) {
    for (QAction* action : actions) {
      if (action != nullptr) menu->addAction(action);
    }
    // Each group ends with a separator, the last of a menu too. QMenu by default hides separators
    // at its ends and merges neighbouring ones, so neither a last group nor one of null actions
    // leaves a stray line.
    menu->addSeparator();
  };
  QMenu* file = bar.addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("fileMenu"));
  add(file, {a.OpenLocation, a.OpenPicture});
  add(file, {a.SaveView, a.RecordFlight});
  add(file, {a.CopyLocation, a.PasteLocation, a.CopyPicture});
  add(file, {a.Quit});
  QMenu* edit = bar.addMenu(QStringLiteral("&Edit"));
  edit->setObjectName(QStringLiteral("editMenu"));
  add(edit, {a.UndoPalette, a.RedoPalette});
  // The two submenus come after the separator that follows undo and redo, and hold one item for
  // each palette slot whose action is set.
  QMenu* store = edit->addMenu(QStringLiteral("&Keep palette as favourite"));
  QMenu* recall = edit->addMenu(QStringLiteral("&Favourite palettes"));
  for (QAction* action : a.StorePalette) {
    if (action != nullptr) store->addAction(action);
  }
  for (QAction* action : a.RecallPalette) {
    if (action != nullptr) recall->addAction(action);
  }
  QMenu* view = bar.addMenu(QStringLiteral("&View"));
  view->setObjectName(QStringLiteral("viewMenu"));
  add(view, {a.Home, a.Back, a.Forward});
  add(view, {a.ZoomIn, a.ZoomOut});
  add(view, {a.GoTo});
  add(view, {a.AddBookmark, a.Bookmarks});
  add(view, {a.Numbers, a.Grid, a.Outline});
  add(view, {a.Legend, a.CycleColors});
  add(view, {a.MixSamples});
  add(view, {a.FullScreen});
  QMenu* help = bar.addMenu(QStringLiteral("&Help"));
  help->setObjectName(QStringLiteral("helpMenu"));
  add(help, {a.Keys, a.Manual});
  add(help, {a.About});
  // Qt menus do not show their actions' tooltips unless told to. Submenus need it set on their
  // own, so store and recall are in the list.
  for (QMenu* menu : {file, edit, store, recall, view, help}) menu->setToolTipsVisible(true);
  // The help lists the keys of every action given, those added after MakeExploreActions too.
  if (a.Help != nullptr) a.Help->SetRows(HelpRows(a));
}
