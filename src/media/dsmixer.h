#pragma once
// The mixer: plays decoded sound files by streaming them into the sound
// device. Each channel keeps a ring of 250 ms segments in its own device
// stream and tops it up on a 250 ms refill clock; it loops without a gap by
// rewinding the decoder inside the segment in which the file ends, or stops
// once the last decoded sample has been heard (a one-shot end clock). Volume
// fades are stepped on a 100 ms clock.
//
// Every clock tick runs on the GUI thread; the device plays on its own.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "media/AudioDecoder.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Timers.h"

namespace vz {

class EMixerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

extern const char* const kNoDeviceMessage;
extern const char* const kEmptyAudioMessage;
extern const char* const kPositionMessage;

constexpr int32_t kSegmentMs = 250;
constexpr int32_t kDefaultBufferLength = 3000;
constexpr int32_t kMinBufferLength = 1000;
constexpr int32_t kMaxBufferLength = 15000;
constexpr uint32_t kRefillIntervalMs = 250;
constexpr uint32_t kFadeIntervalMs = 100;
// A channel is stopped by the end clock once its end is this close.
constexpr int64_t kEndToleranceMs = 20;
constexpr size_t kPositionMapEntries = 100;

// Durations and positions of the reader are in 100-nanosecond units.
constexpr int64_t kUnitsPerMs = 10000;
constexpr int64_t kUnitsPerSecond = 10000000;
constexpr int64_t kWholeFileUnits = 1000000000000000;

// A decoder seen as a stream of PCM bytes with times.
class TAudioFileReader {
public:
    // Takes the decoder of the file named fileName.
    TAudioFileReader(const std::string& fileName, std::unique_ptr<IAudioDecoder> decoder);
    const std::string& FileName() const { return fileName_; }
    const AudioStreamFormat& Format() const { return format_; }
    int64_t Duration() const { return duration_; }
    int64_t SampleStart() const { return sampleStart_; }
    int64_t SampleEnd() const { return sampleEnd_; }
    // The playable window (start, length); by default the whole file.
    void SetWindow(int64_t start, int64_t length);

    // Decodes up to size bytes (whole frames); 0 at the end of the file or
    // of the window.
    size_t Read(uint8_t* block, size_t size);
    void Seek(int64_t time);

private:
    int64_t FramesToUnits(int64_t frames) const;
    int64_t UnitsToFrames(int64_t units) const;

    std::string fileName_;
    std::unique_ptr<IAudioDecoder> decoder_;
    AudioStreamFormat format_;
    int64_t duration_ = 0;
    int64_t sampleStart_ = 0;
    int64_t sampleEnd_ = 0;
    int64_t windowStart_ = 0;
    int64_t windowLength_ = kWholeFileUnits;
};

class TDSMixer;

// One playing file; made and freed by its mixer.
class TDSMixerChannel {
public:
    TDSMixerChannel(TDSMixer& mixer, const std::string& fileName,
                    std::unique_ptr<IAudioDecoder> decoder);
    ~TDSMixerChannel();
    TDSMixerChannel(const TDSMixerChannel&) = delete;
    TDSMixerChannel& operator=(const TDSMixerChannel&) = delete;

    void Play();
    void Stop();
    // Moves to a media time in ms; a playing channel goes on from there.
    void SeekTo(int64_t ms);
    bool Playing() const { return playing_; }
    bool Loop() const { return loop_; }
    void SetLoop(bool on);
    int32_t Volume() const { return volume_; }
    void SetVolume(int32_t hundredthsDb);
    // Moves the volume to target over ms milliseconds; OnEndFade follows.
    void Fade(int32_t target, int64_t ms);
    bool Fading() const { return fadeActive_; }

    const std::string& FileName() const { return reader_.FileName(); }
    const AudioStreamFormat& Format() const { return format_; }
    int64_t Length() const { return length_; }  // ms
    size_t SegmentSize() const { return segmentSize_; }
    size_t BufferSize() const { return bufferSize_; }
    int64_t EndTime() const { return endTime_; }
    bool HasEndTick() const { return hasEndTick_; }
    int64_t EndTick() const { return endTick_; }
    // The media time in ms heard at a ring position.
    int64_t PositionTime(size_t bufferPosition) const;
    // The media time in ms being heard now (0 when stopped).
    int64_t CurrentTime();
    // Whether the last stop came from the end of the sound rather than Stop.
    bool Ended() const { return ended_; }
    // Bytes this channel holds (ring, staging block, map, decoder aside).
    size_t MemoryBytes() const;

