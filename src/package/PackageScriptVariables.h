#pragma once
// The package's variable list, system variables included, as templates,
// formulas and conditions see it.
#include "expr/ScriptVariables.h"

namespace vz {

class TZPF;

class PackageScriptVariables : public IScriptVariables {
public:
    explicit PackageScriptVariables(TZPF& zpf) : zpf_(zpf) {}

    size_t Count() const override;
    std::string Name(size_t index) const override;
    int ValueKind(size_t index) const override;
    std::string AsText(size_t index) const override;
    int32_t AsInteger(size_t index) const override;
    // Assigns through the variable, so system variables act as assigned.
    void Assign(size_t index, const std::string& value) override;

private:
    TZPF& zpf_;
};

}  // namespace vz
