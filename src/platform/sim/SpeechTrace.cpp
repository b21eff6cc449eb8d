/*
 * Sets the balloon's and sounds' callbacks so each report becomes a trace event, replacing any
 * callbacks set before. The lambdas capture the trace by reference.
 */
#include "platform/sim/SpeechTrace.h"

namespace vz::sim {

void TraceBalloon(TKVHint& balloon, TraceWriter& trace) {
    balloon.OnShow = [&trace](const std::string& text, int32_t x, int32_t y) {
        trace.Emit("balloon", {{"text", text}, {"x", x}, {"y", y}});
    };
    balloon.OnHide = [&trace] { trace.Emit("balloon_hide"); };
}

void TraceSounds(PackageSounds& sounds, TraceWriter& trace) {
    sounds.OnSound = [&trace](const std::string& name, int32_t mode) {
        trace.Emit("sound", {{"name", name}, {"mode", mode}});
    };
    sounds.OnStop = [&trace] { trace.Emit("sound_stop"); };
}

}  // namespace vz::sim
