/*
 * Four decoders share one shape: each gets the whole file in memory and exposes it through
 * IAudioDecoder as 16-bit frames, with Read advancing pos_ and Seek clamping into [0, length_].
 * Sample files and MPEG audio are pulled by their libraries through MemoryFile hooks, so those
 * libraries never see a file path. Modules are handed the buffer at creation, and MIDI is played
 * by a synth that renders at kRenderRate. MidiDurationSeconds parses the MIDI file itself, both to
 * give the MIDI decoder its length and to refuse a damaged file before any synth is built.
 * ReadAudioFile and FindSoundFont supply the bytes and the sound font the factories need.
 */
#include <fluidsynth.h>
#include <libopenmpt/libopenmpt.h>
#include <mpg123.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "media/AudioDecoder.h"

namespace vz {

// Shown by MidiDecoder when soundFont is empty or not a regular file; the two folders it names are
// the ones FindSoundFont searches.
const char* const kNoSoundFontMessage =
    "No General MIDI sound font is installed (looked in /usr/share/sounds/sf2 and "
    "/usr/share/sounds/sf3); MIDI music cannot play.";

namespace {

// Used by the sample and MPEG decoders; modules and MIDI always run at kRenderRate, which lies
// inside the range. Both bounds are inclusive, so 1000 and 384000 pass and 999 throws.
void CheckRate(int64_t rate) {
    if (rate < kMinAudioRate || rate > kMaxAudioRate)
        throw EAudioError("Unsupported sample rate: " + std::to_string(rate) + " Hz");
}

// A read position in a block of memory, for the libraries' reader hooks.
struct MemoryFile {
    // The libraries read these bytes through ReadInto and SeekTo; each decoder closes its library
    // handle in its destructor body, before this member is destroyed.
    std::vector<uint8_t> data;
    int64_t pos = 0;

    int64_t Size() const { return int64_t(data.size()); }
    // Copies at most what remains and returns the count, or 0 at or past the end, which the
    // libraries take as end of data. Example: Size 100, pos 90 and n 64 copy 10 bytes.
    size_t ReadInto(void* out, size_t n) {
        if (pos >= Size()) return 0;
        n = size_t(std::min<int64_t>(int64_t(n), Size() - pos));
        std::memcpy(out, data.data() + pos, n);
        pos += int64_t(n);
        return n;
    }
    // Any whence other than SEEK_CUR or SEEK_END counts from the start. The target may equal Size
    // but may not exceed it or fall below 0; such a seek returns -1 and leaves pos unchanged.
    int64_t SeekTo(int64_t offset, int whence) {
        int64_t base = whence == SEEK_CUR ? pos : whence == SEEK_END ? Size() : 0;
        int64_t target = base + offset;
        if (target < 0 || target > Size()) return -1;
        pos = target;
        return pos;
    }
};

// ---------------------------------------------------------------- sample files

class SampleDecoder : public IAudioDecoder {
public:
    // The hooks receive &file_ as their user pointer, so file_ must be filled before
    // sf_open_virtual, which reads the header through them at once.
    explicit SampleDecoder(std::vector<uint8_t> data) {
        file_.data = std::move(data);
        io_.get_filelen = [](void* u) -> sf_count_t { return static_cast<MemoryFile*>(u)->Size(); };
        io_.seek = [](sf_count_t offset, int whence, void* u) -> sf_count_t {
            return static_cast<MemoryFile*>(u)->SeekTo(offset, whence);
        };
        io_.read = [](void* out, sf_count_t n, void* u) -> sf_count_t {
            return sf_count_t(static_cast<MemoryFile*>(u)->ReadInto(out, size_t(n)));
        };
        // The file is opened for reading only, so writes report nothing written.
        io_.write = [](const void*, sf_count_t, void*) -> sf_count_t { return 0; };
        io_.tell = [](void* u) -> sf_count_t { return static_cast<MemoryFile*>(u)->pos; };
        SF_INFO info{};
        sf_ = sf_open_virtual(&io_, SFM_READ, &info, &file_);
        // With a null handle, sf_strerror gives the error from the last failed open.
        if (!sf_) throw EAudioError(std::string("Cannot decode the sound file: ") + sf_strerror(nullptr));
        // Each failure after a successful open closes sf_ here, because the destructor does not
        // run when the constructor throws.
        if (info.channels < 1) {
            sf_close(sf_);
            throw EAudioError("The sound file has no channels");
        }
        try {
            CheckRate(info.samplerate);
        } catch (...) {
            sf_close(sf_);
            throw;
        }
        fileChannels_ = info.channels;
        format_.sampleRate = uint32_t(info.samplerate);
        // Mono stays mono; stereo and wider files are delivered as stereo.
        format_.channels = uint16_t(std::min(info.channels, 2));
        // A header may claim more than the file holds: frames past the data
        // simply never come, so the length is what the data can hold at most.
        length_ = std::max<int64_t>(info.frames, 0);
    }
    ~SampleDecoder() override { sf_close(sf_); }

