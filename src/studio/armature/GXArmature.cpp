/*
 * Builds a skeleton of bones from named data, moves it with an animation and draws its images in
 * batches. Creation checks the data, resets the contents, builds the bones with parents first and
 * puts them in the first movement's first frame. Each bone added by attachBone is a direct child
 * node of the armature and an entry in the name dictionary, while the bone hierarchy is kept apart
 * through the parent links and the list of top bones. Each update runs the animation and then the
 * top bones; drawing walks the child nodes and collects quads in one atlas until something forces
 * a flush. A nested armature takes its atlases from the outermost one, so they can share a batch.
 */
#include "studio/armature/GXArmature.h"

#include "engine/GXGridBase.h"
#include "engine/draw/gxDrawingPrimitives.h"
#include "engine/math/mxMatrixStack.h"
#include "engine/shaders/GXGLProgram.h"
#include "engine/shaders/GXShaderCache.h"
#include "engine/shaders/gxGLStateCache.h"
#include "engine/textures/GXTexture2D.h"
#include "platform/foundation/Log.h"
#include "studio/armature/GXBone.h"
#include "studio/armature/animation/GXArmatureAnimation.h"
#include "studio/armature/display/GXSkin.h"
#include "studio/armature/utils/GXArmatureDataManager.h"

#include <algorithm>
#include <vector>

