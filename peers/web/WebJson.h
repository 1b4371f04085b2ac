#pragma once
// What the web routes share to write their JSON answers.

#include "platform/foundation/Value.h"

#include <string>
#include <string_view>

namespace peers {

// `s` as a JSON string: quoted, with every character that needs it escaped.
inline std::string jsonString(std::string_view s) { return platform::Value(s).toJson(); }

}  // namespace peers
