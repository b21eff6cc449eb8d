#pragma once
// Which texts the Open Address action hands to the shell.
#include <string>

namespace vz {

// True when the text, ignoring letter case, starts with "HTTP:", "HTTPS:" or "MAILTO:".
bool IsLinkText(const std::string& text);

}  // namespace vz