namespace gx::extension {

namespace {

bool sameBlend(const _gxBlendFunc& a, const _gxBlendFunc& b) { return a.src == b.src && a.dst == b.dst; }

// Takes the pointer by reference and clears it, so dropping the same field again does nothing.
template <typename T>
void drop(T*& field) {
    if (field != nullptr) field->release();
    field = nullptr;
}

}  // namespace

GXArmature::~GXArmature() {
    // A bone held elsewhere can outlive the armature, so the display managers are told to forget
    // it while the dictionary still lists the bones.
    if (m_boneDictionary != nullptr) {
        GXDICT_FOREACH(m_boneDictionary, element) {
            static_cast<GXBone*>(element->getObject())->displayManager()->forgetArmature();
        }
    }
    removeAllChildrenWithCleanup(true);
    drop(m_boneDictionary);
    drop(m_topBoneList);
    drop(m_animation);
    drop(m_textureAtlasDictionary);
}

// Calls the base init and initWithName directly, since init() would build the empty armature
// first. A failed object is deleted at once because it has not yet joined the autorelease pool.
GXArmature* GXArmature::create(const char* name) {
    auto* armature = new GXArmature();
    if (!armature->GXNodeRGBA::init() || !armature->initWithName(name)) {
        delete armature;
        return nullptr;
    }
    armature->autorelease();
    return armature;
}

// The parent bone has to be known during the build, because canBuild follows it to detect nesting.
GXArmature* GXArmature::createForBone(const char* name, GXBone* parentBone) {
    auto* armature = new GXArmature();
    if (!armature->GXNodeRGBA::init() || !armature->initWithNameAndParent(name, parentBone)) {
        delete armature;
        return nullptr;
    }
    armature->autorelease();
    return armature;
}

bool GXArmature::init() { return GXNodeRGBA::init() && initWithName(nullptr); }

bool GXArmature::initWithNameAndParent(const char* name, GXBone* parentBone) {
    m_parentBone = parentBone;
    return initWithName(name);
}

// A null and an empty name both give an armature on the shared empty data. With a name, a refusal
// happens before resetContents, so an armature that already has contents keeps them.
bool GXArmature::initWithName(const char* name) {
    GXArmatureDataManager* manager = GXArmatureDataManager::sharedInstance();
    if (manager == nullptr) return false;
    const std::string requested = name != nullptr ? name : "";

    GXArmatureData* armatureData = nullptr;
    GXAnimationData* animationData = nullptr;
    if (!requested.empty()) {
        // Refused up front, so that nothing half-built is left behind.
        armatureData = manager->findArmatureData(requested.c_str());
        animationData = manager->findAnimationData(requested.c_str());
        if (!canBuild(requested, armatureData, animationData)) return false;
    }
    if (!resetContents()) return false;

    // The armature's own blend; draw compares each bone's blend with it to decide whether an image
    // can join the batch.
    m_blendFunc = {1, 771};
    m_name = requested;
    if (!m_name.empty()) {
        buildFromData(armatureData, animationData);
    } else {
        m_name = kNewArmatureName;
        useEmptyData(manager);
    }

    setShaderProgram(GXShaderCache::sharedShaderCache()->programForKey(kShader_PositionTextureColor));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

// Climbs from the parent bone to its armature, then to that armature's parent bone, and so on. If
// A shows B and a bone of B asks for A, the first step compares with B and the second finds A, so
// the request is refused.
bool GXArmature::canBuild(const std::string& requested, GXArmatureData* armatureData,
                          GXAnimationData* animationData) const {
    // An armature shown inside itself (directly or further down) would nest without end.
    for (GXBone* bone = m_parentBone; bone != nullptr && bone->armature() != nullptr;
         bone = bone->armature()->parentBone()) {
        if (bone->armature()->armatureName() == requested) {
            platform::logf("GXArmature: cannot create \"{}\" inside itself", requested);
            return false;
        }
    }
    // At least one movement is required because buildFromData takes the front of the movement
    // names.
    if (armatureData == nullptr || animationData == nullptr || animationData->getMovementCount() == 0) {
        platform::logf("GXArmature: cannot create \"{}\": {}", requested,
                       armatureData == nullptr    ? "no armature data"
                       : animationData == nullptr ? "no animation data"
                                                  : "no movement");
        return false;
    }
    return true;
}

// Leaves the armature with a new animation and empty containers, so it also serves to build again
// over old contents. Each new object is autoreleased by its create call and is therefore retained
// here.
bool GXArmature::resetContents() {
    removeAllChildrenWithCleanup(true);
    drop(m_animation);
    m_animation = GXArmatureAnimation::create(this);
    if (m_animation == nullptr) return false;
    m_animation->retain();

    if (m_boneDictionary != nullptr) {
        GXDICT_FOREACH(m_boneDictionary, element) {
            static_cast<GXBone*>(element->getObject())->displayManager()->forgetArmature();
        }
    }
    drop(m_boneDictionary);
    m_boneDictionary = GXDictionary::create();
    m_boneDictionary->retain();
    drop(m_topBoneList);
    m_topBoneList = GXArray::createWithCapacity(1);
    m_topBoneList->retain();
    drop(m_textureAtlasDictionary);
    m_textureAtlasDictionary = GXDictionary::create();
    m_textureAtlasDictionary->retain();
    // This pointer is borrowed from the atlas dictionary just dropped, so it must not be kept.
    m_textureAtlas = nullptr;
    return true;
}

// Needs data that passed canBuild and the fresh containers of resetContents.
void GXArmature::buildFromData(GXArmatureData* armatureData, GXAnimationData* animationData) {
    m_animation->setAnimationData(animationData);
    m_armatureData = armatureData;
    m_version = armatureData->dataVersion;

    // The data's bone order: parents are built on demand before their children.
    std::vector<std::string> names;
    GXDICT_FOREACH(armatureData->bones, element) {
        names.emplace_back(static_cast<GXBoneData*>(element->getObject())->name);
    }
    for (const std::string& boneName : names) buildBone(boneName);

    // The starting pose comes from frame 0 of the first movement; a bone without a track there
    // keeps the state buildBone gave it.
    GXMovementData* movement = animationData->findMovement(animationData->movementNames.front());
    GXDICT_FOREACH(m_boneDictionary, element) {
        auto* bone = static_cast<GXBone*>(element->getObject());
        GXMovementBoneData* track = movement != nullptr ? movement->findMovementBone(bone->boneName()) : nullptr;
        if (track == nullptr || track->frames == nullptr || track->frames->count() == 0) continue;
        GXFrameData* frame = track->frameAt(0);
        bone->tweenData()->copyValues(frame);
        bone->showDisplayAtIndex(frame->displayIndex, false);
    }
    // A step of zero time applies the pose to the bones, so that the offset below is measured from
    // their placed images.
    update(0.0f);
    refreshOffsetPoint();
}

// The caller has already set m_name to kNewArmatureName, so the data is stored under the same key
// that is looked up here.
void GXArmature::useEmptyData(GXArmatureDataManager* manager) {
    // Empty armatures share the data registered by the first one: replacing it would leave
    // the earlier armatures pointing at released data.
    GXArmatureData* emptyArmature = manager->findArmatureData(kNewArmatureName);
    if (emptyArmature == nullptr) {
        emptyArmature = GXArmatureData::create();
        emptyArmature->name = m_name;
        manager->putArmatureData(m_name.c_str(), emptyArmature, "");
    }
    GXAnimationData* emptyAnimation = manager->findAnimationData(kNewArmatureName);
    if (emptyAnimation == nullptr) {
        emptyAnimation = GXAnimationData::create();
        emptyAnimation->name = m_name;
        manager->putAnimationData(m_name.c_str(), emptyAnimation, "");
    }
    m_armatureData = emptyArmature;
    m_animation->setAnimationData(emptyAnimation);
}

// Returns the existing bone when there is one, which makes the order of names harmless. If "hand"
// with parent "arm" comes first, "arm" is built inside that call, and its own later turn only
// finds it.
GXBone* GXArmature::buildBone(const std::string& name) {
    if (GXBone* existing = findBone(name.c_str())) return existing;
    GXBoneData* data = m_armatureData != nullptr ? m_armatureData->findBone(name) : nullptr;
    if (data == nullptr) return nullptr;

    GXBone* bone = nullptr;
    if (!data->parentName.empty()) {
        // A parent that cannot be built leaves the bone at the top.
        buildBone(data->parentName);
        bone = GXBone::create(name.c_str());
        if (bone == nullptr) return nullptr;
        attachBone(bone, data->parentName.c_str());
    } else {
        bone = GXBone::create(name.c_str());
        if (bone == nullptr) return nullptr;
        attachBone(bone, "");
    }
    bone->assignBoneData(data);
    bone->showDisplayAtIndex(-1, false);
    return bone;
}

GXBone* GXArmature::findBone(const char* name) const {
    if (name == nullptr || m_boneDictionary == nullptr) return nullptr;
    return static_cast<GXBone*>(m_boneDictionary->objectForKey(std::string_view(name)));
}

// An empty or unknown parent name puts the bone among the top bones. That list matters because
// update starts from it alone; other bones have to be reached through their parents.
void GXArmature::attachBone(GXBone* bone, const char* parentName) {
    if (bone == nullptr) return;
    GXBone* parent = parentName != nullptr && parentName[0] != '\0' ? findBone(parentName) : nullptr;
    if (parent != nullptr) {
        parent->linkChildBone(bone);
    } else {
        m_topBoneList->addObject(bone);
    }
    bone->attachToArmature(this);
    m_boneDictionary->setObject(bone, bone->boneName());
    // The bone becomes a child node of the armature even when it has a parent bone, since draw
    // goes through this one flat list.
    addChild(bone, bone->getZOrder(), bone->getTag());
}

void GXArmature::detachBone(GXBone* bone, bool recursion) {
    if (bone == nullptr) return;
    // The removals below may give up the last other references, so the bone is held until the end.
    bone->retain();
    bone->attachToArmature(nullptr);
    bone->unlinkFromParentBone(recursion);
    if (m_topBoneList->containsObject(bone)) m_topBoneList->removeObject(bone);
    // Another bone may have taken over the name, and its entry must stay.
    if (m_boneDictionary->objectForKey(bone->boneName()) == bone)
        m_boneDictionary->removeObjectForKey(bone->boneName());
    removeChild(bone, true);
    bone->release();
}

// A null name only cuts the old link. An unknown name, or the bone's own, moves it to the top
// bones.
void GXArmature::reparentBone(GXBone* bone, const char* parentName) {
    if (bone == nullptr) return;
    bone->retain();
    if (GXBone* oldParent = bone->parentBone()) {
        if (oldParent->childBones() != nullptr) oldParent->childBones()->removeObject(bone);
        bone->setParentBone(nullptr);
    }
    if (parentName != nullptr) {
        if (GXBone* parent = findBone(parentName); parent != nullptr && parent != bone) {
            parent->linkChildBone(bone);
            // A bone with a parent must not stay in the top list, or update would reach it twice.
            if (m_topBoneList->containsObject(bone)) m_topBoneList->removeObject(bone);
        } else if (!m_topBoneList->containsObject(bone)) {
            m_topBoneList->addObject(bone);
        }
    }
    bone->release();
}

void GXArmature::setArmatureAnimation(GXArmatureAnimation* animation) {
    if (animation == m_animation) return;
    // The new animation is retained before the old one is released, in case the old one held the
    // last reference to it.
    if (animation != nullptr) animation->retain();
    drop(m_animation);
    m_animation = animation;
}

// The new parent is stored first and the bones are attached again afterwards, so they see it
// during attachment.
void GXArmature::setParentBone(GXBone* parentBone) {
    m_parentBone = parentBone;
    if (m_boneDictionary == nullptr) return;
    GXDICT_FOREACH(m_boneDictionary, element) { static_cast<GXBone*>(element->getObject())->attachToArmature(this); }
}

void GXArmature::onEnter() {
    GXNodeRGBA::onEnter();
    scheduleUpdate();
}

void GXArmature::onExit() {
    GXNodeRGBA::onExit();
    unscheduleUpdate();
}

void GXArmature::update(float dt) {
    // The animation goes first, so the bones work with the values of this step and not the
    // previous one.
    if (m_animation != nullptr) m_animation->update(dt);
    if (m_topBoneList != nullptr) {
        for (GXObject* object : *m_topBoneList) static_cast<GXBone*>(object)->update(dt);
    }
    // Cleared only after the bones have updated, so the flag stays set for them throughout the
    // pass.
    m_armatureTransformDirty = false;
}

// While nothing has changed the stored matrix is returned. A rebuild takes in the offset point and
// raises the armature's own flag, which lasts until the end of the next update.
GXAffineTransform GXArmature::nodeToParentTransform() {
    if (!m_bTransformDirty) return m_sTransform;
    m_armatureTransformDirty = true;
    return rebuildNodeToParentTransform(&m_offsetPoint);
}

// Moves the origin to the lower corner of the images' box and sets the anchor to the old origin. A
// box at (-30,-10) sized 100 × 50 gives the offset (30,10) and the anchor (0.3,0.2). An empty box
// keeps its anchor, as the division would be by zero.
void GXArmature::refreshOffsetPoint() {
    const GXRect rect = boundingBox();
    setContentSize(rect.size);
    m_offsetPoint = GXPoint(-rect.origin.x, -rect.origin.y);
    if (rect.size.width != 0.0f && rect.size.height != 0.0f) {
        setAnchorPoint(GXPoint(m_offsetPoint.x / rect.size.width, m_offsetPoint.y / rect.size.height));
    }
    // boundingBox may have just rebuilt the matrix with the old offset, so it is marked for
    // another rebuild.
    m_bTransformDirty = true;
}

GXRect GXArmature::boundingBox() {
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    bool first = true;
    if (m_pChildren != nullptr) {
        for (GXObject* object : *m_pChildren) {
            auto* bone = dynamic_cast<GXBone*>(object);
            if (bone == nullptr) continue;
            const GXRect r = bone->displayManager()->displayBoundingBox();
            if (r.size.width == 0.0f || r.size.height == 0.0f) continue;
            // The first box sets the limits instead of being merged with the zeros, which would
            // pull the origin in. Boxes (10,10,20,20) and (40,0,10,10) give (10,0,40,30); merged
            // with the zeros, the left edge would be 0.
            if (first) {
                minX = r.origin.x;
                minY = r.origin.y;
                maxX = r.origin.x + r.size.width;
                maxY = r.origin.y + r.size.height;
                first = false;
            } else {
                minX = std::min(minX, r.origin.x);
                minY = std::min(minY, r.origin.y);
                maxX = std::max(maxX, r.origin.x + r.size.width);
                maxY = std::max(maxY, r.origin.y + r.size.height);
            }
        }
    }
    // The union is in the armature's own space and is returned in its parent's. With no visible
    // image it starts as an empty rectangle.
    return rectApplyAffineTransform(GXRect(minX, minY, maxX - minX, maxY - minY), nodeToParentTransform());
}

// The children are not visited here, because draw goes through them itself. They are sorted first
// so that batches form in drawing order.
void GXArmature::visit() {
    if (!m_bVisible) return;
    mxGLPushMatrix();
    const bool gridActive = m_pGrid != nullptr && m_pGrid->isActive();
    if (gridActive) m_pGrid->beforeDraw();
    transform();
    sortAllChildren();
    draw();
    m_uOrderOfArrival = 0;
    if (gridActive) m_pGrid->afterDraw(this);
    mxGLPopMatrix();
}

// Sets program, uniforms and blend for the batches. It is repeated after a foreign node has drawn,
// since that node may have changed them.
void GXArmature::drawSetup() {
    enableCachedServerState(static_cast<unsigned int>(m_eGLServerState));
    if (m_pShaderProgram != nullptr) {
        m_pShaderProgram->use();
        m_pShaderProgram->setUniformsForBuiltins();
    }
    setCachedBlendFunc(m_blendFunc.src, m_blendFunc.dst);
}

// Draws and empties the atlas but leaves the pointer as it is, so the same atlas can be filled
// again.
void GXArmature::flush(GXTextureAtlas*& atlas) {
    if (atlas == nullptr) return;
    atlas->drawQuads();
    atlas->removeAllQuads();
}

// Consecutive images from one atlas are drawn together. For images from A, A and B, the first two
// gather in A, the third flushes A and starts B, and the end flushes B. Only the outermost
// armature does the setup and the last flush; a nested one leaves its remaining quads to its
// owner.
void GXArmature::draw() {
    const bool topLevel = m_parentBone == nullptr;
    if (topLevel) drawSetup();
    if (m_pChildren == nullptr) return;

    for (GXObject* object : *m_pChildren) {
        auto* bone = dynamic_cast<GXBone*>(object);
        GXNode* node = bone != nullptr ? bone->displayNode() : static_cast<GXNode*>(object);
        if (node == nullptr) continue;

        const int type = bone != nullptr ? bone->displayNodeType() : kDisplayNone;
        if (type == kDisplaySprite) {
            auto* skin = static_cast<GXSkin*>(node);
            GXTextureAtlas* atlas = skin->getTextureAtlas();
            // A bare skin has no image to draw.
            if (atlas == nullptr) continue;
            const _gxBlendFunc blend = bone->getBlendFunc();
            const bool blendDiffers = !sameBlend(blend, m_blendFunc);
            // Waiting quads are drawn before a change of atlas or blend, so they keep their order
            // and are drawn with the blend they were gathered under.
            if (m_textureAtlas != nullptr && (atlas != m_textureAtlas || blendDiffers)) flush(m_textureAtlas);
            m_textureAtlas = atlas;
            // A full atlas doubles before the next quad: 4 becomes 8, and a capacity of 0 becomes
            // 4.
            if (atlas->getTotalQuads() == atlas->getCapacity() &&
                !atlas->resizeCapacity(std::max(atlas->getCapacity() * 2, 4u))) {
                // Out of memory: this frame's drawing ends here.
                return;
            }
            skin->updateTransform();
            // An image with its own blend is drawn alone: its quad goes out under that blend, then
            // the armature's blend returns for the following images.
            if (blendDiffers) {
                setCachedBlendFunc(blend.src, blend.dst);
                flush(m_textureAtlas);
                setCachedBlendFunc(m_blendFunc.src, m_blendFunc.dst);
            }
        } else if (type == kDisplayArmature) {
            auto* nested = static_cast<GXArmature*>(node);
            // The nested armature goes on filling the atlas being filled; it flushes it itself
            // when its first image needs another one.
            if (m_textureAtlas != nullptr) nested->setTextureAtlas(m_textureAtlas);
            nested->draw();
            // Takes over whatever atlas the nested armature ended with, since it may still hold
            // undrawn quads.
            m_textureAtlas = nested->textureAtlas();
        } else {
            // Quads gathered so far must be drawn before the other node, or they would appear on
            // top of it.
            flush(m_textureAtlas);
            node->visit();
            drawSetup();
        }
    }

    if (m_textureAtlas != nullptr && topLevel) flush(m_textureAtlas);
}

// Asks upwards until it reaches the outermost armature, which keeps one atlas per texture name and
// creates it on first use. Null comes back for a null texture or a failed creation.
GXTextureAtlas* GXArmature::atlasForTexture(GXTexture2D* texture) {
    if (texture == nullptr) return nullptr;
    if (m_parentBone != nullptr && m_parentBone->armature() != nullptr && m_parentBone->armature() != this) {
        return m_parentBone->armature()->atlasForTexture(texture);
    }
    if (m_textureAtlasDictionary == nullptr) return nullptr;
    const int key = static_cast<int>(texture->getName());
    auto* atlas = static_cast<GXTextureAtlas*>(m_textureAtlasDictionary->objectForKey(key));
    if (atlas == nullptr) {
        atlas = GXTextureAtlas::create(texture, 4);
        if (atlas == nullptr) return nullptr;
        m_textureAtlasDictionary->setObject(atlas, key);
    }
    return atlas;
}

void GXArmature::drawColliderContours() {
    if (m_boneDictionary == nullptr) return;
    GXDICT_FOREACH(m_boneDictionary, element) {
        GXArray* bodies = static_cast<GXBone*>(element->getObject())->colliderBodies();
        if (bodies == nullptr) continue;
        for (GXObject* object : *bodies) {
            GXArray* vertices = static_cast<ColliderBody*>(object)->calculatedVertices();
            if (vertices == nullptr || vertices->count() == 0) continue;
            // The vertices are separate objects, so their coordinates are copied into one
            // contiguous array for drawPoly.
            std::vector<GXPoint> points;
            points.reserve(vertices->count());
            for (GXObject* v : *vertices) {
                auto* vertex = static_cast<GXContourVertex2*>(v);
                points.emplace_back(vertex->x, vertex->y);
            }
            drawPoly(points.data(), static_cast<unsigned int>(points.size()), true);
        }
    }
}

}  // namespace gx::extension
