#pragma once
// Package texts are 8-bit Windows-1252 bytes; Qt speaks Unicode. Every text
// crosses between the two here and nowhere else.
#include <QString>
#include <string>

namespace vz::qt {

QString FromCp1252(const std::string& bytes);
// Characters Windows-1252 cannot hold become '?'.
std::string ToCp1252(const QString& text);

}  // namespace vz::qt
