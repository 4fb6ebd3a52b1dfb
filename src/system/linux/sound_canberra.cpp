#include "system/sound.h"

// Placeholder; the libcanberra player replaces it.
namespace {
class SilentPlayer final : public SoundPlayer {
 public:
  void Play(const QString&) override {}
};
}  // namespace

std::unique_ptr<SoundPlayer> CreateSoundPlayer() { return std::make_unique<SilentPlayer>(); }
