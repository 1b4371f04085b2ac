#pragma once
// Random (version 4) UUIDs as upper-case text, "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".

#include <string>

namespace platform {

std::string makeUuid();

}  // namespace platform
