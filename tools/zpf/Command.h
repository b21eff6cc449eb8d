#pragma once
// Subcommands of the zpf workbench register themselves here, so each lives in
// its own file and the dispatcher never needs editing.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zpf {

struct Command {
    std::string name;
    std::string usage;    // one line, shown by --help
    std::function<int(const std::vector<std::string>& args)> run;
    std::string details = {};  // more lines for `zpf NAME --help`; may be empty
};

std::map<std::string, Command>& Commands();

struct Register {
    explicit Register(Command c);
};

// Exit codes shared by every subcommand.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

}  // namespace zpf