    AudioStreamFormat Format() const override { return format_; }
    int64_t LengthFrames() const override { return length_; }
    size_t Read(int16_t* out, size_t frames) override {
        // One or two channels already match the output layout, so frames go straight into out.
        if (fileChannels_ == format_.channels) {
            sf_count_t got = sf_readf_short(sf_, out, sf_count_t(frames));
            if (got <= 0) return 0;
            pos_ += got;
            return size_t(got);
        }
        // More than two channels: the first two are kept.
        size_t done = 0;
        constexpr size_t kChunkFrames = 1024;
        // Holds one chunk of the file's full frames, so 6 channels give 6144 samples; out takes
        // two samples per frame, hence the index (done + i) * 2.
        scratch_.resize(kChunkFrames * size_t(fileChannels_));
        while (done < frames) {
            size_t want = std::min(kChunkFrames, frames - done);
            sf_count_t got = sf_readf_short(sf_, scratch_.data(), sf_count_t(want));
            if (got <= 0) break;
            for (sf_count_t i = 0; i < got; ++i) {
                out[(done + size_t(i)) * 2] = scratch_[size_t(i) * size_t(fileChannels_)];
                out[(done + size_t(i)) * 2 + 1] = scratch_[size_t(i) * size_t(fileChannels_) + 1];
            }
            done += size_t(got);
        }
        pos_ += int64_t(done);
        return done;
    }
    void Seek(int64_t frame) override {
        // Clamped to the header's frame count. A failed sf_seek leaves pos_ as it was.
        frame = std::clamp<int64_t>(frame, 0, length_);
        sf_count_t at = sf_seek(sf_, frame, SEEK_SET);
        pos_ = at < 0 ? pos_ : at;
    }
    int64_t Position() const override { return pos_; }

private:
    MemoryFile file_;
    SF_VIRTUAL_IO io_{};
    SNDFILE* sf_ = nullptr;
    int fileChannels_ = 0;
    AudioStreamFormat format_;
    int64_t length_ = 0;
    int64_t pos_ = 0;
    std::vector<int16_t> scratch_;
};

// ---------------------------------------------------------------- MPEG audio

std::once_flag mpgInit;

class MpegDecoder : public IAudioDecoder {
public:
    explicit MpegDecoder(std::vector<uint8_t> data) {
        // mpg123_init must run once before any handle is made; call_once keeps that true even when
        // decoders are opened on several threads.
        std::call_once(mpgInit, [] { mpg123_init(); });
        file_.data = std::move(data);
        int err = MPG123_OK;
        mh_ = mpg123_new(nullptr, &err);
        if (!mh_) throw EAudioError("Cannot start the MPEG audio decoder");
        mpg123_param(mh_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        // Clearing every format, then allowing each supported rate only with signed 16-bit output,
        // makes the decoder convert whatever encoding the stream has into the samples Read
        // returns.
        mpg123_format_none(mh_);
        const long* rates = nullptr;
        size_t count = 0;
        mpg123_rates(&rates, &count);
        for (size_t i = 0; i < count; ++i)
            mpg123_format(mh_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        // mpg123 then reads the data through MemoryFile. The handle passed to mpg123_open_handle
        // is &file_, and no cleanup hook is given because the decoder owns file_.
        mpg123_replace_reader_handle(
            mh_,
            [](void* u, void* out, size_t n) -> ssize_t {
                return ssize_t(static_cast<MemoryFile*>(u)->ReadInto(out, n));
            },
            [](void* u, off_t offset, int whence) -> off_t {
                return off_t(static_cast<MemoryFile*>(u)->SeekTo(offset, whence));
            },
            nullptr);
        if (mpg123_open_handle(mh_, &file_) != MPG123_OK) Fail("Cannot open the MPEG audio data");
        long rate = 0;
        int channels = 0, encoding = 0;
        // getformat decodes enough of the stream to learn its rate and channel count; data that
        // yields no frame fails here.
        if (mpg123_getformat(mh_, &rate, &channels, &encoding) != MPG123_OK)
            Fail("Not MPEG audio data");
        // Locking the output to the first frame's format keeps every later read at one rate and
        // layout, matching format_.
        mpg123_format_none(mh_);
        mpg123_format(mh_, rate, channels, MPG123_ENC_SIGNED_16);
        CheckRate(rate);
        format_.sampleRate = uint32_t(rate);
        format_.channels = uint16_t(channels == 1 ? 1 : 2);
        // The full scan makes mpg123_length accurate. A non-positive result gives length 0, and
        // Read then returns nothing.
        mpg123_scan(mh_);
        off_t length = mpg123_length(mh_);
        length_ = length > 0 ? int64_t(length) : 0;
    }
    ~MpegDecoder() override {
        mpg123_close(mh_);
        mpg123_delete(mh_);
    }

    AudioStreamFormat Format() const override { return format_; }
    int64_t LengthFrames() const override { return length_; }
    size_t Read(int16_t* out, size_t frames) override {
        const size_t frameBytes = format_.FrameBytes();
        // Bytes to request, never more than the frames left before length_. Example: stereo frames
        // take 4 bytes, so asking for 1000 frames with 300 left requests 1200 bytes.
        size_t want = std::min<int64_t>(int64_t(frames), std::max<int64_t>(length_ - pos_, 0)) * frameBytes;
        size_t done = 0;
        // Bounded: each round either yields bytes or ends the loop.
        while (done < want) {
            size_t got = 0;
            int rc = mpg123_read(mh_, reinterpret_cast<unsigned char*>(out) + done, want - done, &got);
            done += got;
            // A format notice that also delivered bytes keeps reading, and one without bytes
            // simply repeats the call. Any other error, or a round that gives nothing, ends the
            // read.
            if (rc == MPG123_NEW_FORMAT && got > 0) continue;
            if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) break;
            if (got == 0 && rc != MPG123_NEW_FORMAT) break;
        }
        // A partial frame at the end of the data is not counted.
        size_t n = done / frameBytes;
        pos_ += int64_t(n);
        return n;
    }
    void Seek(int64_t frame) override {
        frame = std::clamp<int64_t>(frame, 0, length_);
        off_t at = mpg123_seek(mh_, off_t(frame), SEEK_SET);
        // A failed seek leaves pos_ unchanged.
        if (at >= 0) pos_ = at;
    }
    int64_t Position() const override { return pos_; }

private:
    // Takes the library's message while the handle still exists, then frees the handle before
    // throwing, since a throwing constructor gets no destructor call.
    [[noreturn]] void Fail(const char* what) {
        std::string detail = mpg123_strerror(mh_);
        mpg123_close(mh_);
        mpg123_delete(mh_);
        throw EAudioError(std::string(what) + ": " + detail);
    }

    MemoryFile file_;
    mpg123_handle* mh_ = nullptr;
    AudioStreamFormat format_;
    int64_t length_ = 0;
    int64_t pos_ = 0;
};

// ---------------------------------------------------------------- modules

class ModuleDecoder : public IAudioDecoder {
public:
    explicit ModuleDecoder(const std::vector<uint8_t>& data) {
        int error = 0;
        const char* message = nullptr;
        // The library logs nothing and ignores errors. Any error text it returns in message is
        // released with openmpt_free_string, whether or not loading succeeded.
        mod_ = openmpt_module_create_from_memory2(data.data(), data.size(), &openmpt_log_func_silent,
                                                  nullptr, &openmpt_error_func_ignore, nullptr,
                                                  &error, &message, nullptr);
        if (!mod_) {
            std::string text = message ? message : "not a module";
            openmpt_free_string(message);
            throw EAudioError("Cannot load the module: " + text);
        }
        openmpt_free_string(message);
        // Repeat count 0 plays the song once, so the duration is finite and Read stops at length_.
        // Example: 95.5 seconds gives 4211550 frames at 44100 Hz; a non-finite or non-positive
        // duration gives 0.
        openmpt_module_set_repeat_count(mod_, 0);
        double seconds = openmpt_module_get_duration_seconds(mod_);
        length_ = std::isfinite(seconds) && seconds > 0 ? int64_t(seconds * kRenderRate) : 0;
        format_.sampleRate = kRenderRate;
        format_.channels = 2;
    }
    ~ModuleDecoder() override { openmpt_module_destroy(mod_); }

