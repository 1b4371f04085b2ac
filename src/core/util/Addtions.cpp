/*
 * Passes a byte block unchanged to the platform's lower-case MD5.
 */
#include "core/util/Addtions.h"

#include "platform/foundation/Md5.h"

std::string Addtions::md5Hash(std::string_view bytes) { return platform::md5LowerHex(bytes); }
