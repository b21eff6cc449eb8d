#pragma once
// The simulated desktop's trace: one JSON object per line, {"t": virtual ms,
// "ev": name, fields...}, keys in the order given, no spaces. The same run
// writes the same bytes: no addresses, no wall-clock values, no floating
// point. Texts are the core's 8-bit bytes, each byte written as the code
// point U+0000-U+00FF, so nothing is lost or altered.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vz::sim {

using TraceFields = nlohmann::ordered_json;

class TraceWriter {
public:
    // now: where "t" comes from (the simulated clock).
    explicit TraceWriter(std::function<int64_t()> now);
    // Lines also go to out (flushed per line); out must outlive the writer.
    void SetOutput(std::ostream* out) { out_ = out; }
    // Whether lines are kept in memory (for tests; off by default).
    void KeepLines(bool keep) { keep_ = keep; }
    const std::vector<std::string>& Lines() const { return lines_; }
    // Leaves events of this name out (for example "paint" in a short trace).
    void Mute(const std::string& ev) { muted_.insert(ev); }
    void Unmute(const std::string& ev) { muted_.erase(ev); }

    // fields: an object (or null); its keys follow "t" and "ev".
    void Emit(const std::string& ev, const TraceFields& fields = nullptr);
    // Called with every line written (without the newline).
    std::function<void(const std::string& line)> onLine;

    // The JSON string value for 8-bit text (byte b -> U+00bb).
    static std::string Text(const std::string& bytes);
    static std::string Line(int64_t t, const std::string& ev, const TraceFields& fields);

private:
    std::function<int64_t()> now_;
    std::ostream* out_ = nullptr;
    bool keep_ = false;
    std::vector<std::string> lines_;
    std::set<std::string> muted_;
};

}  // namespace vz::sim
