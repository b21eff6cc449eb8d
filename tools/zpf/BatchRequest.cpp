/*
 * Turns one line of zpf eval --batch input into a Request. ParseBatchLine first refuses nesting
 * that is too deep by scanning the raw text, before any parse. It then takes the optional id, so
 * an answer to a bad line can still carry it, and hands the object to ReadRequest for the mode,
 * text and variables. Every text, variable name and string value passes through LatinBytes, which
 * maps code points up to U+00FF onto single bytes. Problems surface as exceptions carrying the
 * reason.
 */
#include "BatchRequest.h"

#include <stdexcept>

#include "JsonDepth.h"

namespace zpf {

// Names must match exactly, in lower case; anything else gives nullopt.
std::optional<Mode> ModeNamed(const std::string& name) {
    if (name == "expr") return Mode::Expr;
    if (name == "formula") return Mode::Formula;
    if (name == "condition") return Mode::Condition;
    if (name == "template") return Mode::Template;
    return std::nullopt;
}

std::string LatinBytes(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if ((c == 0xc2 || c == 0xc3) && i + 1 < utf8.size()) {
            auto d = static_cast<unsigned char>(utf8[++i]);
            out.push_back(static_cast<char>(((c & 0x03) << 6) | (d & 0x3f)));
        } else {
            throw std::runtime_error("texts hold only characters U+0000 to U+00FF (bytes)");
        }
    }
    return out;
}

namespace {

void ReadRequest(const nlohmann::json& line, Request& request) {
    if (!line.is_object()) throw std::runtime_error("a request is a JSON object");
    // A missing mode means expr.
    auto mode = ModeNamed(line.value("mode", std::string("expr")));
    if (!mode) throw std::runtime_error("mode is one of expr, formula, condition, template");
    request.mode = *mode;
    if (!line.contains("text") || !line["text"].is_string()) {
        throw std::runtime_error("text must be a string");
    }
    request.text = LatinBytes(line["text"].get<std::string>());
    if (!line.contains("vars")) return;
    if (!line["vars"].is_array()) throw std::runtime_error("vars must be an array");
    for (const auto& var : line["vars"]) {
        if (!var.is_object() || !var.contains("name") || !var["name"].is_string()) {
            throw std::runtime_error("each variable needs a name");
        }
        // kind defaults to 0 and a missing value to the empty string; an integer value is stored
        // as decimal text, so 42 becomes "42".
        int kind = var.value("kind", 0);
        std::string value;
        if (var.contains("value")) {
            const auto& v = var["value"];
            if (v.is_string()) {
                value = LatinBytes(v.get<std::string>());
            } else if (v.is_number_integer()) {
                value = std::to_string(v.get<int64_t>());
            } else {
                throw std::runtime_error("a variable's value is a string");
            }
        }
        // Variables are appended to whatever request.vars already holds.
        request.vars.Add(LatinBytes(var["name"].get<std::string>()), kind, value);
    }
}

}  // namespace

void ParseBatchLine(const std::string& line, nlohmann::json& id, Request& request) {
    // Reset first, so a line rejected before its id is read is answered with null.
    id = nullptr;
    // at counts from 0; the message reports it as a 1-based column.
    if (size_t at = TooDeepAt(line); at != std::string::npos)
        throw std::runtime_error("nested too deeply (more than " + std::to_string(kMaxJsonDepth) +
                                 " levels) at column " + std::to_string(at + 1));
    nlohmann::json parsed = nlohmann::json::parse(line);
    if (parsed.is_object() && parsed.contains("id")) {
        const nlohmann::json& given = parsed["id"];
        if (!given.is_string() && !given.is_number() && !given.is_null())
            throw std::runtime_error("id must be a string, a number or null");
        // Set before ReadRequest runs, so the id is still there for the answer if ReadRequest
        // throws.
        id = given;
    }
    ReadRequest(parsed, request);
}

}  // namespace zpf
