// The request reader of zpf eval --batch: what a line may hold, and that a
// bad line still reports an id an answer can carry.
#include <gtest/gtest.h>

#include <string>

#include "BatchRequest.h"
#include "JsonDepth.h"

namespace {

struct Outcome {
    nlohmann::json id;
    std::string error;  // empty: the request was read
};

Outcome Read(const std::string& line) {
    Outcome out;
    zpf::Request request;
    try {
        zpf::ParseBatchLine(line, out.id, request);
    } catch (const std::exception& e) {
        out.error = e.what();
    }
    return out;
}

TEST(BatchRequest, IdsAreStringsNumbersOrNullAndNestingIsBounded) {
    const std::string deepId = std::string(50000, '[') + std::string(50000, ']');
    struct Case {
        std::string line;
        nlohmann::json id;
        const char* error;  // part of the message; "" when the line is read
    };
    const Case cases[] = {
        {R"({"id": 7, "text": "1+2"})", 7, ""},
        {R"({"id": "a", "text": "1+2"})", "a", ""},
        {R"({"id": null, "text": "1+2"})", nullptr, ""},
        {R"({"text": "1+2"})", nullptr, ""},
        {R"({"id": [1], "text": "1+2"})", nullptr, "id must be a string, a number or null"},
        {R"({"id": {"a": 1}, "text": "1+2"})", nullptr, "id must be a string, a number or null"},
        // A bad request past a good id still answers under that id.
        {R"({"id": 3, "mode": "shout", "text": "1"})", 3, "mode is one of"},
        {"{\"id\": " + deepId + ", \"text\": \"1\"}", nullptr, "nested too deeply"},
        {"[\"[[[[\", " + std::string(zpf::kMaxJsonDepth, '{'), nullptr, "nested too deeply"},
        {"{\"id\": 1, \"text\": \"" + std::string(1000, '[') + "\"}", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 60));
        Outcome got = Read(c.line);
        EXPECT_EQ(got.id, c.id);
        if (*c.error)
            EXPECT_NE(got.error.find(c.error), std::string::npos) << got.error;
        else
            EXPECT_EQ(got.error, "");
    }
}

}  // namespace
