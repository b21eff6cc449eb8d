/*
 * Builds each trace line as a JSON object with "t" first, "ev" second and then the caller's
 * fields. Every string and key is re-encoded one code point per byte before dumping. Emit passes
 * each finished line to the stream, the kept lines and onLine.
 */
#include "platform/sim/TraceWriter.h"

#include "data/Latin1Text.h"

#include <ostream>

namespace vz::sim {

TraceWriter::TraceWriter(std::function<int64_t()> now) : now_(std::move(now)) {}

std::string TraceWriter::Text(const std::string& bytes) { return Latin1ToUtf8(bytes); }

namespace {

// Strings in fields arrive as 8-bit bytes; re-encode them (recursively) so the
// dump below never meets invalid UTF-8.
void Recode(TraceFields& j) {
    if (j.is_string()) {
        j = TraceWriter::Text(j.get<std::string>());
    } else if (j.is_structured()) {
        for (auto& item : j) Recode(item);
    }
}

}  // namespace

std::string TraceWriter::Line(int64_t t, const std::string& ev, const TraceFields& fields) {
    TraceFields line = TraceFields::object();
    line["t"] = t;
    line["ev"] = Text(ev);
    if (fields.is_object()) {
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            // Caller fields named "t" or "ev" are dropped, so the line's time and event name
            // cannot be replaced.
            if (it.key() == "t" || it.key() == "ev") continue;
            TraceFields value = it.value();
            Recode(value);
            // Keys are re-encoded like values, since they also arrive as 8-bit bytes.
            line[Text(it.key())] = std::move(value);
        }
    }
    return line.dump();
}

void TraceWriter::Emit(const std::string& ev, const TraceFields& fields) {
    // A muted event returns before the clock is read, so it has no effect at all.
    if (muted_.count(ev)) return;
    std::string line = Line(now_(), ev, fields);
    // Each line is flushed as written, so the stream holds every complete line emitted so far.
    if (out_) *out_ << line << '\n' << std::flush;
    if (keep_) lines_.push_back(line);
    if (onLine) onLine(line);
}

}  // namespace vz::sim
