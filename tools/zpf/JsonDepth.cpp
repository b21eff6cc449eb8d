/*
 * Scans JSON text once, counting how deep arrays and objects nest outside strings, and reports the
 * first bracket past the bound. A backslash skips the next character, and closers at depth zero
 * are ignored.
 */
#include "JsonDepth.h"

namespace zpf {

size_t TooDeepAt(const std::string& text, size_t maxDepth) {
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;  // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::string::npos;
}

}  // namespace zpf
