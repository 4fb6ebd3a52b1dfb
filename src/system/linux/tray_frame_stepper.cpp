// SPDX-License-Identifier: MIT
#include "system/linux/tray_frame_stepper.h"

#include <pthread.h>

#include <algorithm>
#include <cstdlib>

namespace {

int64_t Micros(FrameSchedule::Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
}

}  // namespace

FrameStepper::FrameStepper(xcb_connection_t* c) : c_(c) {
  const xcb_query_extension_reply_t* present = xcb_get_extension_data(c_, &xcb_present_id);
  present_ = present && present->present;
}

FrameStepper::~FrameStepper() {
  {
    std::lock_guard lock(m_);
    quit_ = true;
    wake_.notify_one();
  }
  if (thread_.joinable()) thread_.join();
  if (special_) xcb_unregister_for_special_event(c_, special_);
}

void FrameStepper::SetTarget(xcb_window_t window, const std::vector<xcb_pixmap_t>& pixmaps,
                             int width, int height) {
  std::lock_guard lock(m_);
  DropQueue(Clock::now());
  if (window != window_) {
    Unlisten();
    clock_.Reset();
  }
  window_ = window;
  width_ = width;
  height_ = height;
  count_ = std::min(pixmaps.size(), pixmaps_.size());
  std::copy_n(pixmaps.begin(), count_, pixmaps_.begin());
  wake_.notify_one();
}

void FrameStepper::Start(int next, int periodMs, int frames) {
  std::lock_guard lock(m_);
  DropQueue(Clock::now());
  schedule_.Start(next, std::chrono::milliseconds(periodMs), frames, Clock::now());
  running_ = true;
  if (!thread_.joinable()) {
    thread_ = std::thread([this] { Run(); });
    pthread_setname_np(thread_.native_handle(), "kestrova-tray");
  }
  wake_.notify_one();
}

int FrameStepper::Stop() {
  std::lock_guard lock(m_);
  running_ = false;
  DropQueue(Clock::now());
  return schedule_.Shown();
}

bool FrameStepper::Running() const {
  std::lock_guard lock(m_);
  return running_;
}

int FrameStepper::Shown() {
  std::lock_guard lock(m_);
  schedule_.Settle(Clock::now());
  return schedule_.Shown();
}

int64_t FrameStepper::PeriodUs() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(schedule_.Period()).count();
}

void FrameStepper::Run() {
  std::unique_lock lock(m_);
  while (!quit_) {
    // Frames nobody sees are not stepped: without a tray the thread sleeps until one comes.
    if (!running_ || window_ == XCB_WINDOW_NONE) {
      wake_.wait(lock);
      if (running_) schedule_.NotBefore(Clock::now());
      continue;
    }
    const Clock::time_point now = Clock::now();
    if (queue_window_ != XCB_WINDOW_NONE) {
      schedule_.Settle(now);
      ReadCounts(now);
      if (!present_ || !clock_.Fits(PeriodUs())) {
        DropQueue(now);  // stepped by hand from the next frame due
        continue;
      }
      Enqueue(now);
      AskCount(now);
      xcb_flush(c_);
      wake_.wait_until(lock, schedule_.WakeAt());
      continue;
    }
    const std::optional<int> frame = schedule_.StepDue(now);
    if (!frame) {
      wake_.wait_until(lock, schedule_.WakeAt());
      continue;
    }
    if (static_cast<size_t>(*frame) < count_) {
      xcb_change_window_attributes(c_, window_, XCB_CW_BACK_PIXMAP, &pixmaps_[*frame]);
      xcb_clear_area(c_, 0, window_, 0, 0, 0, 0);
    }
    if (present_) {
      ReadCounts(now);
      if (clock_.Fits(PeriodUs()) && OpenQueue()) Enqueue(now);
      AskCount(now);
    }
    xcb_flush(c_);
  }
}

// Events for the counts come to a queue of this thread's on Qt's connection; Qt never sees
// them. They are asked for on the icon window, never on the window the frames go to, so a
// queued frame being shown sends nothing.
void FrameStepper::Listen() {
  if (special_ || !present_ || window_ == XCB_WINDOW_NONE) return;
  event_id_ = xcb_generate_id(c_);
  special_ = xcb_register_for_special_xge(c_, &xcb_present_id, event_id_, nullptr);
  xcb_present_select_input(c_, event_id_, window_, XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY);
}

