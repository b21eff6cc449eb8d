#pragma once
// The package's music: the two media players (foreground, and the
// background loop) that play its sound items of the media kinds, for play
// actions and frame sounds alike. The owner installs it as the package
// sounds' media and supplies where item files are found.
//
//   PackageMusic music(audio, timers, clock);
//   music.ResolveFile = [&](const std::string& name) { return ...; };
//   sounds.Media = &music;
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "media/PackageSounds.h"
#include "media/multimm.h"

namespace vz {

class PackageMusic : public IPackageMedia {
public:
    PackageMusic(IAudioOutput* audio, ITimers& timers, IClock& clock, MediaDecoders decoders = {});
    ~PackageMusic() override;

    // Closes the player, then opens the item's file when ResolveFile finds
    // it (by its name, else by its second path), else its embedded data with
    // the device kind of its sound kind, and plays it once or looped. Errors
    // of the players propagate.
    void Play(const TZunaSound& item, bool loop, bool background) override;
    // Stops, closes and frees that player.
    void Stop(bool background) override;

    TMyMediaPlayer* Player(bool background) const { return (background ? background_ : foreground_).get(); }

    // The path of an item's file, or empty to play its embedded data.
    std::function<std::string(const std::string& name)> ResolveFile;
    // Each player operation (background: which player).
    std::function<void(bool background, uint16_t kind, const std::string& file, const std::string& op)> OnMusic;
    // Each channel event of a player's mixer (see TDSMixer::OnChannel).
    std::function<void(bool background, size_t n, const std::string& file, const std::string& op)> OnChannel;
    // Embedded music that could not be prepared.
    std::function<void(const std::string& file, const std::string& message)> OnError;

private:
    TMyMediaPlayer& Get(bool background);

    IAudioOutput* audio_;
    ITimers& timers_;
    IClock& clock_;
    MediaDecoders decoders_;
    std::unique_ptr<TMyMediaPlayer> foreground_;
    std::unique_ptr<TMyMediaPlayer> background_;
};

}  // namespace vz
