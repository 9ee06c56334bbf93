#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QSpinBox;
class TExploreWindow;

// "Record flight": where the flight starts (Home, or the oldest view of the
// history), its frames, frame rate, quality and size, and the corvana-render
// command that makes the same video, kept up to date as the choices change.
// Accepted, the window asks for the file and records (TExploreWindow::RecordFlight).
class TRecordFlightDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TRecordFlightDialog(TExploreWindow& window);

  bool FromOldest() const;
  int Frames() const;
  int Fps() const;
  int Quality() const;
  int VideoWidth() const;
  int VideoHeight() const;
  QLineEdit* Command() const { return command_; }
  QComboBox* From() const { return from_; }
  QSpinBox* FramesBox() const { return frames_; }

 private:
  void UpdateCommand();

  TExploreWindow& window_;
  QComboBox* from_ = nullptr;
  QSpinBox* frames_ = nullptr;
  QSpinBox* fps_ = nullptr;
  QSpinBox* quality_ = nullptr;
  QSpinBox* width_ = nullptr;
  QSpinBox* height_ = nullptr;
  QLineEdit* command_ = nullptr;
};
