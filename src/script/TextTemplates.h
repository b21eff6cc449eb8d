#pragma once
// The text operations scripts run on their parameters: templates that put
// variable values into texts, integer formulas, conditions, folder macros in
// file names and the look-up of a file relative to the usual folders.
#include <cstdint>
#include <functional>
#include <string>

#include "expr/ScriptVariables.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/Random.h"

namespace vz {

struct ScriptTextSources {
    IScriptVariables* variables = nullptr;  // none: no variable is ever found
    IFolders* folders = nullptr;            // none: the folder macros expand to nothing
    IDialogs* dialogs = nullptr;            // none: formula errors are not shown
    // The package directory given on the command line; when set it ends with
    // a folder separator.
    std::string packageDir;
    // The process-wide uniform random source for "random" and "randg".
    std::function<double()> uniform;
};

// The formula language's uniform source in [0, 1) over the process-wide
// generator (32 random bits per draw).
inline std::function<double()> UniformFrom(IRandom& random) {
    return [&random] { return static_cast<double>(random.Next()) * 0x1p-32; };
}

// Bounds that keep self-referring values from expanding without end: a value
// that holds its own placeholder (or its own name before an operator) would
// otherwise be put in again and again.
inline constexpr int kMaxTemplateReplacements = 1000;
inline constexpr size_t kMaxExpandedTextSize = size_t{64} << 20;

inline constexpr const char* kFormulaErrorMessage = "Error prosessing formula :";

class ScriptTexts {
public:
    explicit ScriptTexts(ScriptTextSources sources) : sources_(std::move(sources)) {}

    ScriptTextSources& Sources() { return sources_; }

    // Quotes removed in pairs, "<%NAME%>" placeholders replaced by values,
    // then bare variable names in front of operator characters.
    std::string ExpandTemplate(const std::string& text) const;
    // The template's integer value; 0 for an empty, fractional, boolean or
    // failing formula (a failure also shows the formula error message).
    int32_t EvaluateFormula(const std::string& text) const;
    // True exactly when the formula, with values put in (texts quoted),
    // evaluates to the boolean True; any error is false.
    bool EvaluateCondition(const std::string& text) const;
    // "{mydocument}", "{temp}" and "{currdir}" replaced, ignoring case.
    std::string ExpandPathMacros(const std::string& text) const;
    // The path of an existing file named by text, tried as written and
    // relative to the package, program, documents and temporary folders;
    // empty when none exists.
    std::string ResolveFile(const std::string& text) const;
    // "<%NAME%>" reads the variable (empty text / 0 when there is none);
    // any other text is its own value.
    std::string ValueRefText(const std::string& text) const;
    int32_t ValueRefNumber(const std::string& text) const;

private:
    void ExpandPlaceholders(std::string& s) const;
    void ExpandBareNames(std::string& s) const;
    std::string ProgramFolder() const;

    ScriptTextSources sources_;
};

}  // namespace vz
