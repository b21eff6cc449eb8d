// The manifest compiler: top-level entries, variables, sounds, scripts, menus
// and play lists. Animations and forms have their own files.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "JsonDepth.h"
#include "ManifestEntry.h"
#include "ManifestParts.h"
#include "expr/uZunaVariable.h"
#include "package/EventNumbers.h"
#include "package/RecordTags.h"
#include "package/SystemVariables.h"
#include "package/PlayList.h"
#include "package/ZunaEvent.h"
#include "package/ZunaForm.h"
#include "package/ZunaMenu.h"
#include "package/ZunaScript.h"
#include "package/ZunaSound.h"

namespace zpf {

// The exception's message is the first problem's text, or "invalid manifest" for an empty list;
// problems keeps every problem.
EManifestError::EManifestError(std::vector<ManifestProblem> list)
    : std::runtime_error(list.empty() ? "invalid manifest" : list.front().Text()),
      problems(std::move(list)) {}

namespace {

// The loader appends the system variables after the package's own, with ids
// from 65535 on; scripts may refer to them like any other variable.
bool IsSystemVariableName(const std::string& name) {
    // System variable types run from 1 to kSystemTypeCount.
    for (int32_t type = 1; type <= vz::kSystemTypeCount; ++type)
        if (name == vz::SystemVariableName(type)) return true;
    return false;
}

// Option names for the object form of "options". Each name sets one byte of the option block.
const std::map<std::string, vz::PackageOption> kOptionNames = {
    {"stay_on_top", vz::PackageOption::StayOnTop},
    {"draggable", vz::PackageOption::Draggable},
    {"tray_icon", vz::PackageOption::TrayIcon},
    {"offer_run_on_startup", vz::PackageOption::OfferRunOnStartup},
    {"hide_taskbar_button", vz::PackageOption::HideTaskbarButton},
    {"hide_hide_item", vz::PackageOption::HideHideItem},
    {"hide_mute_item", vz::PackageOption::HideMuteItem},
    {"hide_stay_on_top_item", vz::PackageOption::HideStayOnTopItem},
    {"hide_uninstall_item", vz::PackageOption::HideUninstallItem},
    {"no_redraw_on_close", vz::PackageOption::NoRedrawOnClose}};

template <typename Number>
constexpr int64_t N(Number n) {
    return static_cast<int64_t>(n);
}

using vz::Trigger;
// Words for a script's "trigger". A script without one gets None.
const std::map<std::string, int64_t> kTriggers = {{"none", N(Trigger::None)},
                                                  {"close", N(Trigger::Close)},
                                                  {"start", N(Trigger::Start)},
                                                  {"frame", N(Trigger::FrameDone)},
                                                  {"second", N(Trigger::EverySecond)},
                                                  {"key", N(Trigger::KeyDown)},
                                                  {"click", N(Trigger::LeftButtonDown)},
                                                  {"minimize", N(Trigger::Minimized)},
                                                  {"restore", N(Trigger::Restored)}};

// Holds the add-a-name check shared by variables, sounds, scripts and forms.
struct Names {
    // Registers a name in a table; reports empty and duplicate names (look-ups
    // by name take the last match, so a duplicate would hide an entry).
    static bool Add(const Entry& e, const std::string& name, std::map<std::string, int32_t>& table,
                    int32_t value, const char* what) {
        if (name.empty()) {
            e.Fail("name", std::string("a ") + what + " needs a name");
            return false;
        }
        if (!table.emplace(Upper(name), value).second) {
            e.Fail("name", std::string("duplicate ") + what + " name " + Quoted(name) +
                               " (names are compared ignoring case)");
            return false;
        }
        return true;
    }
};

// Builds the message path for an entry of a top-level list. It prefers "name", then "caption",
// giving for example menus[2] "Help".
std::string Label(const std::string& list, size_t i, const ManifestJson& j) {
    std::string where = list + "[" + std::to_string(i) + "]";
    if (j.is_object() && j.contains("name") && j["name"].is_string())
        where += " " + Quoted(j["name"].get<std::string>());
    else if (j.is_object() && j.contains("caption") && j["caption"].is_string())
        where += " " + Quoted(j["caption"].get<std::string>());
    return where;
}

// Compiles "options" into out.model->Options, either as a raw array of bytes or as an object of
// named flags.
void CompileOptions(const Entry& top, CompiledPackage& out) {
    if (!top.Has("options")) return;
    const auto& j = top.Json().at("options");
    if (j.is_array()) {
        // Array form: each valid value is appended as it is, in order. Bad values are reported and
        // left out, so the later bytes move forward.
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number_integer() || j[i].get<int64_t>() < 0 || j[i].get<int64_t>() > 255)
                top.Report().Add("options[" + std::to_string(i) + "]",
                                 "expected a byte from 0 to 255");
            else
                out.model->Options.push_back(uint8_t(j[i].get<int64_t>()));
        }
        return;
    }
    Entry opts(j, "options", top.Report());
    if (!opts.IsObject()) return;
    // Object form: starts from a zeroed block of kOptionBlockSize bytes, so any option not named
    // stays 0.
    out.model->Options.assign(vz::kOptionBlockSize, 0);
    for (const auto& [key, value] : j.items()) {
        auto it = kOptionNames.find(key);
        if (it == kOptionNames.end()) {
            std::string known;
            for (const auto& [name, index] : kOptionNames)
                known += (known.empty() ? "" : ", ") + name;
            opts.Fail(key, "unknown option (expected one of: " + known + ")");
            continue;
        }
        // Writes 1 for true and 0 otherwise at the option's own index in the block.
        out.model->Options[vz::OptionIndex(it->second)] = opts.Bool(key.c_str(), false) ? 1 : 0;
    }
}

