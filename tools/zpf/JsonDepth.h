#pragma once
// Nesting bound for JSON the workbench reads (manifests, batch requests).
// Deeply nested values are not only useless here, they are dangerous: JSON
// values are copied and compared recursively, so a few hundred kilobytes of
// brackets can exhaust the stack.
#include <cstddef>
#include <string>

namespace zpf {

// The deepest nesting of arrays and objects accepted.
constexpr size_t kMaxJsonDepth = 256;

// The byte offset of the first bracket that opens a level deeper than
// `maxDepth`, outside strings; std::string::npos when there is none.
size_t TooDeepAt(const std::string& text, size_t maxDepth = kMaxJsonDepth);

}  // namespace zpf
