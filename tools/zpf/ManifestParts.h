#pragma once
// The parts of the manifest compiler that live in separate files.
#include <functional>
#include <optional>
#include <string>

#include "ManifestEntry.h"

namespace zpf {

// An animation name as Play Animation and play lists take it: a name, or one
// of the random forms (whose play list must exist).
void CheckAnimationRef(const Entry& item, const char* key, const std::string& name,
                       const NameTables& names);

// What follows a parameter tag in an action's parameter block.
enum class Carry { Int32, Text, Byte, VariableId, Nothing };
Carry CarryOfTag(int64_t tag);

// The parser's message when a formula or condition cannot parse once its
// placeholders and bare variable names stand for numbers; none when it can
// (or when the text depends on values only a run knows).
std::optional<std::string> ExpressionProblem(
    const std::string& text, const std::function<bool(const std::string&)>& isVariable);

void NameAnimations(const Entry& top, NameTables& names);
void CompileAnimations(const Entry& top, const std::string& baseDir, CompiledPackage& out,
                       const NameTables& names);

}  // namespace zpf
