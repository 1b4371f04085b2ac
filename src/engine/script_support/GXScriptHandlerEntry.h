#pragma once
// Records of script handlers registered by nodes and layers. Each entry gets a fresh id
// from a class-wide counter starting at 1. They stay inert without a script engine.

#include "engine/GXObject.h"

namespace gx {

class GXScriptHandlerEntry : public GXObject {
public:
    static GXScriptHandlerEntry* create(int handler);
    // Asks the script engine (when one is installed) to drop the handler.
    ~GXScriptHandlerEntry() override;

    int getHandler() const { return m_nHandler; }
    int getEntryId() const { return m_nEntryId; }

protected:
    explicit GXScriptHandlerEntry(int handler);

    int m_nHandler = 0;
    int m_nEntryId = 0;
};

// A layer's script touch registration: one touch at a time unless multi-touch, with the
// priority and swallowing of a targeted registration.
class GXTouchScriptHandlerEntry : public GXScriptHandlerEntry {
public:
    static GXTouchScriptHandlerEntry* create(int handler, bool isMultiTouches, int priority, bool swallowsTouches);

    bool isMultiTouches() const { return m_bIsMultiTouches; }
    int getPriority() const { return m_nPriority; }
    bool getSwallowsTouches() const { return m_bSwallowsTouches; }

private:
    GXTouchScriptHandlerEntry(int handler, bool isMultiTouches, int priority, bool swallowsTouches);

    bool m_bIsMultiTouches = false;
    int m_nPriority = 0;
    bool m_bSwallowsTouches = false;
};

}  // namespace gx
