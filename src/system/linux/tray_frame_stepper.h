// SPDX-License-Identifier: MIT
// Steps the tray icon's frames on a thread of its own: a frame then wakes neither the window's
// thread nor Qt's event loop, only this thread, which sends its two requests over Qt's
// connection (libxcb takes requests from any thread) and sleeps again. Requests are sent with
// the lock held, and the window's thread changes the target under it before it frees a window
// or pixmaps, so a step never names one that is gone. The thread sleeps until the next frame is
// due, and a change of state wakes it early.
//
// Where the X server has the Present extension, even that is mostly left to the server: once
// the display's frame counter is known against our clock (from counts asked for along the
// first frames), the next two seconds of frames (less while the rate is young) are queued with
// the server, each for the count its time falls on, in a window of ours that covers the icon;
// the thread wakes about once a second to queue more. To stop, or to change window or frames,
// that window is destroyed, which drops what was queued, and the icon's own background takes
// the frame shown last.
#pragma once

#include <xcb/present.h>
#include <xcb/xcb.h>

#include <array>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "system/linux/display_clock.h"
#include "system/linux/tray_frame_schedule.h"

class FrameStepper {
 public:
  explicit FrameStepper(xcb_connection_t* c);
  ~FrameStepper();
  FrameStepper(const FrameStepper&) = delete;
  FrameStepper& operator=(const FrameStepper&) = delete;

  // The docked icon window, its size and its frames; none while no tray shows it. Called
  // before the old window or pixmaps are freed.
  void SetTarget(xcb_window_t window, const std::vector<xcb_pixmap_t>& pixmaps, int width = 0,
                 int height = 0);
  void Start(int next, int periodMs, int frames);
  // Returns the frame shown last (-1: none yet). No frame is shown after it returns.
  int Stop();
  bool Running() const;
  int Shown();

 private:
  using Clock = FrameSchedule::Clock;  // CLOCK_MONOTONIC, the X server's clock for the counts
  // How far ahead frames are queued with the server.
  static constexpr auto kHorizon = std::chrono::seconds(2);

  void Run();
  void Listen();
  void Unlisten();
  void AskCount(Clock::time_point now);
  void ReadCounts(Clock::time_point now);
  bool OpenQueue();
  void Enqueue(Clock::time_point now);
  void DropQueue(Clock::time_point now);
  int64_t PeriodUs() const;

  xcb_connection_t* c_;
  mutable std::mutex m_;
  std::condition_variable wake_;
  std::thread thread_;
  bool quit_ = false;
  bool running_ = false;
  xcb_window_t window_ = XCB_WINDOW_NONE;
  int width_ = 0;
  int height_ = 0;
  std::array<xcb_pixmap_t, 8> pixmaps_{};
  size_t count_ = 0;
  FrameSchedule schedule_;
  // Queued with the server.
  bool present_ = false;
  DisplayClock clock_;
  xcb_special_event_t* special_ = nullptr;
  uint32_t event_id_ = 0;
  uint32_t ask_serial_ = 0;
  bool asked_ = false;
  Clock::time_point asked_at_;
  xcb_window_t queue_window_ = XCB_WINDOW_NONE;
  uint64_t last_count_ = 0;
};
