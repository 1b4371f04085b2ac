/*
 * Carries collision contours through a given transform while keeping the originals. addContour
 * pairs a contour with a body holding one output vertex per input vertex, and updateTransform
 * fills those outputs while the detector is active. init has to run before contours are added,
 * since it creates the body list; create does this through initForBone.
 */
#include "studio/armature/physics/GXColliderDetector.h"

#include <algorithm>

namespace gx::extension {

ColliderBody::ColliderBody(GXContourData* contourData) : m_contourData(contourData) {
    if (m_contourData != nullptr) m_contourData->retain();
    m_calculatedVertices = new GXArray();
}

ColliderBody::~ColliderBody() {
    if (m_contourData != nullptr) m_contourData->release();
    m_calculatedVertices->release();
}

GXColliderDetector::~GXColliderDetector() {
    if (m_bodies != nullptr) {
        m_bodies->removeAllObjects();
        m_bodies->release();
    }
}

GXColliderDetector* GXColliderDetector::create(GXBone* bone) {
    return gxCreateWith(new GXColliderDetector(), [bone](GXColliderDetector* d) { return d->initForBone(bone); });
}

bool GXColliderDetector::init() {
    if (m_bodies != nullptr) m_bodies->release();
    m_bodies = new GXArray();
    return true;
}

bool GXColliderDetector::initForBone(GXBone* bone) {
    if (!init()) return false;
    setBone(bone);
    return true;
}

void GXColliderDetector::addContour(GXContourData* contour) {
    if (contour == nullptr) return;
    auto* body = new ColliderBody(contour);
    m_bodies->addObject(body);
    // The list now holds the reference that keeps the body alive, so it can still be used below.
    body->release();
    GXArray* calculated = body->calculatedVertices();
    for (unsigned int i = 0; i < contour->vertices->count(); ++i) {
        auto* vertex = new GXContourVertex2(0.0f, 0.0f);
        calculated->addObject(vertex);
        vertex->release();
    }
}

void GXColliderDetector::addContours(GXArray* contours) {
    if (contours == nullptr) return;
    for (GXObject* contour : *contours) addContour(static_cast<GXContourData*>(contour));
}

void GXColliderDetector::updateTransform(const GXAffineTransform& t) {
    // While inactive the output keeps its last values, so after setActive(true) it is out of date
    // until the next update.
    if (!m_active) return;
    for (GXObject* object : *m_bodies) {
        auto* body = static_cast<ColliderBody*>(object);
        GXArray* source = body->contourData()->vertices;
        GXArray* calculated = body->calculatedVertices();
        // The contour is shared and could have changed size since addContour; the smaller count
        // keeps both index reads in range.
        const unsigned int n = std::min(source->count(), calculated->count());
        for (unsigned int i = 0; i < n; ++i) {
            // Reads the original contour and writes only the copy, so repeated updates do not
            // build on one another.
            const auto* from = static_cast<GXContourVertex2*>(source->objectAtIndex(i));
            auto* to = static_cast<GXContourVertex2*>(calculated->objectAtIndex(i));
            const GXPoint p = pointApplyAffineTransform(GXPoint(from->x, from->y), t);
            to->x = p.x;
            to->y = p.y;
        }
    }
}

}  // namespace gx::extension
