/*
 * Maps file names and sound kinds to device kinds, wraps an MPEG decoder channel in TSoundPlayer,
 * and drives TMyMediaPlayer, which routes each operation by deviceKind_ to one of four back ends
 * that share the mixer: the general channel, the WAVE channels, the MPEG player or the module
 * player. Open comes before Play, and it derives the kind from the file name unless the kind is
 * already the fall-back one. A repeating one-second timer is enabled by Play when Loop is set, and
 * it calls LoopCheck, which restarts a back end whose position has reached its length. When the
 * MPEG player cannot start on its output device, the kind becomes the fall-back and the general
 * player takes over.
 */
#include "media/multimm.h"

#include <algorithm>
#include <cstring>

#include "data/TextRules.h"

namespace vz {

const char* const kDeviceNotAssigned = "Device not assigned";
const char* const kOpenMediaFailed = "Open media failed";

namespace {
constexpr uint32_t kLoopCheckMs = 1000;
// A decoder start that fails for another reason than the output is tried
// once more through the decoder, then reported.
constexpr int kDecoderStartAttempts = 2;

// Indexed by decoder error code, so the order must match the code constants: index 5 is
// kDecoderInputFailure, 6 kDecoderOutputFailure, 10 kDecoderLoadFailure and 11
// kDecoderNotInitialized.
const char* const kDecoderErrors[] = {
    "No error",
    "Requested operation is not implemented in the decoder",
    "Incorrect decoder mode",
    "Internal decoder error",
    "Invalid object handle passed to decoder",
    "Input stream failure",
    "Output device failure",
    "Not enough memory to perform an operation",
    "Decoder failed to allocate resources",
    "One of callback functions needed to perform an operation not defined",
    "Failed to load or initialize decoder module",
    "Module not initialized",
};
constexpr int32_t kDecoderInputFailure = 5;

// Returns the extension with its dot, upper-cased, so matching ignores case: "songs/Tune.mp3"
// gives ".MP3". A dot before the last slash or backslash belongs to a folder, so "v1.2/readme"
// gives an empty string, as does a name with no dot.
std::string UpperExtension(const std::string& fileName) {
    const size_t slash = fileName.find_last_of("/\\");
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return UpperText(fileName.substr(dot));
}

// Detects a standard MIDI file by its header chunk id, so MIDI data under another extension still
// reaches the MIDI decoder.
bool LooksLikeMidi(const std::vector<uint8_t>& data) {
    return data.size() >= 4 && std::memcmp(data.data(), "MThd", 4) == 0;
}
}  // namespace

// Codes outside the table, negative ones included, get a generic text with the number, e.g. 42
// gives "Unknown decoder error 42".
std::string DecoderErrorText(int32_t code) {
    if (code >= 0 && code < int32_t(std::size(kDecoderErrors))) return kDecoderErrors[code];
    return "Unknown decoder error " + std::to_string(code);
}

// Only the listed extensions are recognised, so ".MIDI" and ".RMI" give kDeviceNone here even
// though OpenGeneral treats them as MIDI.
uint16_t DeviceKindOf(const std::string& fileName) {
    static const struct {
        const char* ext;
        uint16_t kind;
    } kKinds[] = {{".MID", kDeviceMidi}, {".WAV", kDeviceWave}, {".MP3", kDeviceMpeg}, {".MOD", kDeviceMod},
                  {".ITZ", kDeviceItz},  {".S3M", kDeviceS3m},  {".XM", kDeviceXm},    {".MPP", kDeviceMpp}};
    const std::string ext = UpperExtension(fileName);
    for (const auto& k : kKinds)
        if (ext == k.ext) return k.kind;
    return kDeviceNone;
}

// Any sound kind not listed, 101 and 103 among them, gives kDeviceNone.
uint16_t DeviceKindOfSound(uint16_t soundKind) {
    switch (soundKind) {
        case 100: return kDeviceMidi;
        case 102: return kDeviceMpeg;
        case 104: return kDeviceMod;
        case 105: return kDeviceItz;
        case 106: return kDeviceS3m;
        case 107: return kDeviceXm;
        case 108: return kDeviceMpp;
        default: return kDeviceNone;
    }
}

// ---------------------------------------------------------------- decoder player

TSoundPlayer::~TSoundPlayer() {
    // The mixer can free channels without this player (the WAVE branch of TMyMediaPlayer::Close
    // frees every channel but the general one), so channel_ is only touched while the mixer still
    // owns it; the same check recurs below.
    if (channel_ && mixer_.Owns(channel_)) mixer_.FreeChannel(*channel_);
}

void TSoundPlayer::Require() const {
    if (!initialized_) throw ESoundPlayerException(kDecoderNotInitialized);
}

// An empty decoder factory gives code 10 and leaves the player uninitialized, which OpenMpeg
// answers by switching to the general player.
void TSoundPlayer::Initialize() {
    if (!decoder_) throw ESoundPlayerException(kDecoderLoadFailure);
    initialized_ = true;
}

void TSoundPlayer::DeInitialize() {
    // Close itself calls Require, so it only runs while still initialized.
    if (initialized_) Close();
    initialized_ = false;
}

// Closes whatever was open, then decodes inputData_ if set and otherwise reads the file InputName;
// the decoder waits in pending_ until Start hands it to a mixer channel. Any std::exception gives
// false with nothing pending.
bool TSoundPlayer::Open() {
    Require();
    Close();
    try {
        pending_ = decoder_(inputData_.empty() ? ReadAudioFile(InputName) : inputData_);
        return pending_ != nullptr;
    } catch (const std::exception&) {
        return false;
    }
}

int32_t TSoundPlayer::State() const {
    return channel_ && mixer_.Owns(channel_) && channel_->Playing() ? kStatePlaying : kStateStopped;
}

void TSoundPlayer::Start() {
    Require();
    // A channel the mixer freed elsewhere is forgotten; its decoder went into it, so pending_ is
    // empty and Start throws code 5 unless Open runs again.
    if (channel_ && !mixer_.Owns(channel_)) channel_ = nullptr;
    if (!channel_) {
        if (!pending_) throw ESoundPlayerException(kDecoderInputFailure);
        try {
            // The decoder moves into the new channel, so a later Start reuses this channel instead
            // of making another.
            channel_ = &mixer_.NewChannel(InputName, std::move(pending_));
        } catch (const std::exception&) {
            throw ESoundPlayerException(kDecoderInputFailure);
        }
    }
    try {
        channel_->Play();
    } catch (const EMixerError&) {
        // Only a mixer error while playing counts as an output failure (code 6); PlayMpeg answers
        // that one by switching to the general player.
        throw ESoundPlayerException(kDecoderOutputFailure);
    }
}

void TSoundPlayer::Stop() {
    Require();
    if (channel_ && mixer_.Owns(channel_)) channel_->Stop();
}

void TSoundPlayer::Close() {
    Require();
    if (channel_ && mixer_.Owns(channel_)) mixer_.FreeChannel(*channel_);
    channel_ = nullptr;
    pending_.reset();
}

int64_t TSoundPlayer::Position() {
    if (!channel_ || !mixer_.Owns(channel_)) return 0;
    // An ended channel reports its full length, so LoopCheck sees Position equal to Size and
    // restarts it.
    return channel_->Ended() ? channel_->Length() : channel_->CurrentTime();
}

int64_t TSoundPlayer::Size() const {
    if (channel_ && mixer_.Owns(channel_)) return channel_->Length();
    // Before Start, the length comes from the pending decoder, frames converted to milliseconds:
    // 441000 frames at 44100 Hz give 10000. A zero sample rate is read as 1 to avoid dividing by
    // zero.
    if (pending_) return pending_->LengthFrames() * 1000 / std::max<uint32_t>(pending_->Format().sampleRate, 1);
    return 0;
}

void TSoundPlayer::SetPosition(int64_t ms) {
    Require();
    if (channel_ && mixer_.Owns(channel_)) channel_->SeekTo(ms);
}

// ---------------------------------------------------------------- media player

TMyMediaPlayer::TMyMediaPlayer(IAudioOutput* audio, ITimers& timers, IClock& clock, MediaDecoders decoders)
    : mixer_(std::make_unique<TDSMixer>(audio, timers, clock)), decoders_(std::move(decoders)) {
    loopTimer_ = timers.CreateRepeatingTimer();
    loopTimer_->SetInterval(kLoopCheckMs);
    // The callback captures this, which is why the destructor resets loopTimer_ before anything
    // else.
    loopTimer_->SetOnTimer([this] {
        try {
            LoopCheck();
        } catch (const std::exception&) {
            // A restart that fails leaves the music stopped; the check has no caller to tell.
            loopTimer_->SetEnabled(false);
        }
    });
}

TMyMediaPlayer::~TMyMediaPlayer() {
    // Cleared first so the Stop and Close below send no notifications.
    OnMusic = nullptr;
    try {
        Stop();
        Close();
    } catch (const std::exception&) {
        // Going away regardless.
    }
    // The timer goes first because its callback captures this; the module and MPEG players go
    // before the mixer they hold a reference to.
    loopTimer_.reset();
    module_.reset();
    if (mpeg_) mpeg_->DeInitialize();
    mpeg_.reset();
    mixer_.reset();
}

// Choosing a file leaves memory mode, so Source and the back ends read the named file again.
void TMyMediaPlayer::SetFileName(const std::string& name) {
    fileName_ = name;
    fromMemory_ = false;
    memory_.clear();
}

bool TMyMediaPlayer::LoopTimerEnabled() const {
    return loopTimer_->Enabled();
}

void TMyMediaPlayer::Notify(const char* op) {
    if (OnMusic) OnMusic(deviceKind_, fileName_, op);
}

std::vector<uint8_t> TMyMediaPlayer::Source() const {
    return fromMemory_ ? memory_ : ReadAudioFile(fileName_);
}

void TMyMediaPlayer::Open() {
    // Once the kind is kDeviceFallback it stays, so every later Open goes through the general
    // player until SetDeviceKind changes it.
    if (deviceKind_ != kDeviceFallback) deviceKind_ = DeviceKindOf(fileName_);
    if (IsGeneral()) {
        OpenGeneral();
    } else if (deviceKind_ == kDeviceWave) {
        // Each WAVE open adds one more channel without freeing earlier ones; Play, Stop and Close
        // act on all channels other than the general one.
        TDSMixerChannel& c = mixer_->NewChannel(fileName_, decoders_.sample(Source()));
        c.SetLoop(Loop);
        Notify("open");
    } else if (deviceKind_ == kDeviceMpeg) {
        OpenMpeg();
    } else if (IsModule()) {
        // The module player is made once and kept; if its library cannot load it is dropped, Open
        // returns without notifying, and Play then does nothing.
        if (!module_) {
            module_ = std::make_unique<TModPlugPlayer>(*mixer_);
            if (!module_->LoadLibrary()) {
                module_.reset();
                return;
            }
            module_->CreateInstance();
        }
        module_->SongName = fileName_;
        module_->SetSongData(fromMemory_ ? memory_ : std::vector<uint8_t>());
        module_->LoopSong = Loop;
        Notify("open");
    }
}

void TMyMediaPlayer::OpenGeneral() {
    // Frees any earlier general channel, so at most one is open.
    FreeGeneral();
    std::unique_ptr<IAudioDecoder> decoder;
    try {
        std::vector<uint8_t> data = Source();
        const std::string ext = UpperExtension(fileName_);
        // MIDI is chosen by extension or header; any other data is tried as a sample file first
        // and as MPEG audio when that decoder throws EAudioError.
        if (ext == ".MID" || ext == ".MIDI" || ext == ".RMI" || LooksLikeMidi(data)) {
            // A configured sound font wins; otherwise one is searched for at every MIDI open, and
            // finding none is an error.
            const std::string font = decoders_.soundFont.empty() ? FindSoundFont() : decoders_.soundFont;
            if (font.empty()) throw EAudioError(kNoSoundFontMessage);
            decoder = OpenMidiDecoder(std::move(data), font);
        } else {
            try {
                // data is copied here, not moved, so the MPEG attempt below still has it.
                decoder = decoders_.sample(data);
            } catch (const EAudioError&) {
                decoder = decoders_.mpeg(std::move(data));
            }
        }
        general_ = &mixer_->NewChannel(fileName_, std::move(decoder));
    } catch (const std::exception& e) {
        const std::string text = e.what();
        throw MyMediaException(text.empty() ? kOpenMediaFailed : text);
    }
    generalOpen_ = true;
    Notify("open");
}

void TMyMediaPlayer::FreeGeneral() {
    if (general_ && mixer_->Owns(general_)) mixer_->FreeChannel(*general_);
    general_ = nullptr;
    generalOpen_ = false;
}

void TMyMediaPlayer::OpenMpeg() {
    if (!mpeg_) {
        auto player = std::make_unique<TSoundPlayer>(*mixer_, decoders_.mpeg);
        player->OutputMode = TSoundPlayer::kOutputMMSystem;
        try {
            player->Initialize();
            mpeg_ = std::move(player);
        } catch (const ESoundPlayerException&) {
            // No decoder: the general player takes MPEG audio from now on.
            deviceKind_ = kDeviceFallback;
            OpenGeneral();
            return;
        }
    }
    mpeg_->InputName = fileName_;
    mpeg_->SetInputData(fromMemory_ ? memory_ : std::vector<uint8_t>());
    // A false result leaves nothing pending; the next Start then throws code 5, which PlayMpeg
    // answers by opening again.
    mpeg_->Open();
    Notify("open");
}

void TMyMediaPlayer::OpenFromMemory(const uint8_t* data, size_t size) {
    try {
        std::string ext;
        // The kind already set picks the extension of the made-up name, and Open derives the kind
        // back from it; any kind not listed, kDeviceNone included, is taken as MP3.
        switch (deviceKind_) {
            case kDeviceMidi: ext = "MID"; break;
            case kDeviceWave: ext = "WAV"; break;
            case kDeviceMod: ext = "MOD"; break;
            case kDeviceItz: ext = "ITZ"; break;
            case kDeviceS3m: ext = "S3M"; break;
            case kDeviceXm: ext = "XM"; break;
            case kDeviceMpp: ext = "MPP"; break;
            default: ext = "MP3"; break;
        }
        // Data over kMaxAudioFileBytes is dropped without a callback and without touching the
        // current file.
        if (size > kMaxAudioFileBytes) return;
        fileName_ = "memory." + ext;
        memory_.assign(data, data + size);
        fromMemory_ = true;
        Open();
    } catch (const std::exception& e) {
        // Embedded music that cannot be prepared is not played.
        if (OnOpenError) OnOpenError(fileName_, e.what());
    }
}

void TMyMediaPlayer::Play() {
    // Any kind outside kDeviceMidi..kDeviceFallback, kDeviceNone included, means no Open assigned
    // one.
    if (deviceKind_ < kDeviceMidi || deviceKind_ > kDeviceFallback) throw MyMediaException(kDeviceNotAssigned);
    if (IsGeneral()) {
        if (general_ && mixer_->Owns(general_)) general_->Play();
        loopTimer_->SetEnabled(Loop);
    } else if (deviceKind_ == kDeviceWave) {
        // WAVE channels loop by themselves through SetLoop, so the loop timer is left as it is for
        // them.
        for (size_t i = 0; i < mixer_->ChannelCount(); ++i) {
            TDSMixerChannel& c = mixer_->Channel(i);
            if (&c == general_) continue;
            c.SetLoop(Loop);
            c.Play();
        }
    } else if (deviceKind_ == kDeviceMpeg) {
        // PlayMpeg notifies on success itself, hence the early return.
        PlayMpeg(1);
        return;
    } else if (IsModule()) {
        if (!module_) {
            loopTimer_->SetEnabled(false);
            return;
        }
        module_->LoopSong = Loop;
        // Rebuilding the instance and reloading the song makes each Play start from the beginning.
        module_->StopSong();
        module_->DestroyInstance(false);
        module_->CreateInstance();
        module_->LoadSong();
        module_->PlaySong();
        loopTimer_->SetEnabled(Loop);
    }
    Notify("play");
}

// attempt counts tries on the decoder path. Example: a first Start failing with code 5 closes,
// reopens and calls PlayMpeg(2); if that fails too, the decoder's message is thrown. An output
// failure in MMSystem mode instead sets kDeviceFallback, so Open builds the general channel and
// Play plays it.
void TMyMediaPlayer::PlayMpeg(int attempt) {
    if (!mpeg_) return;
    if (mpeg_->State() == TSoundPlayer::kStatePlaying) mpeg_->Stop();
    try {
        mpeg_->Start();
    } catch (const ESoundPlayerException& e) {
        // Closing drops the channel and pending decoder so the Open below starts afresh.
        mpeg_->Close();
        if (e.Code() == kDecoderOutputFailure && mpeg_->OutputMode == TSoundPlayer::kOutputMMSystem)
            deviceKind_ = kDeviceFallback;
        // The fall-back path never throws here; it hands over to Play even after the last attempt.
        if (deviceKind_ != kDeviceFallback && attempt >= kDecoderStartAttempts) throw MyMediaException(e.what());
        Open();
        if (deviceKind_ == kDeviceFallback)
            Play();
        else
            PlayMpeg(attempt + 1);
        return;
    }
    loopTimer_->SetEnabled(Loop);
    Notify("play");
}

void TMyMediaPlayer::Stop() {
    // Disabled first so LoopCheck cannot restart music that is being stopped.
    loopTimer_->SetEnabled(false);
    if (IsGeneral()) {
        if (general_ && mixer_->Owns(general_)) general_->Stop();
    } else if (deviceKind_ == kDeviceWave) {
        for (size_t i = 0; i < mixer_->ChannelCount(); ++i)
            if (&mixer_->Channel(i) != general_) mixer_->Channel(i).Stop();
    } else if (deviceKind_ == kDeviceMpeg) {
        if (mpeg_ && mpeg_->State() == TSoundPlayer::kStatePlaying) mpeg_->Stop();
    } else if (IsModule()) {
        if (module_) module_->StopSong();
    } else {
        return;
    }
    Notify("stop");
}

void TMyMediaPlayer::Close() {
    loopTimer_->SetEnabled(false);
    // Nothing was ever opened, so there is no Stop and no notification.
    if (deviceKind_ == kDeviceNone && !generalOpen_) return;
    Stop();
    if (IsGeneral()) {
        FreeGeneral();
    } else if (deviceKind_ == kDeviceWave) {
        // Walks from the last index down, so indices still to visit stay valid if freeing removes
        // a channel from the mixer's list.
        for (size_t i = mixer_->ChannelCount(); i-- > 0;)
            if (&mixer_->Channel(i) != general_) mixer_->FreeChannel(mixer_->Channel(i));
    } else if (deviceKind_ == kDeviceMpeg) {
        if (mpeg_) mpeg_->Close();
    } else if (IsModule()) {
        if (module_) {
            module_->StopSong();
            module_->DestroyInstance(false);
            module_->CreateInstance();
        }
    }
    Notify("close");
}

int64_t TMyMediaPlayer::Position() {
    if (IsGeneral()) {
        if (!general_ || !mixer_->Owns(general_)) return 0;
        return general_->Ended() ? general_->Length() : general_->CurrentTime();
    }
    if (deviceKind_ == kDeviceMpeg) return mpeg_ ? mpeg_->Position() : 0;
    if (IsModule()) return module_ ? module_->CurrentPosition() : 0;
    return 0;
}

int64_t TMyMediaPlayer::Length() {
    if (IsGeneral()) return general_ && mixer_->Owns(general_) ? general_->Length() : 0;
    if (deviceKind_ == kDeviceMpeg) return mpeg_ ? mpeg_->Size() : 0;
    if (IsModule()) return module_ ? module_->MaxPosition() : 0;
    return 0;
}

void TMyMediaPlayer::SeekTo(int64_t position) {
    if (IsGeneral()) {
        if (general_ && mixer_->Owns(general_)) general_->SeekTo(position);
    } else if (deviceKind_ == kDeviceMpeg) {
        // SetPosition throws when the MPEG player is not initialized, so that case is skipped.
        if (mpeg_ && mpeg_->Initialized()) mpeg_->SetPosition(position);
    } else if (IsModule()) {
        if (module_) module_->SetPosition(uint16_t(position));
    }
}

void TMyMediaPlayer::LoopCheck() {
    const int64_t length = Length();
    // Acts only at the exact end: a 10000 ms track restarts when Position also returns 10000,
    // which the ended-channel rule in Position ensures. A length of 0 or less means nothing is
    // loaded.
    if (length <= 0 || Position() != length) return;
    Notify("loop");
    if (IsGeneral()) {
        SeekTo(0);
        if (general_ && mixer_->Owns(general_)) general_->Play();
    } else if (deviceKind_ == kDeviceMpeg) {
        if (mpeg_ && mpeg_->State() == TSoundPlayer::kStatePlaying) mpeg_->Stop();
        // The MPEG player restarts through PlayMpeg, so its retry and fall-back rules apply to
        // loops too.
        PlayMpeg(1);
    } else if (IsModule() && module_) {
        module_->SetPosition(0);
        module_->PlaySong();
    }
}

}  // namespace vz
