// zpf eval: try formulas, conditions and templates from the command line, or
// answer a stream of JSON requests (--batch) for tools and corpus checks.
#include <cstdint>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "BatchRequest.h"
#include "Command.h"
#include "Dump.h"
#include "expr/MemoryScriptVariables.h"
#include "expr/ParseExpr.h"
#include "platform/sim/SimDialogs.h"
#include "script/TextTemplates.h"

namespace zpf {

namespace {

// Which field is set depends on the mode: text for Expr and Template, value for Formula, truth for
// Condition. error is set only by the Expr path or by a bad batch request, and messages holds the
// dialog texts shown during evaluation.
struct Answer {
    std::optional<std::string> text;
    std::optional<int32_t> value;
    std::optional<bool> truth;
    std::vector<std::string> messages;
    std::optional<std::string> error;
};

// Expr mode runs the expression parser alone, with only the random source and no variables, and
// turns its exceptions into error. The other modes go through ScriptTexts with the request's
// variables and recorded dialogs, and their exceptions are not caught here.
Answer Evaluate(Request& request, const std::function<double()>& uniform) {
    Answer answer;
    if (request.mode == Mode::Expr) {
        try {
            vz::TExpressionParser parser(vz::EvalContext{uniform});
            answer.text = parser.TextOf(parser.StoreExpression(request.text));
        } catch (const std::exception& e) {
            answer.error = e.what();
        }
        return answer;
    }
    vz::sim::SimDialogs dialogs;
    vz::ScriptTextSources sources;
    sources.variables = &request.vars;
    sources.dialogs = &dialogs;
    sources.uniform = uniform;
    vz::ScriptTexts texts(sources);
    switch (request.mode) {
        case Mode::Formula:
            answer.value = texts.EvaluateFormula(request.text);
            break;
        case Mode::Condition:
            answer.truth = texts.EvaluateCondition(request.text);
            break;
        case Mode::Template:
            answer.text = texts.ExpandTemplate(request.text);
            break;
        // Expr was handled above, so this case only makes the switch cover every mode.
        case Mode::Expr:
            break;
    }
    // Messages are collected only after evaluation, in the order the dialogs were shown.
    for (const auto& shown : dialogs.History()) answer.messages.push_back(shown.text);
    return answer;
}

// --- batch ---

std::string AnswerLine(const nlohmann::json& id, Mode mode, const Answer& answer) {
    Json out;
    out["id"] = id;
    if (answer.error) {
        out["error"] = ByteText(*answer.error);
    } else if (mode == Mode::Formula) {
        out["value"] = *answer.value;
        Json messages = Json::array();
        for (const auto& m : answer.messages) messages.push_back(ByteText(m));
        out["messages"] = messages;
    } else if (mode == Mode::Condition) {
        out["value"] = *answer.truth;
    } else {
        out["text"] = ByteText(*answer.text);
    }
    return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

int RunBatch(const std::function<double()>& uniform) {
    // Unsyncing the C and C++ streams speeds up reading and writing many lines; it is called
    // before this function does any stream I/O.
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) {
        // Strips a trailing CR, so request files with CRLF line ends parse too.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        nlohmann::json id = nullptr;
        std::string result;
        try {
            Request parsed;
            // If parsing throws, id keeps whatever ParseBatchLine set before the failure, or null.
            // Every input line still gets exactly one answer.
            ParseBatchLine(line, id, parsed);
            result = AnswerLine(id, parsed.mode, Evaluate(parsed, uniform));
        } catch (const std::exception& e) {
            Answer bad;
            bad.error = std::string("bad request: ") + e.what();
            // Mode::Expr is passed only as a placeholder; error is set, so AnswerLine writes just
            // the id and the error.
            result = AnswerLine(id, Mode::Expr, bad);
        }
        // Answers go out whenever no further request is already waiting, so a
        // tool can talk to the batch line by line through a pipe while a file
        // of requests is answered without a write per line.
        std::cout << result << '\n';
        if (std::cin.rdbuf()->in_avail() <= 0) std::cout.flush();
    }
    return kExitOk;
}

// --- single formula ---

bool SplitAssignment(const std::string& arg, std::string& name, std::string& value) {
    size_t eq = arg.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    name = arg.substr(0, eq);
    value = arg.substr(eq + 1);
    return true;
}

// An empty reason means --help: the usage goes to stdout with kExitOk. Otherwise the reason and
// the usage go to stderr with kExitUsage.
int Usage(const std::string& why) {
    std::ostream& out = why.empty() ? std::cout : std::cerr;
    if (!why.empty()) out << "zpf eval: " << why << "\n";
    out << "usage: zpf eval [--] FORMULA\n"
           "       zpf eval (--formula|--condition|--template) TEXT"
           " [--var NAME=VALUE]... [--text-var NAME=VALUE]...\n"
           "       zpf eval --batch   (JSON lines on stdin, one answer per line)\n"
           "         request: {\"id\", \"mode\": \"expr|formula|condition|template\","
           " \"text\", \"vars\": [{\"name\", \"kind\": 0|1, \"value\"}]}\n"
           "       --seed N picks the numbers \"random\" draws (default 1)\n";
    return why.empty() ? kExitOk : kExitUsage;
}

int RunEval(const std::vector<std::string>& args) {
    std::optional<Mode> mode;
    std::optional<std::string> text;
    bool batch = false;
    uint64_t seed = 1;
    Request request;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto takeValue = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            return Usage("");
        } else if (a == "--") {
            // Everything after "--" is the formula, so it may start with "-".
            if (mode || i + 1 != args.size() - 1) return Usage("give one formula after --");
            mode = Mode::Expr;
            text = args[++i];
        } else if (a == "--batch") {
            batch = true;
        } else if (a == "--formula" || a == "--condition" || a == "--template") {
            if (mode) return Usage("give one formula");
            // The option name without its leading "--" picks the mode, for example "formula".
            mode = ModeNamed(a.substr(2));
            text = takeValue();
            if (!text) return Usage(a + " needs a text");
        } else if (a == "--var" || a == "--text-var") {
            auto assignment = takeValue();
            std::string name;
            std::string value;
            if (!assignment || !SplitAssignment(*assignment, name, value)) {
                return Usage(a + " needs NAME=VALUE");
            }
            try {
                // --var stores an integer variable and --text-var a text one; any error from Add
                // is reported as a usage error naming the variable.
                request.vars.Add(name, a == "--var" ? vz::kIntegerValue : vz::kTextValue, value);
            } catch (const std::exception& e) {
                return Usage(std::string("variable ") + name + ": " + e.what());
            }
        } else if (a == "--seed") {
            auto value = takeValue();
            if (!value) return Usage("--seed needs a number");
            try {
                seed = std::stoull(*value);
            } catch (const std::exception&) {
                return Usage("--seed needs a number");
            }
        } else if (!mode && !text && (a.empty() || a[0] != '-' || a.size() == 1 || (a[1] != '-'))) {
            mode = Mode::Expr;
            text = a;
        } else {
            return Usage("unknown argument '" + a + "'");
        }
    }
    // All "random" draws in this run come from a generator seeded with seed, which is 1 unless
    // --seed is given.
    vz::SplitMixRandom generator(seed);
    std::function<double()> uniform = vz::UniformFrom(generator);
    if (batch) {
        // Batch requests carry their own variables, so any --var or --text-var given with --batch
        // is not used.
        if (mode) return Usage("--batch takes no formula");
        return RunBatch(uniform);
    }
    if (!mode) return Usage("no formula given");
    request.mode = *mode;
    request.text = *text;
    Answer answer = Evaluate(request, uniform);
    if (answer.error) {
        // Evaluation errors go to stdout with kExitFailure.
        std::cout << "error: " << *answer.error << "\n";
        return kExitFailure;
    }
    // Dialog messages go to stderr, so stdout carries only the result.
    for (const auto& m : answer.messages) std::cerr << "message: " << m << "\n";
    if (answer.value) {
        std::cout << *answer.value << "\n";
    } else if (answer.truth) {
        std::cout << (*answer.truth ? "true" : "false") << "\n";
    } else {
        std::cout << *answer.text << "\n";
    }
    return kExitOk;
}

// This static object registers "eval" in the command table when the program starts.
const Register kEval{Command{
    "eval",
    "eval FORMULA | --formula/--condition/--template TEXT [--var N=V] [--text-var N=V] | --batch",
    RunEval}};

}  // namespace

}  // namespace zpf
