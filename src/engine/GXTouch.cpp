/*
 * Keeps the start, previous and current points of a touch in view coordinates and converts them
 * only when a GL location is asked for.
 */
#include "engine/GXTouch.h"

#include "engine/platform/GXDirectorHooks.h"

namespace gx {

void GXTouch::setTouchInfo(int id, float x, float y) {
    m_nId = id;
    m_prevPoint = m_point;
    m_point = GXPoint(x, y);
    // Latched once per object, so later calls leave the start point alone.
    if (!m_startPointCaptured) {
        m_startPoint = m_point;
        m_startPointCaptured = true;
    }
}

GXPoint GXTouch::getLocation() const { return directorConvertToGL(m_point); }
GXPoint GXTouch::getPreviousLocation() const { return directorConvertToGL(m_prevPoint); }
GXPoint GXTouch::getStartLocation() const { return directorConvertToGL(m_startPoint); }

}  // namespace gx
