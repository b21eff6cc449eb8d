#pragma once
// The JSON dump of a package (zpf dump). Texts are 8-bit: each byte 0x00-0xFF
// becomes the code point U+0000-U+00FF, so the dump is lossless.
#include <nlohmann/json.hpp>
#include <string>

#include "data/WireStream.h"

namespace vz {
class TZPF;
}

namespace zpf {

using Json = nlohmann::ordered_json;

// Bytes of a package text as a JSON string (Latin-1 to UTF-8).
std::string ByteText(const std::string& bytes);
// Lowercase hex without separators.
std::string Hex(const vz::Bytes& bytes);
// Container keys: container, title, design_version, about_text, info_flags,
// extra_files, options, text_table, next_ids.
void DumpContainer(const vz::TZPF& zpf, Json& out);
// Every record key: scripts, animations, sounds, menus, playlists, variables,
// user_variables, forms.
void DumpModel(const vz::TZPF& zpf, Json& out);

}  // namespace zpf
