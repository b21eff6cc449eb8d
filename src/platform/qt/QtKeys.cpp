#include "platform/qt/QtKeys.h"

#include <Qt>
#include <cstring>

namespace vz::qt {

namespace {

struct KeyRow {
    int32_t vk;
    int qt;
    unsigned long keysym;
};

// Keys whose code is not simply a letter, a digit or a function key.
const KeyRow kKeys[] = {
    {0x08, Qt::Key_Backspace, 0xFF08}, {0x09, Qt::Key_Tab, 0xFF09},
    {0x0D, Qt::Key_Return, 0xFF0D},    {0x0D, Qt::Key_Enter, 0xFF8D},
    {0x10, Qt::Key_Shift, 0xFFE1},     {0x11, Qt::Key_Control, 0xFFE3},
    {0x12, Qt::Key_Alt, 0xFFE9},       {0x13, Qt::Key_Pause, 0xFF13},
    {0x14, Qt::Key_CapsLock, 0xFFE5},  {0x1B, Qt::Key_Escape, 0xFF1B},
    {0x20, Qt::Key_Space, 0x0020},     {0x21, Qt::Key_PageUp, 0xFF55},
    {0x22, Qt::Key_PageDown, 0xFF56},  {0x23, Qt::Key_End, 0xFF57},
    {0x24, Qt::Key_Home, 0xFF50},      {0x25, Qt::Key_Left, 0xFF51},
    {0x26, Qt::Key_Up, 0xFF52},        {0x27, Qt::Key_Right, 0xFF53},
    {0x28, Qt::Key_Down, 0xFF54},      {0x2C, Qt::Key_Print, 0xFF61},
    {0x2D, Qt::Key_Insert, 0xFF63},    {0x2E, Qt::Key_Delete, 0xFFFF},
    {0x5B, Qt::Key_Meta, 0xFFEB},      {0x5D, Qt::Key_Menu, 0xFF67},
    {0x90, Qt::Key_NumLock, 0xFF7F},   {0x91, Qt::Key_ScrollLock, 0xFF14},
    {0xBA, Qt::Key_Semicolon, 0x003B}, {0xBB, Qt::Key_Equal, 0x003D},
    {0xBC, Qt::Key_Comma, 0x002C},     {0xBD, Qt::Key_Minus, 0x002D},
    {0xBE, Qt::Key_Period, 0x002E},    {0xBF, Qt::Key_Slash, 0x002F},
    {0xC0, Qt::Key_QuoteLeft, 0x0060}, {0xDB, Qt::Key_BracketLeft, 0x005B},
    {0xDC, Qt::Key_Backslash, 0x005C}, {0xDD, Qt::Key_BracketRight, 0x005D},
    {0xDE, Qt::Key_Apostrophe, 0x0027},
};

// The shifted faces of the US keyboard's digit and punctuation keys.
const char kShiftedFrom[] = ")!@#$%^&*(:+<_>?~{|}\"";
const char kUnshiftedTo[] = "0123456789;=,-./`[\\]'";

}  // namespace

int32_t VirtualKeyFromQt(int qtKey) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 0x41 + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 0x30 + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 0x70 + (qtKey - Qt::Key_F1);
    for (const KeyRow& row : kKeys)
        if (row.qt == qtKey) return row.vk;
    // Shifted punctuation arrives as its own character: report its key.
    if (qtKey > 0x20 && qtKey < 0x7F)
        if (auto key = KeyForAscii(uint8_t(qtKey))) return key->virtualKey;
    return 0;
}

unsigned long KeysymFromVirtualKey(int32_t vk) {
    if (vk & kKeysymKey) return static_cast<unsigned long>(vk & ~kKeysymKey);
    if (vk >= 0x41 && vk <= 0x5A) return 0x61 + unsigned(vk - 0x41);  // keysym of 'a'..'z'
    if (vk >= 0x30 && vk <= 0x39) return 0x30 + unsigned(vk - 0x30);
    if (vk >= 0x70 && vk <= 0x87) return 0xFFBE + unsigned(vk - 0x70);  // F1..F24
    if (vk >= 0x60 && vk <= 0x69) return 0xFFB0 + unsigned(vk - 0x60);  // numeric pad digits
    if (vk == 0xA0 || vk == 0xA1) return vk == 0xA0 ? 0xFFE1 : 0xFFE2;
    if (vk == 0xA2 || vk == 0xA3) return vk == 0xA2 ? 0xFFE3 : 0xFFE4;
    for (const KeyRow& row : kKeys)
        if (row.vk == vk) return row.keysym;
    return 0;
}

std::optional<CharacterKey> KeyForAscii(uint8_t c) {
    if (c >= 'a' && c <= 'z') return CharacterKey{0x41 + (c - 'a'), false};
    if (c >= 'A' && c <= 'Z') return CharacterKey{0x41 + (c - 'A'), true};
    if (c >= '0' && c <= '9') return CharacterKey{c, false};
    if (c == ' ') return CharacterKey{0x20, false};
    if (c == '\t') return CharacterKey{0x09, false};
    if (c == '\r' || c == '\n') return CharacterKey{0x0D, false};
    bool shift = false;
    if (const char* p = c ? std::strchr(kShiftedFrom, c) : nullptr) {
        c = uint8_t(kUnshiftedTo[p - kShiftedFrom]);
        shift = true;
        if (c >= '0' && c <= '9') return CharacterKey{c, true};
    }
    for (const KeyRow& row : kKeys)
        if (row.keysym == c && row.vk >= 0xBA) return CharacterKey{row.vk, shift};
    return std::nullopt;
}

unsigned long KeysymForCharacter(uint8_t c) {
    if (c < 0x20 || c == 0x7F) return 0;
    if (c < 0x80 || c >= 0xA0) return c;  // ASCII and Latin-1 keysyms are their code points
    // The code page's 0x80-0x9F block, as Unicode (0: unused byte).
    static const uint16_t kHigh[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    uint16_t u = kHigh[c - 0x80];
    if (u == 0) return 0;
    if (u == 0x20AC) return 0x20AC;  // the Euro sign has a keysym of its own
    return 0x01000000UL | u;         // Unicode keysyms
}

}  // namespace vz::qt
