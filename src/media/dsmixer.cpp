/*
 * Streams decoded audio into device rings. TAudioFileReader turns a decoder's frames into PCM
 * bytes stamped with 100-ns times. Each TDSMixerChannel writes those bytes segment by segment into
 * its stream while logging (ring position, ms) pairs, and TDSMixer owns the channels and runs the
 * three clocks. Play fills the whole ring, the refill clock then rewrites the segments the play
 * cursor has left, and the map turns the cursor back into a media time. When the reader runs dry,
 * the channel either rewinds inside the segment or pads silence and schedules the end clock, which
 * halts it once that time is heard.
 */
#include "media/dsmixer.h"

#include <algorithm>
#include <cstring>

namespace vz {

const char* const kNoDeviceMessage = "No DirectSound drivers installed in the system.";
const char* const kEmptyAudioMessage = "Audio file is empty.";
const char* const kPositionMessage = "Internal Error: unable to GetPosTime";

namespace {
// Short files wrap several times inside one segment, and each wrap adds two
// pairs to the position map; beyond this the map stops growing.
constexpr size_t kMaxPositionMapEntries = 65536;
}  // namespace

// ---------------------------------------------------------------- reader

TAudioFileReader::TAudioFileReader(const std::string& fileName, std::unique_ptr<IAudioDecoder> decoder)
    : fileName_(fileName), decoder_(std::move(decoder)) {
    // A reader cannot exist without a decoder. The format is taken once and must be mono or stereo
    // within the supported rate range, else construction throws.
    if (!decoder_) throw EAudioError("No decoder for " + fileName);
    format_ = decoder_->Format();
    if (format_.sampleRate < kMinAudioRate || format_.sampleRate > kMaxAudioRate ||
        format_.channels < 1 || format_.channels > 2)
        throw EAudioError("Unsupported sound format in " + fileName);
    // A negative frame count from the decoder counts as zero length, which the channel constructor
    // then refuses as empty.
    duration_ = FramesToUnits(std::max<int64_t>(decoder_->LengthFrames(), 0));
}

int64_t TAudioFileReader::FramesToUnits(int64_t frames) const {
    // The 128-bit product keeps frames times 10,000,000 from overflowing: at 44,100 Hz, 44,100
    // frames give exactly 10,000,000 units, one second.
    return int64_t(__int128(frames) * kUnitsPerSecond / format_.sampleRate);
}

int64_t TAudioFileReader::UnitsToFrames(int64_t units) const {
    // Truncates toward zero: 1 ms (10,000 units) at 44,100 Hz gives 44 frames.
    return int64_t(__int128(units) * format_.sampleRate / kUnitsPerSecond);
}

void TAudioFileReader::SetWindow(int64_t start, int64_t length) {
    // Negative arguments are raised to zero.
    windowStart_ = std::max<int64_t>(start, 0);
    windowLength_ = std::max<int64_t>(length, 0);
}

size_t TAudioFileReader::Read(uint8_t* block, size_t size) {
    const size_t frameBytes = format_.FrameBytes();
    const int64_t windowEnd =
        std::min(UnitsToFrames(std::min(windowStart_ + windowLength_, kWholeFileUnits)),
                 decoder_->LengthFrames());
    const int64_t pos = decoder_->Position();
    if (pos >= windowEnd) return 0;
    // Only whole frames are read, and never past the window end: with 4-byte frames, a 10-byte
    // block asks for 2 frames.
    size_t frames = size_t(std::min<int64_t>(int64_t(size / frameBytes), windowEnd - pos));
    size_t got = decoder_->Read(reinterpret_cast<int16_t*>(block), frames);
    // The block's times feed the channel's position map; SampleEnd is clipped to the window end.
    sampleStart_ = FramesToUnits(pos);
    sampleEnd_ = std::min(FramesToUnits(pos + int64_t(got)), windowStart_ + windowLength_);
    return got * frameBytes;
}

void TAudioFileReader::Seek(int64_t time) {
    // The target is clamped into the window and to the duration. The decoder only moves when the
    // frame differs, so a seek to the current frame leaves it alone.
    time = std::clamp(time, windowStart_, std::min(windowStart_ + windowLength_, duration_));
    const int64_t frame = UnitsToFrames(time);
    if (frame != decoder_->Position()) decoder_->Seek(frame);
    // Both times equal the target, so a map entry written before the next read carries the seek
    // time.
    sampleStart_ = sampleEnd_ = time;
}

// ---------------------------------------------------------------- channel

TDSMixerChannel::TDSMixerChannel(TDSMixer& mixer, const std::string& fileName,
                                 std::unique_ptr<IAudioDecoder> decoder)
    : mixer_(mixer), reader_(fileName, std::move(decoder)) {
    format_ = reader_.Format();
    const size_t frameBytes = format_.FrameBytes();
    // At 44,100 Hz a segment is 44,100 * 250 / 1000 = 11,025 frames, or 44,100 bytes with 4-byte
    // frames. With the default 12 segments the ring is 529,200 bytes.
    const size_t segmentFrames = size_t(format_.sampleRate) * kSegmentMs / 1000;
    segmentSize_ = segmentFrames * frameBytes;
    bufferSize_ = segmentSize_ * size_t(mixer_.SegmentCount());
    length_ = reader_.Duration() / kUnitsPerMs;
    // Files shorter than 1 ms round to a length of 0 and are refused.
    if (length_ == 0) throw EMixerError(kEmptyAudioMessage);
    const int64_t fileFrames = std::max<int64_t>(int64_t(length_) * format_.sampleRate / 1000, 1);
    // Each wrap inside a segment adds two map entries, so the map is sized for the most wraps a
    // segment can hold plus two. For a 100 ms file at 44,100 Hz (4,410 frames), 11,025 / 4,410 + 2
    // = 4 wraps, and 12 segments need 12 * (2 + 8) = 120 entries, which lies between the 100 floor
    // and the 65,536 ceiling.
    const size_t wrapsPerSegment = segmentFrames / size_t(fileFrames) + 2;
    positions_.resize(std::clamp(size_t(mixer_.SegmentCount()) * (2 + 2 * wrapsPerSegment),
                                 kPositionMapEntries, kMaxPositionMapEntries));
    staging_.resize(segmentSize_);
}

TDSMixerChannel::~TDSMixerChannel() {
    // A channel freed while playing still reports "stop" and raises OnStop through Halt.
    Halt(false);
}

size_t TDSMixerChannel::MemoryBytes() const {
    return sizeof(*this) + staging_.capacity() + positions_.capacity() * sizeof(PositionPair) +
           (stream_ ? stream_->RingBytes() : 0);
}

void TDSMixerChannel::AddPosition(size_t position, int64_t time) {
    // The map is a ring: once it is full, each new pair overwrites the oldest, and positionCount_
    // stops at the map size.
    positions_[positionNext_] = {position, time};
    positionNext_ = (positionNext_ + 1) % positions_.size();
    positionCount_ = std::min(positionCount_ + 1, positions_.size());
}

int64_t TDSMixerChannel::PositionTime(size_t bufferPosition) const {
    const size_t n = positions_.size();
    // Walks the pairs from newest to oldest and interpolates inside the first span holding the
    // position: between (0, 0 ms) and (44,100, 250 ms), position 22,050 maps to 125 ms.
    for (size_t k = 1; k < positionCount_; ++k) {
        const PositionPair& later = positions_[(positionNext_ + n - k) % n];
        const PositionPair& earlier = positions_[(positionNext_ + n - k - 1) % n];
        if (earlier.position <= bufferPosition && bufferPosition < later.position) {
            return earlier.time + int64_t(bufferPosition - earlier.position) *
                                      (later.time - earlier.time) /
                                      int64_t(later.position - earlier.position);
        }
    }
    // A position outside every remembered span throws, including any position when the map holds
    // fewer than two pairs.
    throw EMixerError(kPositionMessage);
}

int64_t TDSMixerChannel::CurrentTime() {
    if (!playing_ || !stream_) return 0;
    try {
        // A cursor the map no longer covers reads as 0 instead of throwing.
        return PositionTime(stream_->PlayCursor());
    } catch (const EMixerError&) {
        return 0;
    }
}

void TDSMixerChannel::Play() {
    if (playing_) return;
    // The stream is opened on the first Play and kept across stops; OpenStream throws when there
    // is no device.
    if (!stream_) stream_ = mixer_.OpenStream(format_, bufferSize_);
    // After a halt, the ring is refilled from the reader's current place (the start, or a SeekTo
    // target) before the stream starts.
    if (segmentsWritten_ == 0)
        for (int32_t i = 0; i < mixer_.SegmentCount(); ++i) WriteSegment(size_t(i));
    stream_->SetVolume(volume_);
    playing_ = true;
    ended_ = false;
    stream_->Start();
    mixer_.Report(*this, "play");
    // Playing enables the refill clock. An end found during the first fill, for a file shorter
    // than the ring, is scheduled only now, once playing_ lets ComputeEndTick read the cursor.
    mixer_.ChannelStarted();
    if (endTime_ != 0) ComputeEndTick();
}

void TDSMixerChannel::Stop() {
    Halt(false);
}

void TDSMixerChannel::SeekTo(int64_t ms) {
    const bool was = playing_;
    // The halt is quiet, so a seek raises no "stop" event or OnStop. The seek must come after it,
    // because Halt rewinds the reader to 0.
    Halt(false, true);
    reader_.Seek(std::clamp<int64_t>(ms, 0, length_) * kUnitsPerMs);
    if (was) Play();
}

void TDSMixerChannel::Halt(bool ended, bool quiet) {
    // Clearing the end state, the segment count and the map makes the next Play refill the ring
    // from scratch.
    if (stream_) stream_->Stop();
    const bool was = playing_;
    playing_ = false;
    ended_ = ended;
    fadeActive_ = false;
    endTime_ = 0;
    endTick_ = 0;
    hasEndTick_ = false;
    segmentsWritten_ = 0;
    positionCount_ = 0;
    positionNext_ = 0;
    reader_.Seek(0);
    // Only a channel that was playing reports, and SeekTo's quiet halt reports nothing.
    if (was && !quiet) {
        mixer_.Report(*this, ended ? "end" : "stop");
        if (mixer_.OnStop) mixer_.OnStop(*this);
    }
}

void TDSMixerChannel::SetLoop(bool on) {
    loop_ = on;
    // Turning looping off schedules the end of the sound already written. Turning it on leaves the
    // end tick in place, which the end clock ignores while looping.
    if (!on) ComputeEndTick();
}

void TDSMixerChannel::SetVolume(int32_t hundredthsDb) {
    volume_ = std::clamp(hundredthsDb, kSilentVolume, kFullVolume);
    // Before the stream exists, the volume is only stored; Play applies it.
    if (stream_) stream_->SetVolume(volume_);
}

void TDSMixerChannel::Fade(int32_t target, int64_t ms) {
    const int64_t now = mixer_.Clock().NowMs();
    fadeActive_ = true;
    fadeStart_ = now;
    // A negative duration becomes zero, so the first fade tick jumps straight to the target.
    fadeEnd_ = now + std::max<int64_t>(ms, 0);
    fadeFrom_ = volume_;
    fadeTo_ = std::clamp(target, kSilentVolume, kFullVolume);
    // A fade also runs on a stopped channel, since the fade clock steps every owned channel.
    mixer_.FadeStarted();
}

void TDSMixerChannel::StepFade(int64_t now) {
    if (!fadeActive_) return;
    if (now >= fadeEnd_) {
        SetVolume(fadeTo_);
        fadeActive_ = false;
        if (mixer_.OnEndFade) mixer_.OnEndFade(*this);
        return;
    }
    // The step is linear in time: a fade from -1000 to 0 over 1000 ms sets -500 at 500 ms.
    SetVolume(int32_t(fadeFrom_ + int64_t(fadeTo_ - fadeFrom_) * (now - fadeStart_) / (fadeEnd_ - fadeStart_)));
}

void TDSMixerChannel::Fill() {
    if (!playing_ || !stream_) return;
    const size_t count = size_t(mixer_.SegmentCount());
    // At most one lap per tick: the ring cannot take more.
    for (size_t i = 0; i < count; ++i) {
        const size_t next = size_t(segmentsWritten_ % count);
        const size_t cursor = stream_->PlayCursor();
        // A segment is rewritten only once the cursor has left it. The loop stops at the segment
        // being played, so at most one lap is written per tick.
        if (segmentsWritten_ > 0 && cursor >= next * segmentSize_ && cursor < (next + 1) * segmentSize_)
            break;
        WriteSegment(next);
    }
}

void TDSMixerChannel::WriteSegment(size_t index) {
    const size_t offset = index * segmentSize_;
    // Segment 0 opens each lap with the media time the reader stands at.
    if (index == 0) AddPosition(0, reader_.SampleEnd() / kUnitsPerMs);
    size_t filled = reader_.Read(staging_.data(), segmentSize_);
    // Each segment adds a pair at the end of what it filled, so the map brackets every byte of
    // decoded sound.
    AddPosition(offset + filled, reader_.SampleEnd() / kUnitsPerMs);
    if (filled < segmentSize_) {
        if (endTime_ == 0) {
            // Rounded up: the end clock must not cut the last fraction of a ms.
            endTime_ = std::max<int64_t>((reader_.SampleEnd() + kUnitsPerMs - 1) / kUnitsPerMs, 1);
            ComputeEndTick();
        }
        // A looping channel goes on with the file's start in the same
        // segment. A channel that ends gets silence: the end clock stops it
        // at its end, and a late tick must not let the start be heard.
        while (loop_ && filled < segmentSize_) {
            reader_.Seek(0);
            // After the rewind, a new pair starts at the file's start time, so the map jumps from
            // the end back to the start within the segment.
            AddPosition(offset + filled, reader_.SampleStart() / kUnitsPerMs);
            const size_t got = reader_.Read(staging_.data() + filled, segmentSize_ - filled);
            if (got == 0) {
                // Nothing after a rewind: the channel cannot loop and ends.
                loop_ = false;
                break;
            }
            filled += got;
            AddPosition(offset + filled, reader_.SampleEnd() / kUnitsPerMs);
        }
        if (filled < segmentSize_) {
            std::memset(staging_.data() + filled, 0, segmentSize_ - filled);
            // The silent tail maps to endTime_, so a cursor inside it reads as the end.
            AddPosition(offset + segmentSize_, endTime_);
            ComputeEndTick();
        }
    }
    if (stream_) stream_->Write(offset, staging_.data(), segmentSize_);
    // segmentsWritten_ counts across laps; modulo the segment count, it names the next slot Fill
    // writes.
    ++segmentsWritten_;
}

void TDSMixerChannel::ComputeEndTick() {
    // Nothing is scheduled while the end is unknown, while the channel loops, or before the stream
    // plays.
    if (endTime_ == 0 || loop_ || !playing_ || !stream_) return;
    int64_t heard = endTime_;
    try {
        heard = PositionTime(stream_->PlayCursor());
    } catch (const EMixerError&) {
        // The cursor lies beyond what the map remembers: treat it as the end.
    }
    const int64_t rate = std::max<int64_t>(stream_->PlaybackRate(), 1);
    // The remaining media ms are scaled by the file rate over the stream's playback rate: 500 ms
    // left at 44,100 Hz, played at 88,200 Hz, end 250 ms from now.
    endTick_ = mixer_.Clock().NowMs() + (endTime_ - heard) * format_.sampleRate / rate;
    hasEndTick_ = true;
    // Every update rearms the end clock for the earliest end among all channels.
    mixer_.EndKnown();
}

// ---------------------------------------------------------------- mixer

TDSMixer::TDSMixer(IAudioOutput* audio, ITimers& timers, IClock& clock) : audio_(audio), clock_(clock) {
    refill_ = timers.CreateThreadedTimer(ThreadedTimerKind::Mixer);
    refill_->SetInterval(kRefillIntervalMs);
    // Each tick runs through Guard, so an exception from a tick reaches OnError instead of the
    // timer.
    refill_->SetOnTimer([this] { Guard([this] { RefillTick(); }); });
    fade_ = timers.CreateThreadedTimer(ThreadedTimerKind::Mixer);
    fade_->SetInterval(kFadeIntervalMs);
    fade_->SetOnTimer([this] { Guard([this] { FadeTick(); }); });
    end_ = timers.CreateThreadedTimer(ThreadedTimerKind::Mixer);
    // The end clock gets no interval here; ArmEndTimer sets one each time it arms the clock.
    end_->SetOnTimer([this] { Guard([this] { EndTick(); }); });
}

TDSMixer::~TDSMixer() {
    // The clocks go first so no tick runs on half-freed channels. Clearing the handlers means
    // freeing raises no OnStop or OnEndFade, while OnChannel still sees each "stop" and "free".
    refill_.reset();
    fade_.reset();
    end_.reset();
    OnStop = nullptr;
    OnEndFade = nullptr;
    FreeAllChannels();
}

void TDSMixer::SetBufferLength(int32_t ms) {
    // 1,100 ms rounds down to 1,000; 500 stays 500 and is raised to the 1,000 minimum; 20,000 is
    // cut to 15,000.
    const int32_t length = std::clamp(ms / kSegmentMs * kSegmentMs, kMinBufferLength, kMaxBufferLength);
    if (length == bufferLength_) return;
    // Existing rings are sized by the old segment count, so every channel is freed before the
    // count changes.
    FreeAllChannels();
    bufferLength_ = length;
    segmentCount_ = length / kSegmentMs;
}

TDSMixerChannel& TDSMixer::NewChannel(const std::string& fileName) {
    // The whole file is read and handed to the sample-file decoder; their errors propagate and no
    // channel is added.
    return NewChannel(fileName, OpenSampleDecoder(ReadAudioFile(fileName)));
}

TDSMixerChannel& TDSMixer::NewChannel(const std::string& fileName, std::unique_ptr<IAudioDecoder> decoder) {
    // A constructor that throws (no decoder, unsupported format, empty file) leaves the list
    // unchanged.
    channels_.push_back(std::make_unique<TDSMixerChannel>(*this, fileName, std::move(decoder)));
    TDSMixerChannel& c = *channels_.back();
    Report(c, "create");
    return c;
}

void TDSMixer::FreeChannel(TDSMixerChannel& channel) {
    const size_t i = IndexOf(channel);
    // A channel that is not in the list is ignored.
    if (i == channels_.size()) return;
    // Halting before the removal lets OnStop and the "stop" event see the channel still listed at
    // its index.
    channel.Halt(false);
    Report(channel, "free");
    // The channel is moved out first, so it is destroyed only after the list no longer holds it.
    std::unique_ptr<TDSMixerChannel> gone = std::move(channels_[i]);
    channels_.erase(channels_.begin() + std::ptrdiff_t(i));
}

// Freeing from the back keeps the indices of the remaining channels from shifting during each
// report.
void TDSMixer::FreeAllChannels() {
    while (!channels_.empty()) FreeChannel(*channels_.back());
}

bool TDSMixer::Owns(const TDSMixerChannel* channel) const {
    return channel && IndexOf(*channel) < channels_.size();
}

size_t TDSMixer::IndexOf(const TDSMixerChannel& c) const {
    for (size_t i = 0; i < channels_.size(); ++i)
        if (channels_[i].get() == &c) return i;
    // The list size means not found.
    return channels_.size();
}

std::vector<TDSMixerChannel*> TDSMixer::Snapshot() const {
    std::vector<TDSMixerChannel*> all;
    for (const auto& c : channels_) all.push_back(c.get());
    return all;
}

void TDSMixer::Report(TDSMixerChannel& c, const char* op) {
    // The reported index is the channel's place in the list at that moment.
    if (OnChannel) OnChannel(IndexOf(c), c.FileName(), op);
}

std::unique_ptr<IAudioStream> TDSMixer::OpenStream(const AudioStreamFormat& format, size_t bytes) {
    if (!audio_ || audio_->DeviceCount() <= 0) throw EMixerError(kNoDeviceMessage);
    std::unique_ptr<IAudioStream> stream = audio_->OpenStream(format, bytes);
    // A refused stream throws the same no-device error as a missing device.
    if (!stream) throw EMixerError(kNoDeviceMessage);
    return stream;
}

void TDSMixer::ChannelStarted() {
    if (!refill_->Enabled()) refill_->SetEnabled(true);
}

void TDSMixer::FadeStarted() {
    if (!fade_->Enabled()) fade_->SetEnabled(true);
}

void TDSMixer::EndKnown() {
    ArmEndTimer();
}

void TDSMixer::Guard(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& e) {
        if (OnError) OnError(e.what());
    }
}

