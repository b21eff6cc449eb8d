#pragma once
// Script variables held in memory: user variables of an otherwise empty
// package (the formula workbench and tests use them).
#include <string>
#include <vector>

#include "expr/ScriptVariables.h"

namespace vz {

class MemoryScriptVariables : public IScriptVariables {
public:
    // Appends a variable; the name is upper-cased as a package stores it.
    // An integer variable takes its value by the integer-text rule.
    size_t Add(const std::string& name, int valueKind, const std::string& value);

    size_t Count() const override { return vars_.size(); }
    std::string Name(size_t index) const override { return vars_.at(index).name; }
    int ValueKind(size_t index) const override { return vars_.at(index).kind; }
    std::string AsText(size_t index) const override;
    int32_t AsInteger(size_t index) const override;
    void Assign(size_t index, const std::string& value) override;

private:
    struct Variable {
        std::string name;
        int kind = kIntegerValue;
        int32_t integer = 0;
        std::string text;
    };
    std::vector<Variable> vars_;
};

}  // namespace vz
