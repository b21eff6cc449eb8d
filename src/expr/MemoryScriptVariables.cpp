/*
 * Keeps script variables in a vector addressed by index. Add appends a variable and sets its value
 * through Assign, and the readers convert between the integer and text kinds on demand.
 */
#include "expr/MemoryScriptVariables.h"

#include "data/IntegerText.h"

namespace vz {

size_t MemoryScriptVariables::Add(const std::string& name, int valueKind,
                                  const std::string& value) {
    Variable v;
    v.name = name;
    // Only ASCII letters are upper-cased.
    for (char& c : v.name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    v.kind = valueKind;
    // The variable is appended before Assign so that Assign can reach it by index; a throwing
    // conversion pops it again, leaving the list as it was.
    vars_.push_back(std::move(v));
    try {
        Assign(vars_.size() - 1, value);
    } catch (...) {
        vars_.pop_back();
        throw;
    }
    return vars_.size() - 1;
}

std::string MemoryScriptVariables::AsText(size_t index) const {
    const Variable& v = vars_.at(index);
    if (v.kind == kIntegerValue) return std::to_string(v.integer);
    if (v.kind == kTextValue) return v.text;
    return {};
}

int32_t MemoryScriptVariables::AsInteger(size_t index) const {
    const Variable& v = vars_.at(index);
    if (v.kind == kIntegerValue) return v.integer;
    if (v.kind == kTextValue) return SafeStrToInt(v.text);
    return 0;
}

void MemoryScriptVariables::Assign(size_t index, const std::string& value) {
    Variable& v = vars_.at(index);
    if (v.kind == kIntegerValue) {
        v.integer = SafeStrToInt(value);
    } else if (v.kind == kTextValue) {
        v.text = value;
    }
}

}  // namespace vz