    // Tops the ring up (the refill clock's work).
    void Fill();
    void StepFade(int64_t now);

private:
    friend class TDSMixer;
    void Halt(bool ended, bool quiet = false);
    void WriteSegment(size_t index);
    void ComputeEndTick();
    void AddPosition(size_t position, int64_t time);

    TDSMixer& mixer_;
    TAudioFileReader reader_;
    AudioStreamFormat format_;
    size_t segmentSize_ = 0;
    size_t bufferSize_ = 0;
    int64_t length_ = 0;
    bool loop_ = false;
    bool playing_ = false;
    bool ended_ = false;
    uint64_t segmentsWritten_ = 0;
    int64_t endTime_ = 0;
    int64_t endTick_ = 0;
    bool hasEndTick_ = false;
    int32_t volume_ = kFullVolume;
    bool fadeActive_ = false;
    int64_t fadeStart_ = 0;
    int64_t fadeEnd_ = 0;
    int32_t fadeFrom_ = 0;
    int32_t fadeTo_ = 0;
    struct PositionPair {
        size_t position;
        int64_t time;
    };
    std::vector<PositionPair> positions_;
    size_t positionNext_ = 0;
    size_t positionCount_ = 0;
    std::vector<uint8_t> staging_;
    std::unique_ptr<IAudioStream> stream_;
};

class TDSMixer {
public:
    TDSMixer(IAudioOutput* audio, ITimers& timers, IClock& clock);
    ~TDSMixer();
    TDSMixer(const TDSMixer&) = delete;
    TDSMixer& operator=(const TDSMixer&) = delete;

    int32_t BufferLength() const { return bufferLength_; }
    // Rounded down to whole segments and clamped; a change frees every channel.
    void SetBufferLength(int32_t ms);
    int32_t SegmentCount() const { return segmentCount_; }
    // The device format the mixer asks for.
    int32_t BitsPerSample = 16;
    int32_t NumChannels = 2;
    int32_t Frequency = 44100;

    // A new stopped channel for the file (opened with the sample-file
    // decoder), or for what the given decoder yields; fileName then only
    // names it. Errors from decoding propagate; a file of no length is
    // "Audio file is empty.". The mixer owns the channel.
    TDSMixerChannel& NewChannel(const std::string& fileName);
    TDSMixerChannel& NewChannel(const std::string& fileName, std::unique_ptr<IAudioDecoder> decoder);
    // Stops and frees a channel of this mixer.
    void FreeChannel(TDSMixerChannel& channel);
    void FreeAllChannels();
    size_t ChannelCount() const { return channels_.size(); }
    TDSMixerChannel& Channel(size_t index) const { return *channels_.at(index); }
    bool Owns(const TDSMixerChannel* channel) const;

    // Raised with the channel that stopped or whose fade ended.
    std::function<void(TDSMixerChannel&)> OnStop;
    std::function<void(TDSMixerChannel&)> OnEndFade;
    // Each channel event: op is "create", "play", "stop", "end" or "free".
    std::function<void(size_t index, const std::string& file, const std::string& op)> OnChannel;
    // An error inside a clock tick (a tick has no caller to throw to).
    std::function<void(const std::string& message)> OnError;

    IClock& Clock() { return clock_; }

private:
    friend class TDSMixerChannel;
    void ChannelStarted();
    void EndKnown();
    void FadeStarted();
    void Report(TDSMixerChannel& c, const char* op);
    std::unique_ptr<IAudioStream> OpenStream(const AudioStreamFormat& format, size_t bytes);

    void RefillTick();
    void FadeTick();
    void EndTick();
    void ArmEndTimer();
    size_t IndexOf(const TDSMixerChannel& c) const;
    // The channels as they are now; ticks walk this while handlers may free some.
    std::vector<TDSMixerChannel*> Snapshot() const;
    void Guard(const std::function<void()>& work);

    IAudioOutput* audio_;
    IClock& clock_;
    int32_t bufferLength_ = kDefaultBufferLength;
    int32_t segmentCount_ = kDefaultBufferLength / kSegmentMs;
    std::vector<std::unique_ptr<TDSMixerChannel>> channels_;
    std::unique_ptr<IThreadedTimer> refill_;
    std::unique_ptr<IThreadedTimer> fade_;
    std::unique_ptr<IThreadedTimer> end_;
};

}  // namespace vz
