#pragma once
// Parameter texts of programs, written for Windows, become argument lists
// the way a Windows program splits its own command line; and the choice
// between opening a target through the desktop and starting it as a program.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Shell.h"

namespace vz {

// Splits text at blanks outside double quotes, by the rules of the Windows C
// runtime: 2n backslashes before a quote give n backslashes and the quote
// opens or closes a quoted part; 2n+1 give n backslashes and a literal quote;
// other backslashes stay as they are; inside a quoted part "" gives one
// literal quote. An empty quoted part is an empty argument.
std::vector<std::string> SplitCommandLine(const std::string& text);

// Opens target as the shell's "open" would: an existing program file (a
// regular file the user may execute; "\" counts as a separator) is started
// directly with params split into its arguments, never through a command
// interpreter; addresses and documents go to the desktop's opener with params.
void OpenThroughShell(IShell& shell, const std::string& target, const std::string& params);

// Open Address: only a text that passes the link test (an http:, https: or
// mailto: address) is opened; false, and nothing opened, otherwise.
bool OpenAddress(IShell& shell, const std::string& text);

// Open Address With Variable: address?NAME=value, as the scripts wrote it.
std::string AddressWithVariable(const std::string& address, const std::string& name,
                                const std::string& value);

// The parameter text that starts a companion character: the package in
// quotes, its companion index and the application title in quotes.
std::string CompanionParameters(const std::string& packageFile, uint8_t companionIndex,
                                const std::string& applicationTitle);

}  // namespace vz
