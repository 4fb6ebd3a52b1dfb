// SPDX-License-Identifier: MIT
// When each frame of the tray animation is due and which frame it is: stepped one by one, or
// queued ahead with the display (up to a horizon), and what was shown once the time passed.
// Plain values over a clock the caller reads; the thread and the X requests live elsewhere.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>

class FrameSchedule {
 public:
  using Clock = std::chrono::steady_clock;
  // At most this many frames queued at once: each is a pending vertical-blank event of the X
  // server's, which a graphics driver keeps few of.
  static constexpr std::size_t kMaxQueued = 16;

  // Frame `next` of `frames` is due one period after `now`, then one every period.
  void Start(int next, std::chrono::milliseconds period, int frames, Clock::time_point now);

  Clock::time_point Due() const { return due_; }
  std::chrono::milliseconds Period() const { return period_; }
  int Next() const { return next_; }
  // The frame shown last; -1 before the first.
  int Shown() const { return shown_; }
  std::size_t QueuedCount() const { return queued_count_; }

  // Keeps the next frame from being due in the past (stepping resumes after an idle time).
  void NotBefore(Clock::time_point now);

  // The frame to show now, if one is due: it counts as shown, and the next is due a period
  // later on the grid of the start; after a stall (a suspended machine) no burst of frames.
  std::optional<int> StepDue(Clock::time_point now);

  // Queues every frame due up to `now + horizon` (while room is left), calling
  // queue(due, frame) for each, in order.
  template <typename Queue>
  void Enqueue(Clock::time_point now, Clock::duration horizon, Queue&& queue) {
    while (queued_count_ < kMaxQueued && due_ <= now + horizon) {
      queue(due_, next_);
      queued_[(queued_head_ + queued_count_) % kMaxQueued] = {due_, next_};
      ++queued_count_;
      Advance();
    }
  }
  // The queued frames whose time has come have been shown.
  void Settle(Clock::time_point now);
  // Forgets what is queued after settling it: stepping goes on from the first frame not shown.
  void DropQueue(Clock::time_point now);
  // When the stepping thread should look again: with frames queued, once half of them have
  // been shown; else when the next frame is due.
  Clock::time_point WakeAt() const;

 private:
  struct Queued {
    Clock::time_point Due;
    int Frame = 0;
  };
  void Advance();

  int frames_ = 1;
  int next_ = 0;
  int shown_ = -1;
  std::chrono::milliseconds period_{150};
  Clock::time_point due_;
  std::array<Queued, kMaxQueued> queued_{};
  std::size_t queued_head_ = 0;
  std::size_t queued_count_ = 0;
};
