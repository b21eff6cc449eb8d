/*
 * Compares variable names case-blind over ASCII letters only, and gives the interface a default
 * Find built solely on Count and Name.
 */
#include "expr/ScriptVariables.h"

namespace vz {

namespace {

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool SameVariableName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Upper(a[i]) != Upper(b[i])) return false;
    }
    return true;
}

std::optional<size_t> IScriptVariables::Find(std::string_view name) const {
    // Counting down from Count() makes the last match win; with no variables the body never runs.
    for (size_t i = Count(); i-- > 0;) {
        if (SameVariableName(Name(i), name)) return i;
    }
    return std::nullopt;
}

}  // namespace vz
