/*
 * Keeps two media players, one for foreground and one for background music, each made only when
 * first needed, and forwards their events tagged with the slot they came from. Play reopens a
 * slot's player on a file found by ResolveFile, or else on the item's embedded content. Stop
 * destroys the player, so the next Play builds a fresh one.
 */
#include "media/PackageMusic.h"

namespace vz {

PackageMusic::PackageMusic(IAudioOutput* audio, ITimers& timers, IClock& clock, MediaDecoders decoders)
    : audio_(audio), timers_(timers), clock_(clock), decoders_(std::move(decoders)) {}

PackageMusic::~PackageMusic() = default;

TMyMediaPlayer& PackageMusic::Get(bool background) {
    std::unique_ptr<TMyMediaPlayer>& slot = background ? background_ : foreground_;
    if (!slot) {
        slot = std::make_unique<TMyMediaPlayer>(audio_, timers_, clock_, decoders_);
        // The handlers are looked up when an event fires, so OnMusic, OnChannel and OnError may be
        // set after the player exists.
        slot->OnMusic = [this, background](uint16_t kind, const std::string& file, const std::string& op) {
            if (OnMusic) OnMusic(background, kind, file, op);
        };
        slot->Mixer().OnChannel = [this, background](size_t n, const std::string& file, const std::string& op) {
            if (OnChannel) OnChannel(background, n, file, op);
        };
        slot->OnOpenError = [this](const std::string& file, const std::string& message) {
            if (OnError) OnError(file, message);
        };
    }
    return *slot;
}

void PackageMusic::Play(const TZunaSound& item, bool loop, bool background) {
    TMyMediaPlayer& player = Get(background);
    player.Close();
    std::string path = ResolveFile ? ResolveFile(item.Name) : std::string();
    // SecondPath is tried only when Name resolves to nothing.
    if (path.empty() && ResolveFile && !item.SecondPath.empty()) path = ResolveFile(item.SecondPath);
    if (!path.empty()) {
        player.SetFileName(path);
        player.Open();
    } else {
        // Embedded content is opened with the device kind mapped from the item's kind, when there
        // is one.
        const uint16_t kind = DeviceKindOfSound(item.Kind);
        if (kind != kDeviceNone) player.SetDeviceKind(kind);
        player.OpenFromMemory(item.Content.data(), item.Content.size());
    }
    // Loop is set after opening and before Play.
    player.Loop = loop;
    player.Play();
}

void PackageMusic::Stop(bool background) {
    std::unique_ptr<TMyMediaPlayer>& slot = background ? background_ : foreground_;
    if (!slot) return;
    slot->Stop();
    slot->Close();
    slot.reset();
}

}  // namespace vz