    AudioStreamFormat Format() const override { return format_; }
    int64_t LengthFrames() const override { return length_; }
    size_t Read(int16_t* out, size_t frames) override {
        // Frames are capped at what remains before length_, so rendering past the measured
        // duration is cut off there.
        frames = size_t(std::min<int64_t>(int64_t(frames), std::max<int64_t>(length_ - pos_, 0)));
        size_t done = 0;
        while (done < frames) {
            // Output is interleaved stereo with two samples per frame, so each round writes after
            // the 2 * done samples already filled. A round giving 0 ends the read.
            size_t got = openmpt_module_read_interleaved_stereo(mod_, int32_t(kRenderRate), frames - done,
                                                                out + done * 2);
            if (got == 0) break;
            done += got;
        }
        pos_ += int64_t(done);
        return done;
    }
    void Seek(int64_t frame) override {
        frame = std::clamp<int64_t>(frame, 0, length_);
        // The module seeks by time: frame 88200 at 44100 Hz goes to 2.0 seconds, and pos_ takes
        // the clamped frame.
        openmpt_module_set_position_seconds(mod_, double(frame) / kRenderRate);
        pos_ = frame;
    }
    int64_t Position() const override { return pos_; }

private:
    openmpt_module* mod_ = nullptr;
    AudioStreamFormat format_;
    int64_t length_ = 0;
    int64_t pos_ = 0;
};

// ---------------------------------------------------------------- MIDI

void SilentFluidLog(int, const char*, void*) {}

std::once_flag fluidLog;

class MidiDecoder : public IAudioDecoder {
public:
    MidiDecoder(std::vector<uint8_t> data, const std::string& soundFont) : data_(std::move(data)) {
        // The duration is parsed first, so a damaged or non-MIDI file throws before the sound-font
        // check and before any synth is made.
        const double seconds = MidiDurationSeconds(data_.data(), data_.size());
        if (soundFont.empty() || !std::filesystem::is_regular_file(soundFont))
            throw EAudioError(kNoSoundFontMessage);
        // Installed once for every log level, so the synth's messages stay silent in all decoders.
        std::call_once(fluidLog, [] {
            for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
                fluid_set_log_function(level, &SilentFluidLog, nullptr);
        });
        settings_ = new_fluid_settings();
        // Sample timing makes the MIDI player advance with the frames the synth renders rather
        // than with wall-clock time, so Read and Seek count frames exactly. The synth is used
        // without its internal locking.
        fluid_settings_setnum(settings_, "synth.sample-rate", kRenderRate);
        fluid_settings_setstr(settings_, "player.timing-source", "sample");
        fluid_settings_setint(settings_, "synth.threadsafe-api", 0);
        synth_ = new_fluid_synth(settings_);
        // If the synth cannot be made or the sound font cannot be loaded, Free releases whatever
        // exists before the throw.
        if (!synth_ || fluid_synth_sfload(synth_, soundFont.c_str(), 1) == FLUID_FAILED) {
            Free();
            throw EAudioError("Cannot load the sound font " + soundFont);
        }
        format_.sampleRate = kRenderRate;
        format_.channels = 2;
        // The length comes from the file's own timing, so rendering stops there. Example: 120.5
        // seconds gives 5314050 frames.
        length_ = int64_t(seconds * kRenderRate);
        if (!Restart()) {
            Free();
            throw EAudioError("Cannot play the MIDI data");
        }
    }
    ~MidiDecoder() override { Free(); }

