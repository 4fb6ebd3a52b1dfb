// SPDX-License-Identifier: MIT
// The display's frame counter (the MSC the X server's Present extension reports) against our
// monotonic clock, from the (time, count) pairs the server sends: which count a moment of ours
// falls on, so that animation frames can be handed to the server ahead of time and shown by it
// on their own. Times are CLOCK_MONOTONIC microseconds, the X server's clock for these pairs.
#pragma once

#include <cstdint>

class DisplayClock {
 public:
  // A pair the server reported, asked for at `askedUs` and read at `readUs` (our clock). A time
  // outside that span, give or take a few refreshes, is not our clock (a server on another
  // machine): false then, and the pair is not taken.
  bool Take(uint64_t ust, uint64_t msc, int64_t askedUs, int64_t readUs);
  // Whether the count's rate is known: two pairs far enough apart.
  bool Known() const;
  // How far apart the pairs the rate comes from are: a count is off by at most one over that
  // span, so counts this far beyond the last pair are still right within a count or two.
  int64_t BaselineUs() const;
  // Whether frames `periodUs` apart fall on counts at least a few apart, and the rate is one a
  // display can have: else (a blanked screen, a stalled counter) frames are stepped by hand.
  bool Fits(int64_t periodUs) const;
  // The count at our time `us` (only while Known).
  uint64_t CountAt(int64_t us) const;
  void Reset();

 private:
  struct Pair {
    int64_t Us = 0;
    uint64_t Msc = 0;
  };
  bool has_base_ = false;
  Pair base_;
  Pair last_;
};