// Registers the system variable names first, then compiles the package's own variables. Each one
// is appended to Variables, which owns it, and to UserVariables, and its id is recorded in
// names.variables.
void CompileVariables(const Entry& top, CompiledPackage& out, NameTables& names) {
    for (int32_t type = 1; type <= vz::kSystemTypeCount; ++type)
        names.variables[vz::SystemVariableName(type)] = vz::kFirstSystemVariableId + type - 1;
    const ManifestJson* list = top.Array("variables");
    if (!list) return;
    // Holds only the package's own names, so the duplicate check does not collide with the system
    // names already in names.variables.
    std::map<std::string, int32_t> own;
    for (size_t i = 0; i < list->size(); ++i) {
        Entry e((*list)[i], Label("variables", i, (*list)[i]), top.Report());
        if (!e.IsObject()) continue;
        e.AllowOnly({"name", "type", "value", "note"});
        auto v = std::make_unique<vz::TZunaVariable>();
        // The id is the count so far plus one. An entry skipped below is never pushed, so the next
        // variable takes that id.
        v->Id = int32_t(out.model->Variables.size()) + 1;
        // Names are stored upper-cased, so look-ups ignore case.
        v->Name = Upper(e.MaybeText("name", true).value_or(""));
        v->Note = e.Text("note", "");
        if (v->Name.find("<%") != std::string::npos || v->Name.find("%>") != std::string::npos)
            e.Fail("name", "a variable name cannot hold <% or %>");
        // Reported and skipped, because names.variables already maps the system name and this
        // entry would override it.
        if (IsSystemVariableName(v->Name)) {
            e.Fail("name", Quoted(v->Name) + " is a built-in variable, which would hide this one");
            continue;
        }
        if (!Names::Add(e, v->Name, own, v->Id, "variable")) continue;
        names.variables[v->Name] = v->Id;
        v->ValueKind = uint8_t(e.Choice("type", {{"integer", 0}, {"text", 1}}, 0, 1).value_or(0));
        // A missing type is reported, and the entry is still compiled as an integer.
        if (!e.Has("type")) e.Fail("type", "missing (expected \"integer\" or \"text\")");
        if (v->ValueKind == vz::kValueInteger)
            v->Value = int32_t(e.Int("value", 0, INT32_MIN, INT32_MAX));
        else
            v->Value = e.Text("value", "");
        // UserVariables keeps a raw pointer. Moving the unique_ptr into Variables leaves the
        // object where it is, so the pointer stays valid while Variables owns it.
        out.model->UserVariables.push_back(v.get());
        out.model->Variables.push_back(std::move(v));
    }
}