    AudioStreamFormat Format() const override { return format_; }
    int64_t LengthFrames() const override { return length_; }
    size_t Read(int16_t* out, size_t frames) override {
        frames = size_t(std::min<int64_t>(int64_t(frames), std::max<int64_t>(length_ - pos_, 0)));
        if (frames == 0) return 0;
        // Renders interleaved stereo: left samples go into out at offset 0 and right ones at
        // offset 1, each with a stride of 2.
        fluid_synth_write_s16(synth_, int(frames), out, 0, 2, out, 1, 2);
        pos_ += int64_t(frames);
        return frames;
    }
    void Seek(int64_t frame) override {
        frame = std::clamp<int64_t>(frame, 0, length_);
        // Moving back starts playback over from frame 0 and then renders forward, so a seek from
        // 10 s to 4 s renders and drops 176400 frames. If Restart fails, pos_ stays at 0 and
        // nothing is rendered.
        if (frame < pos_ && !Restart()) return;
        // Forward moves render and drop what lies between.
        constexpr size_t kChunkFrames = 4096;
        // One chunk of stereo samples on the stack: 4096 frames, 8192 samples.
        int16_t scratch[kChunkFrames * 2];
        while (pos_ < frame) {
            size_t n = size_t(std::min<int64_t>(int64_t(kChunkFrames), frame - pos_));
            fluid_synth_write_s16(synth_, int(n), scratch, 0, 2, scratch, 1, 2);
            pos_ += int64_t(n);
        }
    }
    int64_t Position() const override { return pos_; }

private:
    // Stops and deletes any current player and resets the synth so no notes or controller state
    // carry over. It then starts a fresh player from data_ at frame 0, returning false when the
    // player cannot be made, the data is refused or playback will not start.
    bool Restart() {
        if (player_) {
            fluid_player_stop(player_);
            delete_fluid_player(player_);
            player_ = nullptr;
        }
        fluid_synth_system_reset(synth_);
        pos_ = 0;
        player_ = new_fluid_player(synth_);
        return player_ && fluid_player_add_mem(player_, data_.data(), data_.size()) == FLUID_OK &&
               fluid_player_play(player_) == FLUID_OK;
    }
    // Releases in dependency order (player, synth, settings) and nulls each pointer, so a second
    // call does nothing.
    void Free() {
        if (player_) {
            fluid_player_stop(player_);
            delete_fluid_player(player_);
        }
        if (synth_) delete_fluid_synth(synth_);
        if (settings_) delete_fluid_settings(settings_);
        player_ = nullptr;
        synth_ = nullptr;
        settings_ = nullptr;
    }

