// zpf: the package workbench.
#include <cstdio>
#include <exception>
#include <iostream>

#include "Command.h"

namespace zpf {

std::map<std::string, Command>& Commands() {
    // The map is a function-local static, so Register objects built during static initialisation
    // in other files find it ready, whatever order those files initialise in.
    static std::map<std::string, Command> commands;
    return commands;
}

// If two commands register the same name, the later one replaces the earlier.
Register::Register(Command c) { Commands()[c.name] = std::move(c); }

}  // namespace zpf

namespace {

void PrintHelp(std::ostream& out) {
    out << "zpf - the Vezozadore package workbench\n\n"
           "usage: zpf COMMAND [ARGS...]\n"
           "       zpf --help | --version\n\ncommands:\n";
    // std::map keeps its keys sorted, so commands are listed in alphabetical order by name.
    for (const auto& [name, cmd] : zpf::Commands()) out << "  " << cmd.usage << "\n";
}

// `zpf NAME --help` anywhere among a subcommand's arguments answers for that
// subcommand alone, before it parses anything (so it never fails on the rest).
bool WantsHelp(const std::vector<std::string>& args) {
    for (const auto& a : args) {
        // A "--" ends the scan, so a "--help" after it reaches the command as an ordinary
        // argument.
        if (a == "--") return false;
        if (a == "--help" || a == "-h") return true;
    }
    return false;
}

void PrintCommandHelp(const zpf::Command& cmd, std::ostream& out) {
    out << "usage: zpf " << cmd.usage << "\n";
    // A trailing newline is added only when the details lack one.
    if (!cmd.details.empty()) out << "\n" << cmd.details << (cmd.details.back() == '\n' ? "" : "\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // With no arguments, the general help goes to stderr and the program returns the usage exit
    // code.
    if (args.empty()) {
        PrintHelp(std::cerr);
        return zpf::kExitUsage;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        // "zpf help NAME" prints only that command's help. An unknown NAME returns the usage exit
        // code.
        if (args.size() > 1) {
            auto named = zpf::Commands().find(args[1]);
            if (named != zpf::Commands().end()) {
                PrintCommandHelp(named->second, std::cout);
                return zpf::kExitOk;
            }
            std::cerr << "zpf: unknown command '" << args[1] << "' (try zpf --help)\n";
            return zpf::kExitUsage;
        }
        PrintHelp(std::cout);
        return zpf::kExitOk;
    }
    if (args[0] == "--version") {
        std::cout << "zpf " << VZ_VERSION << "\n";
        return zpf::kExitOk;
    }
    auto it = zpf::Commands().find(args[0]);
    if (it == zpf::Commands().end()) {
        std::cerr << "zpf: unknown command '" << args[0] << "' (try zpf --help)\n";
        return zpf::kExitUsage;
    }
    // The command name is removed, so the command's run function sees only its own arguments.
    args.erase(args.begin());
    if (WantsHelp(args)) {
        PrintCommandHelp(it->second, std::cout);
        return zpf::kExitOk;
    }
    try {
        return it->second.run(args);
    } catch (const std::exception& e) {
        std::cerr << "zpf " << it->first << ": " << e.what() << "\n";
        return zpf::kExitFailure;
    }
}
