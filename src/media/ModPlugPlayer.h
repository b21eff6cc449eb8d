#pragma once
// The tracker-module player: loads a module file and plays it on a mixer
// channel. It keeps the outside player's shape that the media player drives
// (an instance made from one parameter text, load, play, stop, destroy,
// positions as 16-bit numbers) with the module decoder linked in.
//
// Positions count tenths of a second.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "media/dsmixer.h"

namespace vz {

constexpr int32_t kModulePanelWidth = 169;
constexpr int32_t kModulePanelHeight = 49;
constexpr int64_t kModulePositionMs = 100;

class TModPlugPlayer {
public:
    explicit TModPlugPlayer(TDSMixer& mixer) : mixer_(mixer) {}
    ~TModPlugPlayer();
    TModPlugPlayer(const TModPlugPlayer&) = delete;
    TModPlugPlayer& operator=(const TModPlugPlayer&) = delete;

    std::string SongName;
    bool LoopSong = false;
    bool SpectrumHide = false;
    bool SpectrumStereo = false;
    bool Seek = false;
    std::string BackColor = "000000";
    std::string VUColor = "00FF00";
    std::string VUColorTop = "FF0000";
    std::string SPColor = "FF0000";
    std::string SPColorTop = "FFFF00";
    std::function<void(TModPlugPlayer&)> OnInit, OnLoad, OnStop, OnDeinit;

    // The configuration text an instance is made from.
    std::string ParameterText() const;

    // Binds the decoder; true when modules can be played.
    bool LoadLibrary();
    bool Bound() const { return bound_; }
    void CreateInstance();
    bool HasInstance() const { return instance_; }
    // Loads SongName; true when it is ready to play. A file that cannot be
    // read or decoded leaves nothing ready (LastError tells why).
    bool LoadSong();
    void PlaySong();
    void StopSong();
    bool Playing() const { return playing_; }
    void DestroyInstance(bool unload);
    uint16_t CurrentPosition();
    uint16_t MaxPosition() const;
    void SetPosition(uint16_t position);
    const std::string& LastError() const { return lastError_; }
    // Module data to load instead of reading SongName (embedded music).
    void SetSongData(std::vector<uint8_t> data) { songData_ = std::move(data); }

private:
    void FreeChannel();

    TDSMixer& mixer_;
    bool bound_ = false;
    bool instance_ = false;
    bool instanceLoops_ = false;
    bool playing_ = false;
    std::vector<uint8_t> songData_;
    TDSMixerChannel* channel_ = nullptr;
    std::string lastError_;
};

}  // namespace vz
