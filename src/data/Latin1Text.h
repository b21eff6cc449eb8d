#pragma once
// Package texts are 8-bit bytes. Where they must become UTF-8 without loss
// (JSON dumps, traces, settings files), each byte 0x00-0xFF becomes the code
// point U+0000-U+00FF.
#include <string>

namespace vz {

std::string Latin1ToUtf8(const std::string& bytes);

}  // namespace vz
