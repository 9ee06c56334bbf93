/*
 * Runs SaveViewPicture on a worker thread and sends its progress and outcome back as queued calls,
 * which run on the thread the job lives in. The other way, a stop request travels through the
 * atomic cancel_.
 */
#include "explore/SaveJob.h"

#include <QMetaObject>

// thread_ is the last member declared, so the others exist when Run starts.
TSaveJob::TSaveJob(TViewSaveRequest request, QObject* parent)
    : QObject(parent), request_(std::move(request)), thread_([this] { Run(); }) {}

// The join keeps the members alive while Run uses them; queued calls not yet delivered go with the
// object.
TSaveJob::~TSaveJob() {
  cancel_ = true;
  thread_.join();
}

void TSaveJob::Run() {
  // Handed over only when the step or the thousandth changes.
  TViewSaveStep lastStep = TViewSaveStep::Painting;
  // No report yields -2, so the first one is always sent.
  int lastPermille = -2;
  const auto progress = [&](TViewSaveStep step, std::uint64_t done, std::uint64_t total) {
    const int permille =
        step == TViewSaveStep::Encoding || total == 0
            ? -1
            : static_cast<int>(std::min<std::uint64_t>(1000, static_cast<std::uint64_t>(
                                                               static_cast<double>(done) / static_cast<double>(total) * 1000)));
    if (step == lastStep && permille == lastPermille) return;
    lastStep = step;
    lastPermille = permille;
    QMetaObject::invokeMethod(this, [this, step, permille] { emit progressed(step, permille); }, Qt::QueuedConnection);
  };
  TViewSaveOutcome outcome = SaveViewPicture(request_, progress, cancel_);
  // The window's thread reads it once the call below is delivered there.
  QMetaObject::invokeMethod(
      this,
      [this, outcome = std::move(outcome)] {
        outcome_ = outcome;
        ended_ = true;
        emit finished();
      },
      Qt::QueuedConnection);
}
