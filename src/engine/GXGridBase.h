#pragma once
// The hook of a grid effect attached to a node: while it is active, the node's visit runs
// beforeDraw() before drawing itself and its children and afterDraw(node) after. No grid
// class ships with the engine; a node draws plainly while none is set.

#include "engine/GXObject.h"

namespace gx {

class GXNode;

class GXGridBase : public GXObject {
public:
    bool isActive() const { return m_bActive; }
    void setActive(bool active) { m_bActive = active; }

    virtual void beforeDraw() = 0;
    virtual void afterDraw(GXNode* target) = 0;

protected:
    bool m_bActive = false;
};

}  // namespace gx
