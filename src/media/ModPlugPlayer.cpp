/*
 * Drives a module decoder through the mixer while keeping the instance life cycle the media player
 * expects. LoadLibrary binds, CreateInstance takes its loop setting from ParameterText, LoadSong
 * opens a mixer channel, and PlaySong and StopSong act on that channel. Each step returns early
 * without an instance, and the callbacks report each stage.
 */
#include "media/ModPlugPlayer.h"

namespace vz {

namespace {
// A colour entry only when the colour has exactly six characters.
std::string ColourEntry(const char* key, const std::string& colour) {
    return colour.size() == 6 ? std::string(key) + "|#" + colour + "|" : std::string();
}
}  // namespace

TModPlugPlayer::~TModPlugPlayer() {
    if (bound_) DestroyInstance(true);
}

std::string TModPlugPlayer::ParameterText() const {
    // Pipe-separated key and value pairs. A background that is not six characters long falls back
    // to black, while other such colours are left out, and the Title key is followed by an empty
    // value.
    std::string text = BackColor.size() == 6 ? "bgcolor|#" + BackColor + "|" : "bgcolor|#000000|";
    text += ColourEntry("vucolor", VUColor);
    text += ColourEntry("spcolor", SPColor);
    text += ColourEntry("spcolorhi", SPColorTop);
    text += ColourEntry("vucolorhi", VUColorTop);
    text += "hidden|" + std::string(SpectrumHide ? "true" : "false");
    text += "|Title|";
    text += "|width|" + std::to_string(kModulePanelWidth);
    text += "|height|" + std::to_string(kModulePanelHeight);
    text += "|loop|" + std::string(LoopSong ? "true" : "false");
    if (SpectrumStereo) text += "|controls|stereo";
    return text;
}

// Nothing is loaded at run time, so binding always succeeds.
bool TModPlugPlayer::LoadLibrary() {
    bound_ = true;
    return bound_;
}

void TModPlugPlayer::CreateInstance() {
    if (!bound_) return;
    // A new instance first drops the old one along with its channel.
    if (instance_) DestroyInstance(false);
    // The instance takes its settings from the parameter text, as made now.
    instanceLoops_ = ParameterText().find("|loop|true") != std::string::npos;
    instance_ = true;
    if (OnInit) OnInit(*this);
}

bool TModPlugPlayer::LoadSong() {
    if (!instance_) return false;
    FreeChannel();
    bool ready = false;
    if (!SongName.empty() || !songData_.empty()) {
        try {
            // Embedded data takes precedence over SongName. Any failure is kept in lastError_, and
            // OnLoad still fires with no channel ready.
            std::vector<uint8_t> data = songData_.empty() ? ReadAudioFile(SongName) : songData_;
            channel_ = &mixer_.NewChannel(SongName, OpenModuleDecoder(std::move(data)));
            // Looping follows the setting captured at CreateInstance, not the current LoopSong.
            channel_->SetLoop(instanceLoops_);
            lastError_.clear();
            ready = true;
        } catch (const std::exception& e) {
            lastError_ = e.what();
            channel_ = nullptr;
        }
    }
    if (OnLoad) OnLoad(*this);
    return ready;
}

void TModPlugPlayer::PlaySong() {
    if (!instance_) return;
    if (channel_) channel_->Play();
    // playing_ is set even when no song is loaded.
    playing_ = true;
}

void TModPlugPlayer::StopSong() {
    if (!instance_) return;
    if (channel_) channel_->Stop();
    playing_ = false;
    if (OnStop) OnStop(*this);
}

void TModPlugPlayer::DestroyInstance(bool unload) {
    if (instance_) {
        FreeChannel();
        playing_ = false;
        if (OnDeinit) OnDeinit(*this);
        instance_ = false;
    }
    if (unload) bound_ = false;
}

void TModPlugPlayer::FreeChannel() {
    // The channel is freed only if the mixer still owns it; the pointer is cleared either way.
    if (channel_ && mixer_.Owns(channel_)) mixer_.FreeChannel(*channel_);
    channel_ = nullptr;
}

uint16_t TModPlugPlayer::MaxPosition() const {
    if (!instance_ || !channel_ || !mixer_.Owns(channel_)) return 0;
    // Milliseconds become tenths of a second: a 95000 ms song gives 950.
    return uint16_t(channel_->Length() / kModulePositionMs);
}

uint16_t TModPlugPlayer::CurrentPosition() {
    if (!instance_ || !channel_ || !mixer_.Owns(channel_)) return 0;
    // A song that played to its end stands at its end.
    if (channel_->Ended()) return MaxPosition();
    return uint16_t(channel_->CurrentTime() / kModulePositionMs);
}

void TModPlugPlayer::SetPosition(uint16_t position) {
    // A nonzero MaxPosition implies a live channel, so channel_ can be used below; the last
    // position and beyond are ignored.
    if (!Seek || !instance_ || position >= MaxPosition()) return;
    channel_->SeekTo(int64_t(position) * kModulePositionMs);
}

}  // namespace vz
