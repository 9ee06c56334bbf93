/*
 * Runs a recording on its own thread and posts progress and outcome to this object's thread, where
 * alone outcome_ and ended_ are written.
 */
#include "explore/FlightJob.h"

#include <QMetaObject>

TFlightJob::TFlightJob(TFlightRecordRequest request, QObject* parent)
    : QObject(parent), request_(std::move(request)), thread_([this] { Run(); }) {}

TFlightJob::~TFlightJob() {
  cancel_ = true;
  // The thread uses request_ and cancel_, so it must end before they go.
  thread_.join();
}

void TFlightJob::Run() {
  const auto progress = [this](int done, int frames) {
    QMetaObject::invokeMethod(this, [this, done, frames] { emit progressed(done, frames); }, Qt::QueuedConnection);
  };
  TViewSaveOutcome outcome = RecordFlight(request_, progress, cancel_);
  QMetaObject::invokeMethod(
      this,
      [this, outcome = std::move(outcome)] {
        outcome_ = outcome;
        ended_ = true;
        emit finished();
      },
      Qt::QueuedConnection);
}
