#pragma once
// One finger on the GL view. Points are in design units of the view, origin top left, as
// the platform delivers them; the id is the touch slot (0 to 4), not the platform's id.

#include "engine/GXGeometry.h"
#include "engine/GXObject.h"

namespace gx {

class GXTouch : public GXObject {
public:
    GXTouch() = default;

    // The current point becomes the previous one and (x, y) the current one; the first call
    // also records the start point.
    void setTouchInfo(int id, float x, float y);

    // The current point in GL coordinates (origin bottom left), converted by the director.
    GXPoint getLocation() const;
    GXPoint getPreviousLocation() const;
    GXPoint getStartLocation() const;
    // The points as delivered (view coordinates).
    GXPoint getLocationInView() const { return m_point; }
    GXPoint getPreviousLocationInView() const { return m_prevPoint; }
    GXPoint getStartLocationInView() const { return m_startPoint; }
    int getID() const { return m_nId; }

private:
    int m_nId = 0;
    bool m_startPointCaptured = false;
    GXPoint m_startPoint;
    GXPoint m_point;
    GXPoint m_prevPoint;
};

}  // namespace gx
