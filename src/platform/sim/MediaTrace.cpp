/*
 * Sets the report callbacks of the mixer and the package music to write trace events.
 */
#include "platform/sim/MediaTrace.h"

namespace vz::sim {

void TraceMixer(TDSMixer& mixer, TraceWriter& trace) {
    mixer.OnChannel = [&trace](size_t n, const std::string& file, const std::string& op) {
        trace.Emit("channel", {{"n", n}, {"file", file}, {"op", op}});
    };
}

void TraceMusic(PackageMusic& music, TraceWriter& trace) {
    // The kind goes out as the device kind number.
    music.OnMusic = [&trace](bool background, uint16_t kind, const std::string& file, const std::string& op) {
        trace.Emit("music", {{"kind", kind}, {"file", file}, {"op", op}, {"bg", background}});
    };
    // The background flag is dropped, so these lines match the mixer's channel events.
    music.OnChannel = [&trace](bool, size_t n, const std::string& file, const std::string& op) {
        trace.Emit("channel", {{"n", n}, {"file", file}, {"op", op}});
    };
    music.OnError = [&trace](const std::string& file, const std::string& message) {
        trace.Emit("music_error", {{"file", file}, {"message", message}});
    };
}

}  // namespace vz::sim
