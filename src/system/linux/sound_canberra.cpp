// SPDX-License-Identifier: MIT
// The warning sound through libcanberra (PulseAudio or PipeWire). ca_context_play returns as
// soon as the stream is set up; the audio is fed from libcanberra's own thread, so the caller's
// tick never waits for the sound. All warning sounds share one id, and each play first cancels
// that id, so a newer warning replaces one still playing.
#include <canberra.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QFile>
#include <QObject>

#include "system/sound.h"

namespace {

constexpr uint32_t kWarningId = 1;

class CanberraPlayer;

// Handed to libcanberra with each successful play; its callback runs exactly once (finished,
// failed, cancelled or context destroyed), possibly on libcanberra's thread, and frees it.
struct PendingSound {
  CanberraPlayer* player;
  uint64_t generation;
  bool isDefault;
};

class CanberraPlayer final : public SoundPlayer {
 public:
  CanberraPlayer() : receiver_(new QObject) {}
  ~CanberraPlayer() override {
    // Destroying the context runs every outstanding callback before it returns; the
    // receiver goes after it, taking any fallback still queued for it along.
    CloseContext();
    delete receiver_;
  }

  void Play(const QString& nameOrPath) override {
    const uint64_t generation = ++generation_;
    last_ = SoundSource::None;
    if (!EnsureContext()) return;
    CancelWarning();

    // A name cut by an embedded NUL would name some other sound or file.
    const bool usable = !nameOrPath.isEmpty() && !nameOrPath.contains(QChar(0));
    if (usable && !nameOrPath.contains(QLatin1Char('/'))) {
      const int result = PlayWith(CA_PROP_EVENT_ID, nameOrPath.toUtf8(), generation, false);
      if (result == CA_SUCCESS) {
        last_ = SoundSource::ThemeEvent;
        return;
      }
      if (OutputUnavailable(result)) return;
    }
    if (usable && IsRegularFile(nameOrPath)) {
      const int result =
          PlayWith(CA_PROP_MEDIA_FILENAME, QFile::encodeName(nameOrPath), generation, false);
      if (result == CA_SUCCESS) {
        last_ = SoundSource::File;
        return;
      }
      if (OutputUnavailable(result)) return;
    }
    PlayDefault(generation);
  }

  SoundSource LastSource() const override { return last_; }

 private:
  static void Finished(ca_context*, uint32_t, int error, void* data) {
    auto* pending = static_cast<PendingSound*>(data);
    // Cancelled by a newer sound or torn down with the player: nothing to make up for.
    const bool failed =
        error != CA_SUCCESS && error != CA_ERROR_CANCELED && error != CA_ERROR_DESTROYED;
    if (failed && !pending->isDefault) {
      CanberraPlayer* player = pending->player;
      const uint64_t generation = pending->generation;
      // Never play from inside libcanberra's callback; the main thread does it.
      QMetaObject::invokeMethod(
          player->receiver_,
          [player, generation] {
            if (player->generation_ != generation) return;  // a newer sound has started
            player->CancelWarning();
            player->PlayDefault(generation);
          },
          Qt::QueuedConnection);
    }
    delete pending;
  }

  void CancelWarning() {
    if (context_) ca_context_cancel(context_, kWarningId);
  }

  // A FIFO or device would block the open inside ca_context_play (a FIFO until a writer comes);
  // a directory or a missing file cannot play. Only regular files are handed on.
  static bool IsRegularFile(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
  }

  // No sound server, or a lost one: trying other names would fail the same way.
  static bool OutputUnavailable(int result) {
    return result == CA_ERROR_NOTAVAILABLE || result == CA_ERROR_NODRIVER ||
           result == CA_ERROR_STATE || result == CA_ERROR_DISCONNECTED ||
           result == CA_ERROR_DISABLED || result == CA_ERROR_FORKED || result == CA_ERROR_OOM;
  }

  void PlayDefault(uint64_t generation) {
    if (!EnsureContext()) return;
    if (PlayWith(CA_PROP_EVENT_ID, QByteArray(kDefaultSoundEvent), generation, true) ==
        CA_SUCCESS) {
      last_ = SoundSource::Default;
    }
  }

  int PlayWith(const char* property, const QByteArray& value, uint64_t generation, bool isDefault) {
    ca_proplist* props = nullptr;
    if (ca_proplist_create(&props) != CA_SUCCESS) return CA_ERROR_OOM;
    ca_proplist_sets(props, property, value.constData());
    ca_proplist_sets(props, CA_PROP_EVENT_DESCRIPTION, "Memory limit reached");
    ca_proplist_sets(props, CA_PROP_MEDIA_ROLE, "event");
    auto* pending = new PendingSound{this, generation, isDefault};
    const int result = ca_context_play_full(context_, kWarningId, props, &Finished, pending);
    ca_proplist_destroy(props);
    // On failure libcanberra never calls back, so the pending record is ours to free.
    if (result != CA_SUCCESS) delete pending;
    if (result == CA_ERROR_STATE || result == CA_ERROR_DISCONNECTED) {
      // The server went away (a restart of PulseAudio or PipeWire); a context does not
      // reconnect by itself, so the next play starts a fresh one.
      CloseContext();
    }
    return result;
  }

  bool EnsureContext() {
    if (context_) return true;
    ca_context* context = nullptr;
    if (ca_context_create(&context) != CA_SUCCESS) return false;
    ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Kestrova", CA_PROP_APPLICATION_ID,
                            "org.kestrova.Kestrova", nullptr);
    // Without a sound server this fails quickly; the next play tries again.
    if (ca_context_open(context) != CA_SUCCESS) {
      ca_context_destroy(context);
      return false;
    }
    context_ = context;
    return true;
  }

  void CloseContext() {
    if (!context_) return;
    ca_context* context = context_;
    context_ = nullptr;
    ca_context_destroy(context);
  }

  QObject* receiver_;
  ca_context* context_ = nullptr;
  uint64_t generation_ = 0;  // touched on the main thread only
  SoundSource last_ = SoundSource::None;
};

}  // namespace

std::unique_ptr<SoundPlayer> CreateSoundPlayer() { return std::make_unique<CanberraPlayer>(); }
