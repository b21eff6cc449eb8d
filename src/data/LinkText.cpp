#include "data/LinkText.h"

namespace vz {

namespace {

bool StartsWithIgnoringCase(const std::string& text, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size()) return false;
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool IsLinkText(const std::string& text) {
    // Secure addresses are links too: today nearly every web address is one,
    // and refusing them would leave Open Address silently doing nothing.
    return StartsWithIgnoringCase(text, "HTTP:") || StartsWithIgnoringCase(text, "HTTPS:") ||
           StartsWithIgnoringCase(text, "MAILTO:");
}

}  // namespace vz
