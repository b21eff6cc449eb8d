#pragma once
// How the package object plays its sound items: wave items from memory on a
// main wave player (once or looped) and on a separate background-loop player;
// the other kinds on the media players. Stop-all, and the package's sound-off
// switch (the "Mute" command) that keeps every item silent.
//
// Play modes: 1 and 2 play once, 3 loops on the main player, 4 loops in the
// background and only when no background loop exists yet.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "media/WavePlay.h"
#include "package/ZunaSound.h"

namespace vz {

class TZPF;

// The media players that play the non-wave kinds (music, MP3, MIDI,
// modules): a foreground one and a background one.
class IPackageMedia {
public:
    virtual ~IPackageMedia() = default;
    virtual void Play(const TZunaSound& item, bool loop, bool background) = 0;
    // Stops, closes and frees that player; nothing when it does not exist.
    virtual void Stop(bool background) = 0;
};

class PackageSounds {
public:
    // The package's SoundOff flag is the mute switch; a machine without a
    // wave output starts switched off.
    PackageSounds(TZPF& zpf, IAudioOutput* audio);
    ~PackageSounds();
    PackageSounds(const PackageSounds&) = delete;
    PackageSounds& operator=(const PackageSounds&) = delete;

    // Plays a package sound (its Content is the sound file) with play mode
    // 1 to 4; other modes and a switched-off package play nothing. The item
    // must stay alive while it sounds.
    void Play(const TZunaSound& item, int32_t mode);
    // Plays the last package sound whose name equals name ignoring case;
    // false when there is none.
    bool PlayByName(const std::string& name, int32_t mode);

    // Stops and frees, in this order: the main wave player, the foreground
    // media player, the background wave player and the background media
    // player. The next mode-4 sound starts a new background loop.
    void StopAll();
    // What stopping an animation stops: the main wave player and the
    // foreground media player. The background loop goes on.
    void StopForeground();

    bool Muted() const;
    // On: switched off and every sound stopped. Off: switched on again.
    void SetMuted(bool on);

    bool HasMainWave() const { return mainWave_ != nullptr; }
    bool HasBackgroundWave() const { return backgroundWave_ != nullptr; }
    bool HasBackgroundMedia() const { return backgroundMedia_; }

    // The media players for the non-wave kinds; without them those kinds are
    // passed over silently.
    IPackageMedia* Media = nullptr;
    // Reports each item handed to a player, and each stop-all (the simulated
    // desktop traces these).
    std::function<void(const std::string& name, int32_t mode)> OnSound;
    std::function<void()> OnStop;

private:
    void PlayWaveItem(const TZunaSound& item, int32_t mode);
    void PlayMediaItem(const TZunaSound& item, int32_t mode);
    std::unique_ptr<TPlayerWave> NewWavePlayer(const TZunaSound& item) const;

    TZPF& zpf_;
    IAudioOutput* audio_;
    std::unique_ptr<TPlayerWave> mainWave_;
    std::unique_ptr<TPlayerWave> backgroundWave_;
    // Whether the main player started the wave sounding now: the platform
    // sounds one wave at a time, and stopping the main player must not
    // silence a background loop that replaced its sound.
    bool mainSounding_ = false;
    bool foregroundMedia_ = false;
    bool backgroundMedia_ = false;
};

}  // namespace vz
