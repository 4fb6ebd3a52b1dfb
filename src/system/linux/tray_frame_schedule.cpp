// SPDX-License-Identifier: MIT
#include "system/linux/tray_frame_schedule.h"

#include <algorithm>

void FrameSchedule::Start(int next, std::chrono::milliseconds period, int frames,
                          Clock::time_point now) {
  // Clamping keeps the modulo and the stepping sound. Frames 0 becomes 1, next 7 of 4 becomes 3,
  // and a 0 ms period becomes 1 ms.
  frames_ = std::max(1, frames);
  next_ = std::clamp(next, 0, frames_ - 1);
  period_ = std::max(period, std::chrono::milliseconds(1));
  due_ = now + period_;
}

void FrameSchedule::NotBefore(Clock::time_point now) { due_ = std::max(due_, now); }

void FrameSchedule::Advance() {
  due_ += period_;
  next_ = (next_ + 1) % frames_;
}

std::optional<int> FrameSchedule::StepDue(Clock::time_point now) {
  if (now < due_) return std::nullopt;
  due_ += period_;
  // After a stall the due time leaves the grid rather than catching up. With period 150, due 100
  // and now 1000, 250 is still past, so the next frame is due at 1150.
  if (due_ <= now) due_ = now + period_;
  shown_ = next_;
  next_ = (next_ + 1) % frames_;
  return shown_;
}

void FrameSchedule::Settle(Clock::time_point now) {
  while (queued_count_ > 0 && queued_[queued_head_].Due <= now) {
    shown_ = queued_[queued_head_].Frame;
    queued_head_ = (queued_head_ + 1) % kMaxQueued;
    --queued_count_;
  }
}

void FrameSchedule::DropQueue(Clock::time_point now) {
  Settle(now);
  if (queued_count_ > 0) {
    // The first queued frame not yet shown keeps its own due time and becomes the next step.
    due_ = queued_[queued_head_].Due;
    next_ = queued_[queued_head_].Frame;
  }
  queued_count_ = 0;
}

FrameSchedule::Clock::time_point FrameSchedule::WakeAt() const {
  if (queued_count_ == 0) return due_;
  // Looks at the middle entry. With 6 queued from head 14, (14 + 3) % 16 = 1 holds the fourth
  // frame.
  return queued_[(queued_head_ + queued_count_ / 2) % kMaxQueued].Due;
}
