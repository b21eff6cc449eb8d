#pragma once
// What an action handler reaches: the parts of the character it acts on,
// never the character as a whole.
#include <string>

namespace vz {

struct Platform;
class TZPF;
class ScriptRunner;
class ScriptTexts;
class CharacterStage;
class CharacterVoice;
class CharacterForms;
class Canvases;
class XmlDocuments;
struct SystemState;
class HttpClient;
struct CharacterLaunch;
struct CharacterMenuState;

// Commands of the character as a whole that actions give (the same as the
// popup menu's).
class ICharacterCommands {
public:
    virtual ~ICharacterCommands() = default;
    // Hides a shown character, shows a hidden one (sound follows).
    virtual void HideOrShow() = 0;
    virtual void SetMuted(bool muted) = 0;
    // Switches Stay on Top over.
    virtual void ToggleStayOnTop() = 0;
    // Closes the character (and with it the program).
    virtual void CloseCharacter() = 0;
    // Registers this program to start at login (or removes it) and checks
    // the menu's Run on Startup item accordingly.
    virtual void SetRunOnStartup(bool on) = 0;
    // The popup menu's model was changed: show it as it now stands.
    virtual void MenuChanged() = 0;
};

struct ActionContext {
    const Platform& platform;
    TZPF& package;
    ScriptRunner& runner;  // scripts, variables, arrays, the sender
    ScriptTexts& texts;    // templates, formulas and conditions
    CharacterStage& stage;  // the window, its moves and animations
    CharacterVoice& voice;  // balloon and sounds
    ICharacterCommands& commands;
    CharacterForms* forms = nullptr;  // the package's custom forms
    Canvases& canvases;  // the 32 drawing canvases
    XmlDocuments& xml;   // the named XML documents
    SystemState& state;  // the values behind the system variables (LAST_ERROR)
    HttpClient* http = nullptr;            // fetches for scripts and forms
    CharacterLaunch* launch = nullptr;     // program path, companions, preview mode
    CharacterMenuState* menu = nullptr;    // the popup menu as it stands
};

}  // namespace vz