// Guesses a sound kind from the file extension, ignoring case: "Ding.WAV" gives kSoundWave, and an
// unknown extension gives 0.
uint16_t SoundKindOf(const std::string& file) {
    std::string ext = Upper(std::filesystem::path(file).extension().string());
    if (ext == ".WAV") return vz::kSoundWave;
    if (ext == ".MID" || ext == ".MIDI" || ext == ".RMI") return vz::kSoundMidi;
    if (ext == ".MP3") return vz::kSoundMp3;
    if (ext == ".MOD") return vz::kSoundMod;
    if (ext == ".ITZ" || ext == ".IT") return vz::kSoundIt;
    if (ext == ".S3M") return vz::kSoundS3m;
    if (ext == ".XM") return vz::kSoundXm;
    if (ext == ".MPP") return vz::kSoundMpp;
    return 0;
}

// Compiles each "sounds" entry by reading its file into the package. names.sounds maps each name
// to its index in out.model->Sounds, which the frames' sound references use.
void CompileSounds(const Entry& top, const std::string& baseDir, CompiledPackage& out,
                   NameTables& names) {
    const ManifestJson* list = top.Array("sounds");
    if (!list) return;
    for (size_t i = 0; i < list->size(); ++i) {
        Entry e((*list)[i], Label("sounds", i, (*list)[i]), top.Report());
        if (!e.IsObject()) continue;
        e.AllowOnly({"name", "file", "kind"});
        auto file = e.MaybeText("file", true);
        if (!file) continue;
        vz::TZunaSound sound;
        // The loader keeps only the file-name part of a sound's name.
        sound.Name = e.Text("name", std::filesystem::path(*file).filename().string());
        if (sound.Name.find_first_of("\\/") != std::string::npos)
            e.Fail("name", "a sound name is a file name without folders");
        // An explicit "kind" overrides the extension. Without one, an unknown extension is
        // reported and kind stays 0.
        uint16_t kind = SoundKindOf(*file);
        if (e.Has("kind"))
            kind = uint16_t(e.Int("kind", vz::kSoundWave, vz::kFirstSoundKind, vz::kLastSoundKind));
        else if (kind == 0)
            e.Fail("file", "cannot tell the sound kind from " + Quoted(*file) +
                               " (use .wav, .mid, .mp3, .mod, .it, .s3m, .xm or give \"kind\")");
        sound.Kind = kind;
        auto content = ReadManifestFile(e, "file", baseDir, *file);
        if (!content) continue;
        sound.Content = std::move(*content);
        const vz::Bytes& bytes = sound.Content;
        // A WAVE sound must start with "RIFF" and carry "WAVE" at bytes 8 to 11. Shorter or other
        // data is reported, and the sound is dropped.
        if (kind == vz::kSoundWave &&
            (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
             std::string(bytes.begin() + 8, bytes.begin() + 12) != "WAVE")) {
            e.Fail("file", Quoted(*file) + " is not a WAVE file (kind 101 plays WAVE data)");
            continue;
        }
        // The index is taken before the push, so it equals the sound's position in Sounds. A
        // rejected name drops the sound.
        if (!Names::Add(e, sound.Name, names.sounds, int32_t(out.model->Sounds.size()), "sound"))
            continue;
        out.model->Sounds.push_back(std::move(sound));
    }
}

// First pass over scripts: names and ids, so actions can call any script.
void NameScripts(const Entry& top, CompiledPackage& out, NameTables& names) {
    const ManifestJson* list = top.Array("scripts");
    if (!list) return;
    for (size_t i = 0; i < list->size(); ++i) {
        Entry e((*list)[i], Label("scripts", i, (*list)[i]), top.Report());
        // Every entry gets a script, even one that isn't an object, so Scripts[i] stays at list
        // index i for CompileScripts. Ids are i + 1.
        auto s = std::make_unique<vz::TZunaScript>();
        s->Id = int32_t(i) + 1;
        if (e.IsObject()) {
            s->Name = e.MaybeText("name", true).value_or("");
            Names::Add(e, s->Name, names.scripts, s->Id, "script");
        }
        out.model->Scripts.push_back(std::move(s));
    }
}

