#pragma once

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "explore/ExploreActions.h"
#include "explore/ExploreCanvas.h"
#include "explore/FlightRecord.h"
#include "explore/HistoryActions.h"
#include "explore/PaletteState.h"
#include "explore/SaveFraming.h"
#include "picture/ViewLocation.h"
#include "platform/StatusLines.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressDialog;
class QPushButton;
class QSpinBox;
class QTimer;
class TBookmarkActions;
class TLegendView;
class TLocationInput;
class TPaletteTools;
class TSaveJob;
class TFlightJob;

// The explorer's main window: the view, a side panel with the main window's
// settings (same meanings), a "Go to" bar, and a status bar with the number
// theory of the cell under the pointer and the share of non-zero cells.
// The keys that move the view work whenever the window is active and no
// text field has the focus.
class TExploreWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Lines the status bar keeps for the cell under the pointer and for the view.
  static constexpr int kCellLines = 4;
  static constexpr int kViewLines = 2;

  // The size a new window opens at: tall enough for the whole side panel
  // under the menu bar, and the status lines beside a picture of some
  // 640 x 480 pixels.
  static constexpr int kDefaultWidth = 900;
  static constexpr int kDefaultHeight = 730;

  explicit TExploreWindow(QWidget* parent = nullptr);
  // Cancels a save in work and waits for it (it leaves nothing behind).
  ~TExploreWindow() override;

  TExploreCanvas* Canvas() const { return canvas_; }
  // The menus' actions and the help over the picture.
  const TExploreActions& Actions() const { return actions_; }

  // Opens a location string (in a canvas of another size, its middle at the
  // canvas' middle, its scale kept); false, with a message in `error`, for a
  // malformed one.
  bool OpenLocation(const QString& text, QString& error);
  // The current place as a location string; it also goes to the clipboard.
  QString CopyLocation();
  // The current place as a location string, the clipboard left alone.
  QString LocationText() const;
  // The colour table when it is the window's own (a swatch was chosen, or it
  // came from elsewhere), not the one of a drawing the location names.
  std::optional<std::vector<TColor>> OwnColors() const;

  // History, bookmarks and locations from outside, as actions of the window
  // (their keys work without a menu): Back Alt+Left, Forward Alt+Right, Add
  // bookmark Ctrl+D, Bookmarks... Ctrl+B, Paste location Ctrl+V.
  QAction* BackAction() const { return history_.Back; }
  QAction* ForwardAction() const { return history_.Forward; }
  QAction* AddBookmarkAction() const;
  QAction* BookmarksAction() const;
  QAction* PasteLocationAction() const;
  TBookmarkActions* Bookmarks() const { return bookmarks_; }
  TLocationInput* LocationInput() const { return locationInput_; }
  // "Go to": row and entry as typed (empty entry: the middle of the row).
  // False, with the message shown beside the fields, for bad text; the view
  // is then unchanged.
  bool GoTo(const QString& row, const QString& entry);
  // Starts writing the view as a PNG of width x height pixels framed as
  // `framing` says (SavedView), rendered as corvana-render renders the
  // location, with the location and the colour table in text chunks, and
  // returns at once: the painting, encoding and writing go on on a thread of
  // their own, their progress in a dialog with Cancel. How it ended shows in
  // SaveStatus() (a failure also in a message box, with the system's reason);
  // a saved view's location goes to the clipboard. False, saying why in
  // SaveStatus(), while another save is in work.
  bool SaveView(const QString& path, int width, int height, TSaveFraming framing = TSaveFraming::SameScale);
  // The save in work; nullptr when none is.
  TSaveJob* SaveInWork() const { return saveJob_.get(); }
  // Uses this colour table from now on (e.g. the main window's).
  void SetColors(const std::vector<TColor>& colors);
  // The colour part of the recipe, as favourites and undo keep it.
  TPaletteState Palette() const;
  // Shows `palette`, not as a step of the palette's undo.
  void SetPalette(const TPaletteState& palette);
  // Colour `index` of the table set as a swatch's colour dialog sets it: a
  // step of the palette's undo.
  void SetSwatchColor(int index, TColor color);
  // Palette cycling: the colours of the legend's entries (but colour 0 while
  // "Color 0 = Black") moved `steps` entries on (CycledColors), the picture
  // recoloured from its cells' values where it can be.
  void CycleColors(int steps);
  // The colour indices drawn as the background; a click on the legend
  // hides or shows one.
  const std::vector<std::uint32_t>& Hidden() const { return hidden_; }
  void SetHidden(std::vector<std::uint32_t> hidden);
  void ToggleHidden(std::uint32_t index);
  // The legend beside the picture (hidden until View > Legend, L).
  TLegendView* Legend() const { return legend_; }
  TPaletteTools* PaletteTools() const { return paletteTools_; }
  // Whether a saved view gets the legend drawn in its top right corner
  // (SaveLegendOverlay): the box of the save dialog, off at the start.
  void SetSaveLegend(bool on) { saveLegend_ = on; }
  bool SaveLegend() const { return saveLegend_; }

  // Colours the picture with the named palette (palette/NamedPalettes.h;
  // "random": the drawing's colours), as its entry in the side panel's list.
  void SetPalette(const QString& name);
  // The palette file's colours (.gpl or .map) as the colour table; false,
  // with `error` naming the file, the line and the fault, when it cannot be
  // read or breaks the format, and nothing changes.
  bool LoadPalette(const QString& path, QString& error);
  // Writes the colour table as a GIMP palette; false, saying why, when the
  // file cannot be written.
  bool SavePalette(const QString& path, QString& error) const;
  // Rules without a closed form are computed to this row (kMaxRowByRowRow
  // unless a test asks for less).
  void SetMaxRowByRow(std::uint64_t row);
  // Whether a pixel that covers several cells mixes the colours of
  // kFrameSamples samples spread over it (on at the start) or shows the one
  // cell at its centre.
  void SetMixSamples(bool on);
  bool MixSamples() const { return mixSamples_; }
  // Asks for a file name and saves the view there (SaveView) at the size
  // and framing set in the side panel.
  void SaveViewAsked();

  // A flight from Home (or the oldest view of the history) to the view shown
  // now, as a video of width x height: both ends fitted to that size as
  // corvana-render fits a location to --size, in the current rule and colours.
  static constexpr std::uint64_t kHomeFlightRows = 128;
  TFlightRecordRequest FlightRequest(const QString& path, int width, int height, int frames, int fps, int quality,
                                     bool fromOldest) const;
  // Starts recording, as SaveView starts a save: on a thread of its own, its
  // progress in a dialog with Cancel, how it ended in SaveStatus() (the
  // command that makes it again goes to the clipboard). False, saying why,
  // while a save or another recording is in work.
  bool RecordFlight(TFlightRecordRequest request);
  TFlightJob* FlightInWork() const { return flightJob_.get(); }
  // The dialog of "Record flight", then the file's name, then RecordFlight.
  void RecordFlightAsked();

  // How long typing in a number field pauses before the picture follows it
  // (Return, leaving the field or the arrows apply it at once).
  static constexpr int kTypingPauseMs = 400;

  // The widgets, for the tests.
  QLineEdit* RowField() const { return rowField_; }
  QLineEdit* EntryField() const { return entryField_; }
  QLabel* GoToMessage() const { return goToMessage_; }
  QLabel* CellStatus() const { return cellStatus_; }
  QLabel* ViewStatus() const { return viewStatus_; }
  QSpinBox* ModulusEdit() const { return modulus_; }
  QComboBox* ColoringBox() const { return coloring_; }
  QComboBox* PrimeBox() const { return prime_; }
  QComboBox* PaletteBox() const { return palette_; }
  QTimer* TypingPause() const { return typingPause_; }
  QCheckBox* SaveFitBox() const { return saveFit_; }
  QLabel* SaveStatus() const { return saveStatus_; }
  // The progress of the save in work; nullptr when none is.
  QProgressDialog* SaveProgress() const { return saveProgress_; }

  // The status line for pixel (x, y) of the view.
  QString CellText(int x, int y) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* BuildPanel();
  QWidget* BuildGoToBar(QWidget* parent);
  void GoToError(const QString& text);
  void SettingsChanged();
  void UpdatePrimes();
  // Takes the text typed in the number fields, where it is a whole number.
  void CommitTyping();
  void UpdateSwatches();
  void UpdateViewStatus();
  void Shuffle();
  // The palette list shows "own colours" (no palette) while the table is the user's.
  void ShowOwnColorsInList();
  void SaveEnded();
  // True, saying so in SaveStatus(), while a save is in work.
  bool SaveRefused();
  TViewLocation Location() const;

  TExploreCanvas* canvas_ = nullptr;
  QSpinBox* modulus_ = nullptr;
  QSpinBox* K_ = nullptr;
  QSpinBox* L_ = nullptr;
  QSpinBox* M_ = nullptr;
  QCheckBox* lockOnes_ = nullptr;
  QComboBox* coloring_ = nullptr;
  QComboBox* prime_ = nullptr;
  QCheckBox* blackZero_ = nullptr;
  QComboBox* palette_ = nullptr;  // its items' data: the palette names
  QLineEdit* homeRows_ = nullptr;
  QSpinBox* saveWidth_ = nullptr;
  QSpinBox* saveHeight_ = nullptr;
  QCheckBox* saveFit_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QLabel* saveStatus_ = nullptr;
  QProgressDialog* saveProgress_ = nullptr;
  std::unique_ptr<TSaveJob> saveJob_;
  std::unique_ptr<TFlightJob> flightJob_;
  QProgressDialog* flightProgress_ = nullptr;
  void FlightEnded();
  std::vector<QPushButton*> swatches_;
  QLineEdit* rowField_ = nullptr;
  QLineEdit* entryField_ = nullptr;
  TStatusLines* goToMessage_ = nullptr;
  TStatusLines* cellStatus_ = nullptr;
  TStatusLines* viewStatus_ = nullptr;
  QLabel* note_ = nullptr;
  QTimer* typingPause_ = nullptr;
  // The colour table: the main window's Nth "Draw It" with this modulus, or
  // a table of its own once a swatch was chosen or one came from elsewhere.
  std::int64_t drawing_ = 1;
  bool ownColors_ = false;
  // The named palette the picture was last made with (empty: "random"), for
  // the undo step of a change of the list, which has changed when it says so.
  std::string paletteShown_;
  std::vector<TColor> colors_;
  bool updating_ = false;
  std::uint64_t maxRowByRow_ = TViewPainter::kMaxRowByRow;
  bool mixSamples_ = true;
  QPoint pointer_{-1, -1};
  THistoryActions history_;
  TBookmarkActions* bookmarks_ = nullptr;
  TLocationInput* locationInput_ = nullptr;
  TExploreActions actions_;
  TLegendView* legend_ = nullptr;
  TPaletteTools* paletteTools_ = nullptr;
  bool saveLegend_ = false;
  std::vector<std::uint32_t> hidden_;
  // The next SettingsChanged only recolours (palette cycling, legend clicks).
  bool recolorOnly_ = false;
};
