// Display names of the action codes, as the authoring tool shows them.
#include <algorithm>
#include <cctype>
#include <utility>

#include "Manifest.h"

namespace zpf {

namespace {

// Code-to-name table covering codes 0 to 115 in order. Both lookups scan it linearly, and the
// first matching entry wins.
const std::pair<int32_t, const char*> kActionNames[] = {
    {0, "Open Address"},
    {1, "Play Animation"},
    {2, "Show Text"},
    {3, "Move By"},
    {4, "Wait"},
    {5, "Send Keys"},
    {6, "Right Click"},
    {7, "Left Click"},
    {8, "Double Click"},
    {9, "Glide Pointer"},
    {10, "Move To Pointer"},
    {11, "Flip Animation Vertical"},
    {12, "Mirror Animation"},
    {13, "Close Character"},
    {14, "Play List"},
    {15, "Run File"},
    {16, "Show Form"},
    {17, "Hide Form"},
    {18, "Hide All Forms"},
    {19, "Play Sound"},
    {20, "Run Script"},
    {21, "Set Text Variable"},
    {22, "Set Number Variable"},
    {23, "Open Address With Variable"},
    {24, "Save Variable"},
    {25, "Load Variable"},
    {26, "Delete Saved Variable"},
    {27, "If"},
    {28, "Else"},
    {29, "End If"},
    {30, "While"},
    {31, "End While"},
    {32, "Get Property"},
    {33, "Set Property"},
    {34, "Load XML From Address"},
    {35, "Load XML File"},
    {36, "Get Attribute"},
    {37, "Count Nodes"},
    {38, "Count Attributes"},
    {39, "Stop Script"},
    {40, "Break Loop"},
    {41, "Middle Text"},
    {42, "Left Text"},
    {43, "Right Text"},
    {44, "Find Text"},
    {45, "Stop Sounds"},
    {46, "Run On Startup"},
    {47, "Do Not Run On Startup"},
    {48, "Close Form"},
    {49, "Set Pen"},
    {50, "Set Brush"},
    {51, "Set Font"},
    {52, "Draw Text"},
    {53, "Fill Rectangle"},
    {54, "Set Pixel"},
    {55, "Reserved Drawing"},
    {56, "Draw Line"},
    {57, "Show Canvas"},
    {58, "Get Pixel"},
    {59, "Resize Canvas"},
    {60, "Set Canvas Script"},
    {61, "Hide Canvas"},
    {62, "Draw Frame"},
    {63, "Draw Rounded Rectangle"},
    {64, "New Canvas"},
    {65, "Text Length"},
    {66, "Text Width"},
    {67, "Text Height"},
    {68, "Set Key Colour"},
    {69, "Compare"},
    {70, "Flood Fill"},
    {71, "Clear Canvas"},
    {72, "Show Character"},
    {73, "Hide Character"},
    {74, "Mute"},
    {75, "Unmute"},
    {76, "Save XML File"},
    {77, "Pack Animation"},
    {78, "Add Node"},
    {79, "Delete Node"},
    {80, "Set Attribute"},
    {81, "Select Canvas"},
    {82, "Note"},
    {83, "Launch Companion"},
    {84, "New Number Array"},
    {85, "Get Number Item"},
    {86, "Set Number Item"},
    {87, "New Text Array"},
    {88, "Get Text Item"},
    {89, "Set Text Item"},
    {90, "Random Number"},
    {91, "Play Idle Animation"},
    {92, "Play Start Animation"},
    {93, "Play Close Animation"},
    {94, "Stay On Top"},
    {95, "Stay Normal"},
    {96, "Bring Application To Front"},
    {97, "Minimize Application"},
    {98, "Restore Application"},
    {99, "Clear Play List"},
    {100, "Open Companion"},
    {101, "Place Behind Active Window"},
    {102, "Set Or Add Attribute"},
    {103, "Download File"},
    {104, "Get Attribute Name"},
    {105, "Get Node Name"},
    {106, "Upper Case"},
    {107, "Lower Case"},
    {108, "Delete Attribute"},
    {109, "Move To Placement"},
    {110, "Delete XML Document"},
    {111, "Select XML Document"},
    {112, "Hold Display"},
    {113, "Release Display"},
    {114, "Number Text"},
    {115, "Text To Number"},
};

// Lowercases each byte and drops spaces, underscores and hyphens, so "Move-To_Pointer" becomes
// "movetopointer". Passing unsigned char to tolower keeps bytes above 127 valid. The spelling must
// still match: "set key color" does not match "Set Key Colour".
std::string Fold(const std::string& s) {
    std::string out;
    for (unsigned char c : s)
        if (c != ' ' && c != '_' && c != '-') out.push_back(char(std::tolower(c)));
    return out;
}

}  // namespace

// Both the input and each table name are folded on every call, and hyphens are ignored as well, so
// "MOVE-BY" gives 3. An empty or unknown name gives -1.
int32_t ActionCodeByName(const std::string& name) {
    // Spaces, underscores and case do not matter: "Show Text", "show_text".
    std::string wanted = Fold(name);
    for (const auto& [code, text] : kActionNames)
        if (Fold(text) == wanted) return code;
    return -1;
}

// Returns the table's display name. Codes outside the table, such as 116 or -1, give nullptr,
// which callers must check before printing.
const char* ActionNameByCode(int32_t code) {
    for (const auto& [c, text] : kActionNames)
        if (c == code) return text;
    return nullptr;
}

}  // namespace zpf
