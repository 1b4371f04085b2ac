/*
 * Hands out a pointer to one function-local static, which callers must not delete.
 */
#include "engine/script_support/GXScriptEngineManager.h"

namespace gx {

GXScriptEngineManager* GXScriptEngineManager::sharedManager() {
    static GXScriptEngineManager manager;
    return &manager;
}

}  // namespace gx
