#pragma once
// What templates, formulas and conditions need of a package's variables: the
// list in package order, each variable's name, value kind and value as text
// and as integer, and assignment. The package model provides the real list;
// MemoryScriptVariables is a plain in-memory one.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vz {

inline constexpr int kIntegerValue = 0;
inline constexpr int kTextValue = 1;

class IScriptVariables {
public:
    virtual ~IScriptVariables() = default;

    virtual size_t Count() const = 0;
    // The variable's name, in upper case.
    virtual std::string Name(size_t index) const = 0;
    // 0 integer, 1 text; any other value: the variable has no value.
    virtual int ValueKind(size_t index) const = 0;
    // The value as text (an integer as its decimal text; empty without a value).
    virtual std::string AsText(size_t index) const = 0;
    // The value as an integer (a text by the integer-text rule; 0 without a value).
    virtual int32_t AsInteger(size_t index) const = 0;
    // Stores a value given as text (an integer variable converts it by the
    // integer-text rule, which may throw EConvertError).
    virtual void Assign(size_t index, const std::string& value) = 0;

    // Finds a variable by name, ignoring letter case; where several match,
    // the last in list order wins.
    virtual std::optional<size_t> Find(std::string_view name) const;
};

// Compares two names as the package does: both sides upper-cased.
bool SameVariableName(std::string_view a, std::string_view b);

}  // namespace vz
