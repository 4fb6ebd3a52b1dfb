// SPDX-License-Identifier: MIT
#include "system/linux/display_clock.h"

#include <cmath>

namespace {

// Pairs closer than this give no rate worth using.
constexpr int64_t kMinBaselineUs = 250000;
// A reported time may predate our request by a refresh (a server reports the last vertical
// blank it saw, a second ago on a blanked screen) and follow our read by a little.
constexpr int64_t kEarlySlackUs = 1100000;
constexpr int64_t kLateSlackUs = 20000;
// Frames closer than three counts would share or skip counts; displays refresh 20..1000 times
// a second.
constexpr double kMinCountsPerFrame = 3.0;
constexpr double kMinRatePerUs = 20e-6;
constexpr double kMaxRatePerUs = 1000e-6;

}  // namespace

bool DisplayClock::Take(uint64_t ust, uint64_t msc, int64_t askedUs, int64_t readUs) {
  const auto us = static_cast<int64_t>(ust);
  if (ust > static_cast<uint64_t>(INT64_MAX) || us < askedUs - kEarlySlackUs ||
      us > readUs + kLateSlackUs) {
    return false;
  }
  const Pair pair{us, msc};
  // A counter that went back (another screen, a restarted server) starts the rate anew.
  if (!has_base_ || msc < last_.Msc || us <= last_.Us) {
    has_base_ = true;
    base_ = last_ = pair;
    return true;
  }
  // The rate comes from the longest stretch: a count the server reports may be off by one
  // against its time (a server without a real display counts by a timer), which is an error of
  // one count over the stretch. A count that strays from the rate by more than that (a new
  // mode, a blanked screen) starts a new stretch at the pair before it.
  if (Known()) {
    const double allowed =
        2.0 + static_cast<double>(pair.Us - last_.Us) / static_cast<double>(BaselineUs());
    if (std::abs(static_cast<double>(msc) - static_cast<double>(CountAt(pair.Us))) > allowed) {
      base_ = last_;
    }
  }
  last_ = pair;
  return true;
}

bool DisplayClock::Known() const { return has_base_ && BaselineUs() >= kMinBaselineUs; }

int64_t DisplayClock::BaselineUs() const { return has_base_ ? last_.Us - base_.Us : 0; }

bool DisplayClock::Fits(int64_t periodUs) const {
  if (!Known()) return false;
  const double rate =
      static_cast<double>(last_.Msc - base_.Msc) / static_cast<double>(last_.Us - base_.Us);
  return rate >= kMinRatePerUs && rate <= kMaxRatePerUs &&
         rate * static_cast<double>(periodUs) >= kMinCountsPerFrame;
}

uint64_t DisplayClock::CountAt(int64_t us) const {
  const double rate =
      static_cast<double>(last_.Msc - base_.Msc) / static_cast<double>(last_.Us - base_.Us);
  const double count =
      static_cast<double>(last_.Msc) + std::round(static_cast<double>(us - last_.Us) * rate);
  return count <= 0 ? 0 : static_cast<uint64_t>(count);
}

void DisplayClock::Reset() { has_base_ = false; }
