/*
 * Creates autoreleased records of script handlers, whose destruction also drops the handler from
 * the script engine; the touch variant inherits both its id and that cleanup from the base class.
 */
#include "engine/script_support/GXScriptHandlerEntry.h"

#include "engine/script_support/GXScriptEngineManager.h"

namespace gx {

namespace {
// Shared by both kinds of entry and raised before it is read, so the first entry gets 1 and the
// second 2.
int s_nextEntryId = 0;
}

GXScriptHandlerEntry::GXScriptHandlerEntry(int handler) : m_nHandler(handler), m_nEntryId(++s_nextEntryId) {}

GXScriptHandlerEntry* GXScriptHandlerEntry::create(int handler) {
    auto* entry = new GXScriptHandlerEntry(handler);
    // The autorelease pool takes over the creation reference, so a caller that keeps the entry
    // must retain it.
    entry->autorelease();
    return entry;
}

GXScriptHandlerEntry::~GXScriptHandlerEntry() {
    // Handler 0 counts as no handler, so the engine is not asked to remove it.
    if (m_nHandler != 0) {
        if (GXScriptEngineProtocol* engine = GXScriptEngineManager::sharedManager()->getScriptEngine()) {
            engine->removeScriptHandler(m_nHandler);
        }
        m_nHandler = 0;
    }
}

GXTouchScriptHandlerEntry::GXTouchScriptHandlerEntry(int handler, bool isMultiTouches, int priority,
                                                     bool swallowsTouches)
    : GXScriptHandlerEntry(handler),
      m_bIsMultiTouches(isMultiTouches),
      m_nPriority(priority),
      m_bSwallowsTouches(swallowsTouches) {}

GXTouchScriptHandlerEntry* GXTouchScriptHandlerEntry::create(int handler, bool isMultiTouches, int priority,
                                                             bool swallowsTouches) {
    auto* entry = new GXTouchScriptHandlerEntry(handler, isMultiTouches, priority, swallowsTouches);
    entry->autorelease();
    return entry;
}

}  // namespace gx
