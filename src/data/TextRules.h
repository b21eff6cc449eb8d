#pragma once
// How the package compares names: upper-cased on both sides, byte by byte.
#include <string>

namespace vz {

// Upper-cases the ASCII letters of an 8-bit text; other bytes stay.
std::string UpperText(std::string text);

// True when both texts are equal after upper-casing.
bool SameName(const std::string& a, const std::string& b);

}  // namespace vz