    std::vector<uint8_t> data_;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_player_t* player_ = nullptr;
    AudioStreamFormat format_;
    int64_t length_ = 0;
    int64_t pos_ = 0;
};

}  // namespace

std::unique_ptr<IAudioDecoder> OpenSampleDecoder(std::vector<uint8_t> data) {
    return std::make_unique<SampleDecoder>(std::move(data));
}
std::unique_ptr<IAudioDecoder> OpenMpegDecoder(std::vector<uint8_t> data) {
    return std::make_unique<MpegDecoder>(std::move(data));
}
std::unique_ptr<IAudioDecoder> OpenModuleDecoder(std::vector<uint8_t> data) {
    // The module decoder takes the bytes by reference and keeps no copy of them as a member.
    return std::make_unique<ModuleDecoder>(data);
}
std::unique_ptr<IAudioDecoder> OpenMidiDecoder(std::vector<uint8_t> data, const std::string& soundFont) {
    return std::make_unique<MidiDecoder>(std::move(data), soundFont);
}

// The size is checked before anything is read, so a file above kMaxAudioFileBytes is refused
// without allocating. A read that gets fewer bytes than that size also throws.
std::vector<uint8_t> ReadAudioFile(const std::string& path) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) throw EAudioError("Cannot read the sound file " + path);
    if (size > kMaxAudioFileBytes) throw EAudioError("The sound file is too large: " + path);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> data(static_cast<size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(data.data()), std::streamsize(data.size())))
        throw EAudioError("Cannot read the sound file " + path);
    return data;
}

