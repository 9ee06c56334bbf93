#pragma once

#include <chrono>
#include <cstdint>

// Where the time of a drawing's rows went, in nanoseconds.
struct TDrawProfile {
  std::int64_t EngineNs = 0;  // computing rows
  std::int64_t PaintNs = 0;   // row layout and painting
  std::int64_t EventsNs = 0;  // event passes and repaints between rows
  int Rows = 0;               // rows painted after the apex
};

enum class TDrawPhase { Engine, Paint, Events };

// Times the phases of drawings for whoever asks (the benchmarks): a drawing
// starts it before its first row and laps it after each phase. Figures add
// up over the drawings it times.
class TDrawTimer {
 public:
  void Start() { last_ = std::chrono::steady_clock::now(); }

  // Adds the time since the previous lap (or the start) to `phase`.
  void Lap(TDrawPhase phase) {
    const auto now = std::chrono::steady_clock::now();
    Field(phase) += std::chrono::duration_cast<std::chrono::nanoseconds>(now - last_).count();
    last_ = now;
  }

  void RowDone() { ++profile_.Rows; }

  const TDrawProfile& Profile() const { return profile_; }

 private:
  std::int64_t& Field(TDrawPhase phase) {
    switch (phase) {
      case TDrawPhase::Engine: return profile_.EngineNs;
      case TDrawPhase::Paint: return profile_.PaintNs;
      case TDrawPhase::Events: break;
    }
    return profile_.EventsNs;
  }

  TDrawProfile profile_;
  std::chrono::steady_clock::time_point last_{};
};

// The hooks of a drawing whose timer is optional: without one they cost a test.
inline void StartTiming(TDrawTimer* timer) {
  if (timer != nullptr) timer->Start();
}
inline void TimeLap(TDrawTimer* timer, TDrawPhase phase) {
  if (timer != nullptr) timer->Lap(phase);
}
inline void TimeRowDone(TDrawTimer* timer) {
  if (timer != nullptr) timer->RowDone();
}
