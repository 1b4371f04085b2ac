/*
 * Refuses every file unread, leaving the name and size zero.
 */
#include "engine/textures/GXTextureETC.h"

namespace gx {

bool GXTextureETC::initWithFile(const char*) { return false; }

}  // namespace gx