// Second pass over scripts: fills the script objects that NameScripts created, in the same order.
// It must run after NameScripts and after every other name pass that its actions may refer to.
void CompileScripts(const Entry& top, CompiledPackage& out, const NameTables& names) {
    const ManifestJson* list = top.Array("scripts");
    if (!list) return;
    for (size_t i = 0; i < list->size(); ++i) {
        Entry e((*list)[i], Label("scripts", i, (*list)[i]), top.Report());
        if (!e.Json().is_object()) continue;
        e.AllowOnly({"name", "description", "trigger", "actions", "stored"});
        // Indexed by list position, which NameScripts keeps aligned.
        vz::TZunaScript& s = *out.model->Scripts[i];
        s.Description = e.Text("description", "");
        s.Trigger = int32_t(e.Choice("trigger", kTriggers, N(Trigger::None), N(Trigger::Restored))
                                .value_or(N(Trigger::None)));
        // A missing "actions" is reported, and CompileActions still runs on the entry.
        if (!e.Has("actions")) e.Fail("actions", "missing (expected a list of actions)");
        s.Actions = CompileActions(e, "actions", names);
        if (const ManifestJson* stored = e.Array("stored")) {
            // "stored" must be exactly two integers, such as [0, 5]. Anything else is reported and
            // leaves Stored as it was.
            if (stored->size() != 2 || !(*stored)[0].is_number_integer() ||
                !(*stored)[1].is_number_integer())
                e.Fail("stored", "expected two integers");
            else
                s.Stored[0] = (*stored)[0].get<int32_t>(), s.Stored[1] = (*stored)[1].get<int32_t>();
        }
    }
}

// Compiles "menus" in three steps: it builds each entry and the caption table, checks the parents,
// then reorders siblings for the player.
void CompileMenus(const Entry& top, CompiledPackage& out, const NameTables& names) {
    const ManifestJson* list = top.Array("menus");
    if (!list) return;
    // Maps each upper-cased caption to its list index; parents are looked up by this key.
    std::map<std::string, int32_t> captions;
    std::vector<Entry> entries;
    std::vector<vz::TZunaMenu>& menus = out.model->Menus;
    for (size_t i = 0; i < list->size(); ++i) {
        Entry e((*list)[i], Label("menus", i, (*list)[i]), top.Report());
        vz::TZunaMenu m;
        // A non-object entry still gets a default menu and an Entry, so menus and entries stay
        // aligned by index.
        if (e.IsObject()) {
            e.AllowOnly({"caption", "parent", "script", "visible", "enabled", "transparent_color"});
            m.Caption = e.MaybeText("caption", true).value_or("");
            if (m.Caption.empty())
                e.Fail("caption", "a menu entry needs a caption");
            else if (!captions.emplace(Upper(m.Caption), int32_t(i)).second)
                e.Fail("caption", "duplicate caption " + Quoted(m.Caption) +
                                      " (entries are found by caption, ignoring case)");
            m.ParentCaption = e.Text("parent", "");
            m.ScriptId = ScriptRef(e, "script", names);
            // Entries are visible and enabled unless the manifest says false.
            m.Flags = (e.Bool("visible", true) ? vz::kMenuVisible : 0) |
                      (e.Bool("enabled", true) ? vz::kMenuEnabled : 0);
            if (auto c = e.Color("transparent_color")) {
                // Stored as a Windows colour, 0x00BBGGRR.
                m.TransparentColor = int32_t((*c & 0xff) << 16 | (*c & 0xff00) | (*c >> 16));
                m.Flags |= vz::kMenuImageTransparent;
            }
        }
        menus.push_back(std::move(m));
        entries.push_back(e);
    }
    // A submenu names its parent entry; parents must exist and must not loop.
    for (size_t i = 0; i < menus.size(); ++i) {
        std::string parent = menus[i].ParentCaption;
        if (parent.empty()) continue;
        auto it = captions.find(Upper(parent));
        if (it == captions.end()) {
            entries[i].Fail("parent", "unknown menu entry " + Quoted(parent));
            continue;
        }
        // Walks up the parent chain for at most menus.size() + 1 steps, and a chain that ends
        // stops sooner. With A under B and B under A in a two-entry list, the walk reaches 3 steps
        // and the loop is reported.
        size_t steps = 0;
        for (std::string p = parent; !p.empty() && steps <= menus.size(); ++steps) {
            auto at = captions.find(Upper(p));
            // A chain that reaches an unknown caption stops here; that entry's own check reports
            // it.
            if (at == captions.end()) break;
            p = menus[size_t(at->second)].ParentCaption;
        }
        if (steps > menus.size())
            entries[i].Fail("parent", "the menu entries' parents form a loop");
    }
    // The player fills a submenu walking the entries from the last to the
    // first, so siblings are stored in reverse: authors see list order.
    std::map<std::string, std::vector<size_t>> siblings;
    // Gathers sibling positions per upper-cased parent caption, in list order.
    for (size_t i = 0; i < menus.size(); ++i)
        if (!menus[i].ParentCaption.empty()) siblings[Upper(menus[i].ParentCaption)].push_back(i);
    // Swaps siblings from both ends. Children at positions 1, 3 and 4 become 4, 3, 1: the entries
    // at 1 and 4 trade places and 3 stays. Top-level entries keep their places.
    for (const auto& [parent, at] : siblings)
        for (size_t a = 0, b = at.size() - 1; a < b; ++a, --b) std::swap(menus[at[a]], menus[at[b]]);
}

