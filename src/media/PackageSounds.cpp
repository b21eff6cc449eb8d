/*
 * Routes each package sound to a player by its kind. Wave items go to a main wave player, which is
 * reused and re-pointed at each item's bytes, or to a background-loop player created once per
 * loop. Other kinds go through Media, and flags record which media player was started. The
 * package's SoundOff flag gates every Play, and the stop methods free the wave players and clear
 * the flags so the next mode-4 sound can start a new loop.
 */
#include "media/PackageSounds.h"

#include "data/TextRules.h"
#include "package/uZPF.h"

namespace vz {

PackageSounds::PackageSounds(TZPF& zpf, IAudioOutput* audio) : zpf_(zpf), audio_(audio) {
    // A null output, or one reporting no devices, switches the package off before any sound is
    // tried.
    if (!audio_ || audio_->DeviceCount() <= 0) zpf_.SoundOff = true;
}

PackageSounds::~PackageSounds() {
    // The players read the package's memory: nothing may sound once the
    // package's sounds are gone.
    if (mainWave_) mainWave_->StopWave();
    if (backgroundWave_) backgroundWave_->StopWave();
    // Media is asked to stop only the players this object started, as the flags record.
    if (Media && foregroundMedia_) Media->Stop(false);
    if (Media && backgroundMedia_) Media->Stop(true);
}

bool PackageSounds::Muted() const {
    return zpf_.SoundOff;
}

void PackageSounds::SetMuted(bool on) {
    zpf_.SoundOff = on;
    if (on) StopAll();
}

void PackageSounds::Play(const TZunaSound& item, int32_t mode) {
    // The mode is checked here, so PlayWaveItem and PlayMediaItem only ever see modes 1 to 4.
    if (zpf_.SoundOff || mode < 1 || mode > 4) return;
    if (item.Kind == kSoundWave)
        PlayWaveItem(item, mode);
    else
        PlayMediaItem(item, mode);
}

bool PackageSounds::PlayByName(const std::string& name, int32_t mode) {
    const std::string wanted = UpperText(name);
    const TZunaSound* found = nullptr;
    for (const TZunaSound& sound : zpf_.Sounds)
        if (UpperText(sound.Name) == wanted) found = &sound;
    if (!found) return false;
    Play(*found, mode);
    return true;
}

std::unique_ptr<TPlayerWave> PackageSounds::NewWavePlayer(const TZunaSound& item) const {
    auto player = std::make_unique<TPlayerWave>(audio_);
    player->WhereWave = TWhereWave::wwInRAM;
    player->Async = true;
    player->SetMemory(item.Content.data(), item.Content.size());
    return player;
}

void PackageSounds::PlayWaveItem(const TZunaSound& item, int32_t mode) {
    // The main player is kept across calls and only re-pointed at the new item's bytes.
    if (!mainWave_) mainWave_ = NewWavePlayer(item);
    mainWave_->SetMemory(item.Content.data(), item.Content.size());
    mainWave_->Loop = false;
    if (mode == 4) {
        // While a background loop runs, every further mode-4 wave is a no-op until StopAll frees
        // the loop.
        if (backgroundWave_) return;
        backgroundWave_ = NewWavePlayer(item);
        backgroundWave_->Loop = true;
        if (OnSound) OnSound(item.Name, mode);
        backgroundWave_->PlayWave();
        // Starting the loop replaced whatever the main player was sounding, so a later
        // StopForeground must not call StopWave on the main player.
        mainSounding_ = false;
        return;
    }
    mainWave_->Loop = mode == 3;
    if (OnSound) OnSound(item.Name, mode);
    mainWave_->PlayWave();
    mainSounding_ = true;
}

void PackageSounds::PlayMediaItem(const TZunaSound& item, int32_t mode) {
    if (!Media) return;
    if (mode == 4) {
        // While a background media loop runs, further mode-4 media items are ignored until StopAll
        // clears the flag.
        if (backgroundMedia_) return;
        backgroundMedia_ = true;
        if (OnSound) OnSound(item.Name, mode);
        Media->Play(item, true, true);
        return;
    }
    foregroundMedia_ = true;
    if (OnSound) OnSound(item.Name, mode);
    Media->Play(item, mode == 3, false);
}

void PackageSounds::StopForeground() {
    if (mainWave_) {
        // StopWave silences any wave, so it is skipped once the background loop has taken over the
        // sound.
        if (mainSounding_) mainWave_->StopWave();
        mainWave_.reset();
        mainSounding_ = false;
    }
    if (foregroundMedia_) {
        if (Media) Media->Stop(false);
        foregroundMedia_ = false;
    }
}

void PackageSounds::StopAll() {
    StopForeground();
    if (backgroundWave_) {
        backgroundWave_->StopWave();
        backgroundWave_.reset();
    }
    if (backgroundMedia_) {
        if (Media) Media->Stop(true);
        backgroundMedia_ = false;
    }
    // OnStop fires on every StopAll, also when nothing was playing.
    if (OnStop) OnStop();
}

}  // namespace vz