void FrameStepper::Unlisten() {
  if (!special_) return;
  if (window_ != XCB_WINDOW_NONE) xcb_present_select_input(c_, event_id_, window_, 0);
  xcb_unregister_for_special_event(c_, special_);
  special_ = nullptr;
  asked_ = false;
}

// Asks for the counter now; the answer is read at the next wake, without waiting for it.
// Asked along every frame until the rate rests on a few seconds; after that only every few
// seconds (each answer wakes Qt's thread that reads the connection), enough to follow a
// display that changes its rate or stops (a blanked screen).
void FrameStepper::AskCount(Clock::time_point now) {
  if (!present_) return;
  const bool often = clock_.BaselineUs() < 4000000;
  if ((asked_ || !often) && now - asked_at_ < std::chrono::seconds(4)) return;
  Listen();
  xcb_present_notify_msc(c_, window_, ++ask_serial_, 0, 0, 0);
  asked_ = true;
  asked_at_ = now;
}

void FrameStepper::ReadCounts(Clock::time_point now) {
  if (!special_) return;
  while (xcb_generic_event_t* event = xcb_poll_for_special_event(c_, special_)) {
    const auto* notify = reinterpret_cast<const xcb_present_complete_notify_event_t*>(event);
    if (notify->event_type == XCB_PRESENT_EVENT_COMPLETE_NOTIFY &&
        notify->kind == XCB_PRESENT_COMPLETE_KIND_NOTIFY_MSC && asked_ &&
        notify->serial == ask_serial_) {
      asked_ = false;
      // Another clock than ours: the frames are stepped by hand from now on.
      if (!clock_.Take(notify->ust, notify->msc, Micros(asked_at_), Micros(now))) {
        present_ = false;
      }
    }
    std::free(event);
  }
}

// The window the queued frames are shown in: over the whole icon, showing what the icon shows
// until the first of them, asking for no events (clicks and the pointer reach the icon).
bool FrameStepper::OpenQueue() {
  if (width_ <= 0 || height_ <= 0 || count_ == 0) return false;
  queue_window_ = xcb_generate_id(c_);
  const int shown = schedule_.Shown();
  const uint32_t background =
      pixmaps_[static_cast<size_t>(shown >= 0 && static_cast<size_t>(shown) < count_ ? shown : 0)];
  xcb_create_window(c_, XCB_COPY_FROM_PARENT, queue_window_, window_, 0, 0,
                    static_cast<uint16_t>(width_), static_cast<uint16_t>(height_), 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXMAP,
                    &background);
  xcb_map_window(c_, queue_window_);
  last_count_ = 0;
  return true;
}

// Queues every frame due within the horizon, from the next one due: no farther beyond the
// last count than the counts the rate comes from are apart, so no frame is off by more than
// a refresh or two.
void FrameStepper::Enqueue(Clock::time_point now) {
  const auto horizon =
      std::min<Clock::duration>(kHorizon, std::chrono::microseconds(clock_.BaselineUs()));
  schedule_.Enqueue(now, horizon, [this](Clock::time_point due, int frame) {
    if (static_cast<size_t>(frame) >= count_) return;
    uint64_t count = clock_.CountAt(Micros(due));
    if (count <= last_count_) count = last_count_ + 1;
    last_count_ = count;
    xcb_present_pixmap(c_, queue_window_, pixmaps_[static_cast<size_t>(frame)], 0, 0, 0, 0, 0, 0,
                       0, 0, XCB_PRESENT_OPTION_COPY, count, 0, 0, 0, nullptr);
  });
}

// Drops what is queued: the icon's own background takes the frame shown last, then the
// queue's window goes (which shows it), and stepping goes on from the first frame not shown.
void FrameStepper::DropQueue(Clock::time_point now) {
  if (queue_window_ == XCB_WINDOW_NONE) return;
  schedule_.DropQueue(now);
  const int shown = schedule_.Shown();
  if (shown >= 0 && static_cast<size_t>(shown) < count_) {
    xcb_change_window_attributes(c_, window_, XCB_CW_BACK_PIXMAP, &pixmaps_[shown]);
  }
  xcb_destroy_window(c_, queue_window_);
  queue_window_ = XCB_WINDOW_NONE;
  xcb_flush(c_);
}