// Registers play-list names, upper-cased, so later passes can resolve them. When a name is shared,
// the table keeps the last index.
void NamePlayLists(const Entry& top, NameTables& names) {
    const ManifestJson* list = top.Array("playlists");
    if (!list) return;
    for (size_t i = 0; i < list->size(); ++i) {
        Entry e((*list)[i], Label("playlists", i, (*list)[i]), top.Report());
        if (!e.Json().is_object()) continue;
        // Several play lists may share a name: all of them are used then.
        if (auto name = e.MaybeText("name", false)) names.playlists[Upper(*name)] = int32_t(i);
    }
}

// Compiles each play list. Its items are kept as names, each passed to CheckAnimationRef with the
// name tables.
void CompilePlayLists(const Entry& top, CompiledPackage& out, const NameTables& names) {
    const ManifestJson* list = top.Array("playlists");
    if (!list) return;
    for (size_t i = 0; i < list->size(); ++i) {
        Entry e((*list)[i], Label("playlists", i, (*list)[i]), top.Report());
        if (!e.IsObject()) continue;
        e.AllowOnly({"name", "mode", "items", "text2", "value"});
        vz::TPlayList p;
        p.Name = e.MaybeText("name", true).value_or("");
        // An empty name is reported, and the play list is still compiled.
        if (p.Name.empty()) e.Fail("name", "a play list needs a name");
        p.Text2 = e.Text("text2", "");
        p.Mode = uint8_t(e.Choice("mode", {{"ordered", 0}, {"random", 1}}, 0, 255).value_or(0));
        // Stored as two bytes: a negative value keeps its bits.
        p.Value = uint16_t(int16_t(e.Int("value", 0, INT16_MIN, INT16_MAX)));
        if (const ManifestJson* items = e.Array("items", true)) {
            for (size_t k = 0; k < items->size(); ++k) {
                Entry item((*items)[k], e.PathOf("items") + "[" + std::to_string(k) + "]",
                           top.Report());
                // Items that aren't strings are reported and skipped; items that ToPackageText
                // cannot convert are skipped too.
                if (!(*items)[k].is_string()) {
                    item.Fail("", "expected an animation name");
                    continue;
                }
                auto name =
                    ToPackageText((*items)[k].get<std::string>(), item.Where(), top.Report());
                if (!name) continue;
                CheckAnimationRef(item, "", *name, names);
                p.Items.push_back(*name);
            }
        }
        out.model->PlayLists.push_back(std::move(p));
    }
}