// Returns the first candidate, in list order, that exists as a regular file; with the error_code
// form a failed check counts as absent instead of throwing.
std::string FindSoundFont() {
    static const char* const kCandidates[] = {
        "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
        "/usr/share/sounds/sf2/TimGM6mb.sf2",   "/usr/share/sounds/sf3/default-GM.sf3",
        "/usr/share/sounds/sf3/FluidR3_GM.sf3", "/usr/share/sounds/sf3/MuseScore_General.sf3",
    };
    std::error_code ec;
    for (const char* path : kCandidates)
        if (std::filesystem::is_regular_file(path, ec)) return path;
    return {};
}

// ---------------------------------------------------------------- MIDI timing

namespace {
// Used until the first tempo event; 500000 microseconds per quarter note is 120 beats per minute.
constexpr uint32_t kDefaultTempo = 500000;  // microseconds per quarter note

// A bounds-checked cursor: any read or skip past end throws EAudioError, so a truncated file fails
// instead of reading beyond the buffer.
struct MidiReader {
    const uint8_t* p;
    const uint8_t* end;
    [[noreturn]] static void Bad() { throw EAudioError("The MIDI file is damaged"); }
    uint8_t Byte() {
        if (p >= end) Bad();
        return *p++;
    }
    // A big-endian integer of n bytes, for n up to 4.
    uint32_t Be(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | Byte();
        return v;
    }
    // A variable-length quantity with seven bits per byte and the high bit set on all but the
    // last. At most four bytes are read, so values fit in 28 bits, and a fifth continuation
    // throws. Example: 0x81 0x00 gives 128.
    uint32_t Vlq() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b = Byte();
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80)) return v;
        }
        Bad();
    }
    void Skip(uint64_t n) {
        if (n > uint64_t(end - p)) Bad();
        p += n;
    }
};

struct TempoChange {
    uint64_t tick;
    uint32_t tempo;
};
}  // namespace

