// The request reader of zpf eval --batch on arbitrary lines: every line is a
// request or an ordinary exception, and the id it reports is always one an
// answer may carry (a string, a number or null).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "BatchRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    nlohmann::json id;
    zpf::Request request;
    try {
        zpf::ParseBatchLine(line, id, request);
    } catch (const std::exception&) {
    }
    if (!id.is_string() && !id.is_number() && !id.is_null()) std::abort();
    return 0;
}