// Creates a form for every entry, even one that isn't an object, so Forms[i] lines up with list
// index i. Ids are i + 1.
void NameForms(const Entry& top, CompiledPackage& out, NameTables& names) {
    const ManifestJson* list = top.Array("forms");
    if (!list) return;
    for (size_t i = 0; i < list->size(); ++i) {
        Entry e((*list)[i], Label("forms", i, (*list)[i]), top.Report());
        auto f = std::make_unique<vz::TZunaForm>();
        f->Id = int32_t(i) + 1;
        if (e.IsObject()) {
            f->Name = e.MaybeText("name", true).value_or("");
            // The upper-case warning only follows a successful Add, so empty and duplicate names
            // get only their failure.
            if (Names::Add(e, f->Name, names.forms, f->Id, "form") && f->Name != Upper(f->Name))
                out.warnings.push_back(e.PathOf("name") + ": the player finds forms by name " +
                                       "only when the name is upper case");
        }
        out.model->Forms.push_back(std::move(f));
    }
}

// Fills the definition of each form that NameForms created, matched by list index.
void CompileForms(const Entry& top, const std::string& baseDir, CompiledPackage& out,
                  const NameTables& names) {
    const ManifestJson* list = top.Array("forms");
    if (!list) return;
    for (size_t i = 0; i < list->size(); ++i) {
        Entry e((*list)[i], Label("forms", i, (*list)[i]), top.Report());
        if (!e.Json().is_object()) continue;
        out.model->Forms[i]->Definition = CompileFormDefinition(e, names, baseDir);
    }
}

std::string LineAndColumn(const std::string& text, size_t byte) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n')
            ++line, column = 1;
        else
            ++column;
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