void TDSMixer::RefillTick() {
    bool any = false;
    for (TDSMixerChannel* c : Snapshot()) {
        // Owns skips pointers freed since the snapshot was taken.
        if (!Owns(c) || !c->Playing()) continue;
        c->Fill();
        any = true;
    }
    // With no channel playing, the refill clock turns itself off until the next Play.
    if (!any) refill_->SetEnabled(false);
}

void TDSMixer::FadeTick() {
    const int64_t now = clock_.NowMs();
    for (TDSMixerChannel* c : Snapshot())
        if (Owns(c)) c->StepFade(now);
    bool any = false;
    // Fading is read after all steps, because OnEndFade handlers run inside StepFade and may start
    // new fades.
    for (const auto& c : channels_) any = any || c->Fading();
    if (!any) fade_->SetEnabled(false);
}

void TDSMixer::EndTick() {
    const int64_t now = clock_.NowMs();
    for (TDSMixerChannel* c : Snapshot()) {
        if (!Owns(c)) continue;
        // An end within kEndToleranceMs halts the channel now instead of waiting for another
        // rearm.
        if (c->Playing() && !c->Loop() && c->HasEndTick() && c->EndTick() <= now + kEndToleranceMs)
            c->Halt(true);
    }
    // Rearms for the next end, or turns the clock off when no end is left.
    ArmEndTimer();
}

void TDSMixer::ArmEndTimer() {
    const int64_t now = clock_.NowMs();
    bool any = false;
    int64_t earliest = 0;
    for (const auto& c : channels_) {
        if (!c->Playing() || c->Loop() || !c->HasEndTick()) continue;
        if (!any || c->EndTick() < earliest) earliest = c->EndTick();
        any = true;
    }
    if (!any) {
        end_->SetEnabled(false);
        return;
    }
    // The tick comes at the end itself: earlier would cut the sound short.
    constexpr int64_t kMaxInterval = UINT16_MAX;
    // The interval is kept between 1 and 65,535 ms. An end further away is reached over several
    // ticks, each of which rearms.
    end_->SetInterval(uint32_t(std::clamp<int64_t>(earliest - now, 1, kMaxInterval)));
    end_->SetEnabled(true);
}

}  // namespace vz
