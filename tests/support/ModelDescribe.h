#pragma once
// A readable JSON description of a whole package model, for comparing
// models in tests (one line per difference in gtest's output).
#include <nlohmann/json.hpp>

namespace vz {
class TZPF;
}

namespace vz::test {

// Everything the loader fills. `withLayoutFields` false leaves out what
// depends on the animation layout (animation ids and the next one, slot actions, frame
// actions and script ids made from them).
nlohmann::ordered_json DescribeModel(const TZPF& zpf, bool withLayoutFields = true);

}  // namespace vz::test
