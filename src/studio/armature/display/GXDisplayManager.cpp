/*
 * Keeps the displays a bone can show and swaps the shown one, keeping its node, collider and
 * nested armature in step. initForBone stores the bone, then buildDisplayList makes one entry per
 * display record. showDisplayAtIndex turns an index into an entry and setCurrentDisplay does the
 * swap, setting the m_displayNode and m_displayType that the visibility, bounding box and hit-test
 * methods rely on. The manager holds its own reference to the shown node, apart from the list.
 */
#include "studio/armature/display/GXDisplayManager.h"

#include "engine/particles/GXParticleSystem.h"
#include "studio/armature/GXArmature.h"
#include "studio/armature/GXBone.h"
#include "studio/armature/display/GXDisplayBuilder.h"
#include "studio/armature/display/GXSkin.h"

namespace gx::extension {

GXDisplayManager::~GXDisplayManager() {
    if (m_displayList != nullptr) m_displayList->release();
    // This reference comes from the retain in setCurrentDisplay, not from the list, so it needs
    // its own release.
    if (m_displayNode != nullptr) {
        m_displayNode->removeFromParentAndCleanup(true);
        m_displayNode->release();
    }
}

GXDisplayManager* GXDisplayManager::create(GXBone* bone) {
    auto* manager = new GXDisplayManager();
    if (!manager->initForBone(bone)) {
        delete manager;
        return nullptr;
    }
    manager->autorelease();
    return manager;
}

bool GXDisplayManager::initForBone(GXBone* bone) {
    // Must be set before the list is built, since buildDisplayList passes m_bone to the display
    // builder.
    m_bone = bone;
    buildDisplayList(bone != nullptr ? bone->boneData() : nullptr);
    return true;
}

void GXDisplayManager::buildDisplayList(GXBoneData* boneData) {
    if (m_displayList != nullptr) m_displayList->release();
    m_displayList = GXArray::create();
    m_displayList->retain();
    if (boneData == nullptr || boneData->displays == nullptr) return;
    for (GXObject* object : *boneData->displays) {
        auto* data = static_cast<GXDisplayData*>(object);
        GXDecorativeDisplay* display = GXDecorativeDisplay::create();
        display->setDisplayData(data);
        GXDisplayBuilder::createDisplay(m_bone, display);
        m_displayList->addObject(display);
    }
}

GXDecorativeDisplay* GXDisplayManager::displayAt(int index) const {
    if (m_displayList == nullptr || index < 0 || static_cast<unsigned int>(index) >= m_displayList->count()) {
        return nullptr;
    }
    return static_cast<GXDecorativeDisplay*>(m_displayList->objectAtIndex(static_cast<unsigned int>(index)));
}

void GXDisplayManager::showDisplayAtIndex(int index, bool force) {
    m_forcedDisplay = force;
    // An index past the list (a file's display index, or a caller's) shows nothing, as −1.
    if (displayAt(index) == nullptr) index = -1;
    // Compared after the range check: with two entries and nothing shown, index 5 has become −1 by
    // now and returns here.
    if (index == m_displayIndex) return;
    m_displayIndex = index;
    if (index < 0) {
        if (m_displayNode == nullptr) return;
        m_displayNode->removeFromParentAndCleanup(true);
        setCurrentDisplay(nullptr);
        return;
    }
    setCurrentDisplay(displayAt(index));
}

void GXDisplayManager::setCurrentDisplay(GXDecorativeDisplay* display) {
    // The outgoing detector goes off before the incoming one goes on, so setting the same entry
    // again leaves its detector active.
    if (m_currentDisplay != nullptr && m_currentDisplay->getColliderDetector() != nullptr) {
        m_currentDisplay->getColliderDetector()->setActive(false);
    }
    m_currentDisplay = display;
    if (display != nullptr && display->getColliderDetector() != nullptr)
        display->getColliderDetector()->setActive(true);
    GXNode* node = display != nullptr ? display->getDisplay() : nullptr;

    if (m_displayNode != nullptr) {
        // The bone must stop pointing at the nested armature before the release below, which may
        // free it.
        if (dynamic_cast<GXArmature*>(m_displayNode) != nullptr && m_bone != nullptr) m_bone->setChildArmature(nullptr);
        m_displayNode->removeFromParentAndCleanup(true);
        m_displayNode->release();
        m_displayNode = nullptr;
    }
    m_displayNode = node;
    if (node == nullptr) {
        m_displayType = kDisplayNone;
        // An entry without a node keeps its index; only a null entry resets it to −1.
        if (display == nullptr) m_displayIndex = -1;
        return;
    }
    if (auto* armature = dynamic_cast<GXArmature*>(node)) {
        if (m_bone != nullptr) m_bone->setChildArmature(armature);
        armature->setParentBone(m_bone);
    } else if (auto* particles = dynamic_cast<GXParticleSystem*>(node)) {
        particles->resetSystem();
    }
    // Hands over the bone's current colour and opacity, so the node does not keep values from an
    // earlier showing.
    if (auto* colored = dynamic_cast<GXRGBAProtocol*>(node); colored != nullptr && m_bone != nullptr) {
        colored->setColor(m_bone->getDisplayedColor());
        colored->setOpacity(m_bone->getDisplayedOpacity());
    }
    node->retain();
    node->setVisible(m_visible);
    // The type comes from the data record, not from the node's class. A node without a record is
    // shown but counts as kDisplayNone, so containsPoint is false for it.
    m_displayType = display->getDisplayData() != nullptr ? display->getDisplayData()->displayType : kDisplayNone;
}

void GXDisplayManager::forgetArmature() {
    if (m_displayList == nullptr) return;
    for (GXObject* object : *m_displayList) {
        GXNode* node = static_cast<GXDecorativeDisplay*>(object)->getDisplay();
        // A node that is listed among its parent's children is left alone; only a one-way parent
        // pointer is cleared.
        if (node == nullptr || node->getParent() == nullptr) continue;
        GXArray* siblings = node->getParent()->getChildren();
        if (siblings == nullptr || !siblings->containsObject(node)) node->setParent(nullptr);
    }
}

GXRect GXDisplayManager::displayBoundingBox() {
    if (m_displayNode == nullptr) return GXRect();
    return m_displayNode->boundingBox();
}

void GXDisplayManager::setDisplayVisible(bool visible) {
    if (m_displayNode == nullptr) return;
    // Reached only with a node shown; setCurrentDisplay then applies the stored value to later
    // nodes.
    m_visible = visible;
    m_displayNode->setVisible(visible);
}

bool GXDisplayManager::containsPoint(const GXPoint& point) {
    if (!m_visible || m_displayIndex < 0 || m_displayNode == nullptr) return false;
    if (m_displayType != kDisplaySprite) return false;
    GXNode* sprite = m_displayNode->getChildByTag(0);
    if (sprite == nullptr) return false;
    // Takes the world point into the sprite's own space, so rotation and scale need no extra
    // handling. Edges count as inside: for a 40 by 20 sprite, (40, 20) hits and (41, 5) misses.
    const GXPoint local = pointApplyAffineTransform(point, sprite->worldToNodeTransform());
    const GXSize size = sprite->getContentSize();
    return local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height;
}

bool GXDisplayManager::containsPointXY(float x, float y) { return containsPoint(GXPoint(x, y)); }

}  // namespace gx::extension
