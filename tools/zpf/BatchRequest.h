#pragma once
// The requests of zpf eval --batch: one JSON object per line with an id, a
// mode, a text and variables. Reading them is kept apart from answering them
// so the reader can be fuzzed on its own.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "expr/MemoryScriptVariables.h"

namespace zpf {

enum class Mode { Expr, Formula, Condition, Template };

std::optional<Mode> ModeNamed(const std::string& name);

// JSON strings are UTF-8; script texts are 8-bit. Code points up to U+00FF
// stand for the bytes 0x00-0xFF (the inverse of ByteText). Throws
// std::runtime_error for any other character.
std::string LatinBytes(const std::string& utf8);

struct Request {
    Mode mode = Mode::Expr;
    std::string text;
    vz::MemoryScriptVariables vars;
};

// Reads one request line. `id` is set (to a string, a number or null) as
// soon as it is known, so an answer to a bad request can still carry it.
// Throws std::exception with the reason when the line is not a request.
void ParseBatchLine(const std::string& line, nlohmann::json& id, Request& request);

}  // namespace zpf
