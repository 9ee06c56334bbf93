#pragma once

#include <QObject>
#include <atomic>
#include <thread>

#include "explore/ViewSave.h"

// A "Save view" in work: SaveViewPicture on a thread of its own, so that the
// window goes on while a large picture is painted, encoded and written. Its
// progress and its end reach the window's thread as signals.
class TSaveJob : public QObject {
  Q_OBJECT

 public:
  // Starts the save at once.
  explicit TSaveJob(TViewSaveRequest request, QObject* parent = nullptr);
  // Cancels a save still in work and waits for its thread, which leaves nothing behind.
  ~TSaveJob() override;
  TSaveJob(const TSaveJob&) = delete;
  TSaveJob& operator=(const TSaveJob&) = delete;

  const TViewSaveRequest& Request() const { return request_; }
  // Asks the save to stop at its next line, row or piece of the file.
  void Cancel() { cancel_ = true; }
  bool Ended() const { return ended_; }
  // How it ended, once finished() was sent.
  const TViewSaveOutcome& Outcome() const { return outcome_; }

 signals:
  // The step in work and how far it is, in thousandths (-1: not known).
  void progressed(TViewSaveStep step, int permille);
  void finished();

 private:
  void Run();

  const TViewSaveRequest request_;
  std::atomic<bool> cancel_{false};
  TViewSaveOutcome outcome_;  // written by the thread before it hands over its end
  bool ended_ = false;        // on the window's thread
  std::thread thread_;
};