// Walks the track chunks, taking the largest end tick of any track and every tempo event. It then
// converts ticks to seconds either by SMPTE frames or by the tempo map.
double MidiDurationSeconds(const uint8_t* data, size_t size) {
    MidiReader r{data, data + size};
    // 14 bytes cover the MThd tag, the header length and the six header bytes read next.
    if (size < 14 || std::memcmp(data, "MThd", 4) != 0) throw EAudioError("Not a MIDI file");
    r.Skip(4);
    uint32_t headerLength = r.Be(4);
    if (headerLength < 6) MidiReader::Bad();
    // The header may be longer than six bytes; parsing resumes after its full declared length.
    const uint8_t* headerEnd = r.p + headerLength;
    r.Be(2);  // format
    uint32_t tracks = r.Be(2);
    uint32_t division = r.Be(2);
    if (uint64_t(headerEnd - data) > size) MidiReader::Bad();
    r.p = headerEnd;
    if (division == 0) MidiReader::Bad();

    std::vector<TempoChange> tempos;
    uint64_t lastTick = 0;
    // Stops after the declared track count, or when fewer than eight bytes remain for a chunk
    // header, so trailing bytes are ignored.
    for (uint32_t t = 0; t < tracks && r.p + 8 <= r.end; ++t) {
        bool isTrack = std::memcmp(r.p, "MTrk", 4) == 0;
        r.Skip(4);
        uint32_t length = r.Be(4);
        if (length > uint64_t(r.end - r.p)) MidiReader::Bad();
        if (!isTrack) {
            r.Skip(length);
            --t;  // unknown chunks are not tracks
            continue;
        }
        // Each track gets its own reader bounded by the chunk length, so its events cannot run
        // into the next chunk.
        MidiReader tr{r.p, r.p + length};
        r.p += length;
        uint64_t tick = 0;
        uint8_t status = 0;
        while (tr.p < tr.end) {
            tick += tr.Vlq();
            uint8_t b = tr.Byte();
            if (b == 0xFF) {
                uint8_t type = tr.Byte();
                uint32_t len = tr.Vlq();
                // A set-tempo event with a three-byte value records microseconds per quarter note
                // at its tick. End of track (type 0x2F) stops this track even if bytes follow.
                if (type == 0x51 && len == 3) {
                    tempos.push_back({tick, tr.Be(3)});
                } else {
                    tr.Skip(len);
                }
                if (type == 0x2F) break;
                continue;
            }
            // System-exclusive events carry their own length and are skipped whole.
            if (b == 0xF0 || b == 0xF7) {
                tr.Skip(tr.Vlq());
                continue;
            }
            // A status byte is kept for later events that omit it.
            if (b & 0x80) {
                status = b;
            } else {
                if (!status) MidiReader::Bad();
                --tr.p;  // running status: b was the first data byte
            }
            const uint8_t kind = status & 0xF0;
            // Program change and channel pressure have one data byte; the other channel messages
            // have two.
            tr.Skip(kind == 0xC0 || kind == 0xD0 ? 1 : 2);
        }
        lastTick = std::max(lastTick, tick);
    }
    // A set high bit means SMPTE timing: the high byte is the negative frame rate, the low byte is
    // ticks per frame, and tempo events do not apply. Example: 0xE728 is 25 frames of 40 ticks,
    // 1000 ticks per second.
    if (division & 0x8000) {
        const int framesPerSecond = -int(int8_t(division >> 8));
        const int ticksPerFrame = int(division & 0xFF);
        if (framesPerSecond <= 0 || ticksPerFrame <= 0) MidiReader::Bad();
        return double(lastTick) / (framesPerSecond * ticksPerFrame);
    }
    // Tempo events from all tracks are merged by tick. The stable sort keeps file order for equal
    // ticks, so the later one in file order takes effect.
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    double seconds = 0;
    uint64_t at = 0;
    uint32_t tempo = kDefaultTempo;
    // Each segment from the previous change to this one is timed at the tempo in force over it,
    // and changes at or after the last tick add nothing. Example: with division 480 at the default
    // tempo, 960 ticks take one second.
    for (const TempoChange& c : tempos) {
        if (c.tick >= lastTick) break;
        seconds += double(c.tick - at) * tempo / 1e6 / division;
        at = c.tick;
        tempo = c.tempo;
    }
    seconds += double(lastTick - at) * tempo / 1e6 / division;
    return seconds;
}

}  // namespace vz
