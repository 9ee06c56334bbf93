#pragma once

#include <QObject>
#include <atomic>
#include <thread>

#include "explore/FlightRecord.h"

// A "Record flight" in work: RecordFlight on a thread of its own, so that the
// window goes on while the frames are painted and encoded. Its progress and
// its end reach the window's thread as signals.
class TFlightJob : public QObject {
  Q_OBJECT

 public:
  // Starts the recording at once.
  explicit TFlightJob(TFlightRecordRequest request, QObject* parent = nullptr);
  // Cancels a recording still in work and waits for its thread, which leaves nothing behind.
  ~TFlightJob() override;
  TFlightJob(const TFlightJob&) = delete;
  TFlightJob& operator=(const TFlightJob&) = delete;

  const TFlightRecordRequest& Request() const { return request_; }
  // Asks the recording to stop before its next frame.
  void Cancel() { cancel_ = true; }
  bool Ended() const { return ended_; }
  // How it ended, once finished() was sent.
  const TViewSaveOutcome& Outcome() const { return outcome_; }

 signals:
  void progressed(int done, int frames);
  void finished();

 private:
  void Run();

  const TFlightRecordRequest request_;
  std::atomic<bool> cancel_{false};
  TViewSaveOutcome outcome_;
  bool ended_ = false;
  std::thread thread_;
};