// Parses and compiles manifest text, passing baseDir down to the file readers. Every problem found
// is gathered and thrown together as one EManifestError; warnings come back in out.warnings.
CompiledPackage CompileManifestText(const std::string& text, const std::string& baseDir) {
    // Nesting depth is checked before parsing, so overly nested input is rejected with a position
    // before the parser ever sees it.
    if (size_t at = TooDeepAt(text); at != std::string::npos)
        throw EManifestError({{LineAndColumn(text, at), "nested too deeply (more than " +
                                                            std::to_string(kMaxJsonDepth) +
                                                            " levels of arrays and objects)"}});
    ManifestJson json;
    try {
        json = ManifestJson::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // Parse errors tell their byte; others (a number out of range) do not.
        std::string reason = e.what();
        // nlohmann's text starts with "[json.exception.parse_error.101] parse error at ...".
        auto colon = reason.find(": ");
        // Others: "[json.exception.out_of_range.406] number overflow ...".
        if (colon == std::string::npos && reason.rfind("[json.", 0) == 0 &&
            reason.find("] ") != std::string::npos)
            colon = reason.find("] ");
        const auto* parseError = dynamic_cast<const nlohmann::json::parse_error*>(&e);
        // A parse_error's byte counts from 1. A value of 0 has no position and maps to the start.
        size_t byte = parseError && parseError->byte ? parseError->byte - 1 : 0;
        if (!parseError) {
            // "number overflow parsing '1e400'": the first place the number stands.
            size_t open = reason.find('\''), close = reason.rfind('\'');
            // Needs a non-empty quoted token. The first place it appears in the text gives the
            // position; otherwise the error points at the start.
            if (open != std::string::npos && close > open + 1) {
                size_t found = text.find(reason.substr(open + 1, close - open - 1));
                if (found != std::string::npos) byte = found;
            }
        }
        throw EManifestError(
            {{LineAndColumn(text, byte),
              "not valid JSON: " +
                  (colon == std::string::npos ? reason : reason.substr(colon + 2))}});
    }
    // Collects every failure reported through any Entry, so a single run shows them all.
    Problems problems;
    Entry top(json, "", problems);
    CompiledPackage out;
    if (top.IsObject()) {
        top.AllowOnly({"layout", "character", "options", "text_table", "variables", "sounds",
                       "scripts", "animations", "menus", "playlists", "forms"});
        if (top.Has("character")) {
            Entry c(top.Json().at("character"), "character", problems);
            if (c.IsObject()) {
                c.AllowOnly({"title", "about", "version", "author", "link"});
                vz::TZPF& zpf = *out.model;
                // The record is marked present whenever "character" is an object, even when its
                // fields are empty.
                zpf.HasCharacterRecord = true;
                zpf.Title = c.Text("title", "");
                zpf.AboutText = c.Text("about", "");
                zpf.CharacterVersion = c.Text("version", "");
                zpf.Author = c.Text("author", "");
                zpf.Link = c.Text("link", "");
                // A title made only of spaces counts as missing.
                if (zpf.Title.find_first_not_of(' ') == std::string::npos)
                    c.Fail("title", "a character needs a title (its window and tray name)");
            }
        }
        // Defaults to kLayoutIds, and the value must also pass IsAnimationTag.
        out.layout = int(top.Int("layout", vz::kLayoutIds, 0, UINT16_MAX));
        if (!vz::IsAnimationTag(int16_t(out.layout)))
            top.Fail("layout", "expected 128, 138, 394 or 650");
        CompileOptions(top, out);
        // Text-table items must be strings. Bad ones are reported and left out, so later items
        // move forward.
        if (const ManifestJson* table = top.Array("text_table"))
            for (size_t i = 0; i < table->size(); ++i) {
                std::string where = "text_table[" + std::to_string(i) + "]";
                if (!(*table)[i].is_string()) {
                    problems.Add(where, "expected a text");
                    continue;
                }
                if (auto t = ToPackageText((*table)[i].get<std::string>(), where, problems))
                    out.model->TextTable.push_back(*t);
            }
        // Order matters. Variables and sounds are compiled before anything refers to them, and
        // every name pass runs before any compile pass, so scripts, animations, menus, play lists
        // and forms can refer to each other in either direction.
        NameTables names;
        CompileVariables(top, out, names);
        CompileSounds(top, baseDir, out, names);
        NameScripts(top, out, names);
        NameAnimations(top, names);
        NamePlayLists(top, names);
        NameForms(top, out, names);
        CompileScripts(top, out, names);
        CompileAnimations(top, baseDir, out, names);
        CompileMenus(top, out, names);
        CompilePlayLists(top, out, names);
        CompileForms(top, baseDir, out, names);
    }
    // Any reported problem stops compilation here with the whole list; warnings never do.
    if (!problems.Empty()) throw EManifestError(std::move(problems.List()));
    // The player falls back to an idle animation whenever nothing else plays;
    // without one the character shows its last frame and never moves again.
    const auto& animations = out.model->Animations;
    // Only an animation of kind idle with subkind 0 counts.
    const bool hasIdle = std::any_of(animations.begin(), animations.end(), [](const auto& a) {
        return a.Kind == vz::kKindIdle && a.Subkind == 0;
    });
    if (!hasIdle)
        out.warnings.push_back(
            "animations: no idle animation (\"kind\": \"idle\", subkind 0); the character "
            "has nothing to play between scripts");
    vz::TZPF& zpf = *out.model;
    // Each next id follows the last one used: with 3 animations, the next animation id is 4.
    zpf.NextAnimationId = int32_t(zpf.Animations.size()) + 1;
    zpf.NextScriptId = int32_t(zpf.Scripts.size()) + 1;
    zpf.NextFormId = int32_t(zpf.Forms.size()) + 1;
    zpf.NextVariableId = int32_t(zpf.Variables.size()) + 1;
    return out;
}

// Reads the manifest as raw bytes and compiles it with the manifest's folder as baseDir. A file
// that can't be opened throws an EManifestError with a single problem.
CompiledPackage CompileManifestFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EManifestError({{path, "cannot read the manifest"}});
    std::stringstream text;
    text << in.rdbuf();
    std::string baseDir = std::filesystem::path(path).parent_path().string();
    return CompileManifestText(text.str(), baseDir);
}

}  // namespace zpf
