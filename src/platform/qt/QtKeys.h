#pragma once
// Windows virtual-key codes, the numbers scripts and the core use for keys,
// against Qt key numbers and X keysyms.
#include <cstdint>
#include <optional>

namespace vz::qt {

// 0 when the key has no virtual-key code.
int32_t VirtualKeyFromQt(int qtKey);
// The keysym of the key's unshifted face; 0 when unknown.
unsigned long KeysymFromVirtualKey(int32_t virtualKey);

struct CharacterKey {
    int32_t virtualKey = 0;
    bool shift = false;
};
// How a US keyboard types the printable ASCII character c.
std::optional<CharacterKey> KeyForAscii(uint8_t c);

// Characters no Windows virtual key names (accented letters of the package's
// code page) travel as a private "virtual key" holding their keysym.
constexpr int32_t kKeysymKey = 0x40000000;
// The keysym of a character of the package's code page (Windows-1252); 0 for
// bytes that stand for no character.
unsigned long KeysymForCharacter(uint8_t c);

}  // namespace vz::qt
