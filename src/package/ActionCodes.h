#pragma once
// Every action code a script can hold, with the name the authoring tool shows
// for it and the parameters it takes in order. The runner's registration, the
// manifest compiler and the dumps all go through this one table, so a new
// action is a new row here (and a handler in the runner).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vz {

enum class ActionCode : int32_t {
    None = -1,  // an empty slot
    OpenAddress = 0,
    PlayAnimation = 1,
    ShowText = 2,
    MoveBy = 3,
    Wait = 4,
    SendKeys = 5,
    RightClick = 6,
    LeftClick = 7,
    DoubleClick = 8,
    GlidePointer = 9,
    MoveToPointer = 10,
    FlipAnimationVertical = 11,
    MirrorAnimation = 12,
    CloseCharacter = 13,
    PlayList = 14,
    RunFile = 15,
    ShowForm = 16,
    HideForm = 17,
    HideAllForms = 18,
    PlaySound = 19,
    RunScript = 20,
    SetTextVariable = 21,
    SetNumberVariable = 22,
    OpenAddressWithVariable = 23,
    SaveVariable = 24,
    LoadVariable = 25,
    DeleteSavedVariable = 26,
    If = 27,
    Else = 28,
    EndIf = 29,
    While = 30,
    EndWhile = 31,
    GetProperty = 32,
    SetProperty = 33,
    LoadXmlFromAddress = 34,
    LoadXmlFile = 35,
    GetAttribute = 36,
    CountNodes = 37,
    CountAttributes = 38,
    StopScript = 39,
    BreakLoop = 40,
    MiddleText = 41,
    LeftText = 42,
    RightText = 43,
    FindText = 44,
    StopSounds = 45,
    RunOnStartup = 46,
    DoNotRunOnStartup = 47,
    CloseForm = 48,
    SetPen = 49,
    SetBrush = 50,
    SetFont = 51,
    DrawText = 52,
    FillRectangle = 53,
    SetPixel = 54,
    ReservedDrawing = 55,
    DrawLine = 56,
    ShowCanvas = 57,
    GetPixel = 58,
    ResizeCanvas = 59,
    SetCanvasScript = 60,
    HideCanvas = 61,
    DrawFrame = 62,
    DrawRoundedRectangle = 63,
    NewCanvas = 64,
    TextLength = 65,
    TextWidth = 66,
    TextHeight = 67,
    SetKeyColour = 68,
    Compare = 69,
    FloodFill = 70,
    ClearCanvas = 71,
    ShowCharacter = 72,
    HideCharacter = 73,
    Mute = 74,
    Unmute = 75,
    SaveXmlFile = 76,
    PackAnimation = 77,
    AddNode = 78,
    DeleteNode = 79,
    SetAttribute = 80,
    SelectCanvas = 81,
    Note = 82,
    LaunchCompanion = 83,
    NewNumberArray = 84,
    GetNumberItem = 85,
    SetNumberItem = 86,
    NewTextArray = 87,
    GetTextItem = 88,
    SetTextItem = 89,
    RandomNumber = 90,
    PlayIdleAnimation = 91,
    PlayStartAnimation = 92,
    PlayCloseAnimation = 93,
    StayOnTop = 94,
    StayNormal = 95,
    BringApplicationToFront = 96,
    MinimizeApplication = 97,
    RestoreApplication = 98,
    ClearPlayList = 99,
    OpenCompanion = 100,
    PlaceBehindActiveWindow = 101,
    SetOrAddAttribute = 102,
    DownloadFile = 103,
    GetAttributeName = 104,
    GetNodeName = 105,
    UpperCase = 106,
    LowerCase = 107,
    DeleteAttribute = 108,
    MoveToPlacement = 109,
    DeleteXmlDocument = 110,
    SelectXmlDocument = 111,
    HoldDisplay = 112,
    ReleaseDisplay = 113,
    NumberText = 114,
    TextToNumber = 115,
};

// What a parameter slot is read as.
enum class ParamKind : uint8_t {
    None,      // the slot is not used
    Integer,   // read as an integer (empty reads 0)
    Text,      // read as text (empty reads "")
    Variable,  // a reference to a package variable
    Value,     // an integer or a text, as given
    Any,       // kept for the author; the player ignores it
};

constexpr size_t kActionParamSlots = 5;

struct ActionParam {
    ParamKind kind = ParamKind::None;
    std::string_view meaning;
};

struct ActionInfo {
    ActionCode code;
    std::string_view name;  // as the authoring tool shows it
    ActionParam params[kActionParamSlots] = {};

    // The parameters in use: those before the first unused slot.
    size_t ParamCount() const {
        size_t n = 0;
        while (n < kActionParamSlots && params[n].kind != ParamKind::None) ++n;
        return n;
    }
};

constexpr int32_t CodeOf(ActionCode code) {
    return static_cast<int32_t>(code);
}

constexpr int32_t kFirstActionCode = CodeOf(ActionCode::OpenAddress);
constexpr int32_t kLastActionCode = CodeOf(ActionCode::TextToNumber);

// Every action, one row per code in code order.
std::span<const ActionInfo> AllActions();

// The row of a code; null for codes no action has.
const ActionInfo* FindActionInfo(int32_t code);

// The display name of a code; empty for codes no action has.
std::string_view ActionName(int32_t code);

// What the action does, in one line for authors; empty for codes no action has.
std::string_view ActionSummary(int32_t code);

// The code of a display name; spaces, underscores, hyphens and case do not
// matter ("Show Text", "show_text"). -1 when no action has that name.
int32_t ActionCodeByName(std::string_view name);

}  // namespace vz
