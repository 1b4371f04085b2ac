/*
 * Turns the key frames of one widget into engine actions. Loading sorts frames by type into
 * separate lists and then looks up the widget by tag; setting the unit time afterwards builds the
 * combined action that play needs. Playback and seeking are separate paths over the same lists:
 * play runs the prebuilt spawn through the engine, while updateToTime makes short-lived actions
 * and applies them at once. Both walk a list from front to back and count on its frame numbers
 * rising.
 */
#include "studio/reader/ActionNode.h"

#include "engine/GXArray.h"
#include "engine/GXMacros.h"
#include "engine/actions/GXSequence.h"
#include "engine/actions/GXSpawn.h"
#include "engine/base_nodes/GXNode.h"
#include "studio/gui/Widget.h"
#include "studio/gui/WidgetFinder.h"
#include "studio/reader/ActionFrame.h"
#include "studio/reader/GxbLoader.h"
#include "studio/reader/JsonFieldHelper.h"
#include "studio/reader/WidgetReader.h"

#include <algorithm>
#include <vector>

namespace gx::extension {

namespace {

// The cast is unchecked: addFrame puts only ActionFrame objects into the lists, and callers keep
// the index below the list's count.
ActionFrame* frameAt(gx::GXArray* list, unsigned int index) {
    return static_cast<ActionFrame*>(list->objectAtIndex(index));
}

}  // namespace

ActionNode::ActionNode() {
    m_frameLists = gx::GXArray::create();
    m_frameLists->retain();
    // The lists are added in FrameType order, so a type's value is also its position here. They
    // exist from the start, empty or not, which is why the loops over the types don't test
    // getFrameList for null.
    for (int i = 0; i < kKeyframeMax; ++i) m_frameLists->addObject(gx::GXArray::create());
}

ActionNode::~ActionNode() {
    GX_SAFE_RELEASE(m_frameLists);
    GX_SAFE_RELEASE(m_runningAction);
    GX_SAFE_RELEASE(m_spawn);
}

gx::GXArray* ActionNode::getFrameList(int frameType) const {
    if (frameType < 0 || frameType >= kKeyframeMax) return nullptr;
    return static_cast<gx::GXArray*>(m_frameLists->objectAtIndex(static_cast<unsigned int>(frameType)));
}

// Appends without sorting, so the frames keep file order. The frame's own type picks the list and
// must be below kKeyframeMax, since getFrameList gives null for others.
void ActionNode::addFrame(ActionFrame* frame, int frameIndex, int easingType, const std::vector<float>& parameters) {
    frame->setEasingType(easingType);
    frame->setEasingParameters(parameters);
    frame->setFrameIndex(frameIndex);
    getFrameList(frame->getFrameType())->addObject(frame);
    // The list now holds the frame; this drops the reference that came from new, so callers must
    // not release it again.
    frame->release();
}

// One entry can give up to five frames, all with the same number, easing and parameters. The tag
// has to be read before attachToRoot, which searches by it.
void ActionNode::initFromJson(const rapidjson::Value& object, gx::GXObject* root) {
    JsonFieldHelper* json = JsonFieldHelper::sharedInstance();
    m_actionTag = json->getIntValue(object, "ActionTag");
    const int entries = json->getArrayCount(object, "actionframelist");
    for (int i = 0; i < entries; ++i) {
        const rapidjson::Value& entry = json->getArrayMemberItem(object, "actionframelist", i);
        const int frameIndex = json->getIntValue(entry, "frameid");
        const int easingType = json->getIntValue(entry, "tweenType");
        std::vector<float> parameters;
        const int parameterCount = json->getArrayCount(entry, "tweenParameter");
        for (int p = 0; p < parameterCount; ++p) parameters.push_back(json->getFloatItem(entry, "tweenParameter", p));
        addJsonFrames(entry, frameIndex, easingType, parameters);
    }
    attachToRoot(root);
}

void ActionNode::addJsonFrames(const rapidjson::Value& entry, int frameIndex, int easingType,
                               const std::vector<float>& parameters) {
    JsonFieldHelper* json = JsonFieldHelper::sharedInstance();
    // The first member of a group decides whether a frame is made: "positiony", "scaley", "colorg"
    // or "colorb" alone adds nothing.
    if (json->hasMember(entry, "positionx")) {
        auto* frame = new ActionMoveFrame();
        frame->setPosition(
            gx::GXPoint(json->getFloatValue(entry, "positionx"), json->getFloatValue(entry, "positiony")));
        addFrame(frame, frameIndex, easingType, parameters);
    }
    if (json->hasMember(entry, "scalex")) {
        auto* frame = new ActionScaleFrame();
        frame->setScaleX(json->getFloatValue(entry, "scalex"));
        frame->setScaleY(json->getFloatValue(entry, "scaley"));
        addFrame(frame, frameIndex, easingType, parameters);
    }
    if (json->hasMember(entry, "rotation")) {
        auto* frame = new ActionRotationFrame();
        frame->setRotation(json->getFloatValue(entry, "rotation"));
        addFrame(frame, frameIndex, easingType, parameters);
    }
    if (json->hasMember(entry, "opacity")) {
        auto* frame = new ActionFadeFrame();
        frame->setOpacity(json->getIntValue(entry, "opacity"));
        addFrame(frame, frameIndex, easingType, parameters);
    }
    if (json->hasMember(entry, "colorr")) {
        auto* frame = new ActionTintFrame();
        gx::gxColor3B color;
        // The cast keeps the low eight bits, so 300 would become 44; values are expected within 0
        // to 255.
        color.r = static_cast<unsigned char>(json->getIntValue(entry, "colorr"));
        color.g = static_cast<unsigned char>(json->getIntValue(entry, "colorg"));
        color.b = static_cast<unsigned char>(json->getIntValue(entry, "colorb"));
        frame->setColor(color);
        addFrame(frame, frameIndex, easingType, parameters);
    }
}

// The members are scanned first and the frames read afterwards, so the tag and the frame list may
// come in either order. If "actionframelist" occurs twice, the last one is used.
void ActionNode::initFromBinary(GxbLoader* loader, const GxbNode* node, gx::GXObject* root) {
    if (loader == nullptr || node == nullptr) return;
    const GxbNode* frameList = nullptr;
    const int members = node->childCount(*loader);
    for (int i = 0; i < members; ++i) {
        const GxbNode* member = node->child(*loader, i);
        const std::string key = member->getName(*loader);
        if (key == "ActionTag") {
            m_actionTag = WidgetReader::valueToInt(member->getValue(*loader));
        } else if (key == "actionframelist") {
            frameList = member;
        }
    }
    // The frame number, easing, x and scale x carry over from one entry to the next.
    BinaryFrameValues carried;
    const int entries = frameList != nullptr ? frameList->childCount(*loader) : 0;
    for (int e = 0; e < entries; ++e) readBinaryFrames(loader, frameList->child(*loader, e), carried);
    attachToRoot(root);
}

// Works in a single pass where order matters: a frame is made as soon as its completing member is
// met, from what has been read up to then. With x 40 and y 10 in one entry and only y 30 in the
// next, the second move frame goes to (40, 30). A "tweenType" placed after "positiony" no longer
// affects that move frame, only later ones. Easing parameters, unlike the type, start empty in
// each entry.
void ActionNode::readBinaryFrames(GxbLoader* loader, const GxbNode* entry, BinaryFrameValues& v) {
    std::vector<float> parameters;
    int green = -1;
    int blue = -1;
    const int count = entry->childCount(*loader);
    for (int m = 0; m < count; ++m) {
        const GxbNode* member = entry->child(*loader, m);
        const std::string key = member->getName(*loader);
        const char* value = member->getValue(*loader);
        if (key == "frameid") {
            v.frameIndex = WidgetReader::valueToInt(value);
        } else if (key == "tweenType") {
            v.easingType = WidgetReader::valueToInt(value);
        } else if (key == "tweenParameter") {
            parameters.clear();
            const int values = member->childCount(*loader);
            for (int i = 0; i < values; ++i) {
                parameters.push_back(WidgetReader::valueToFloat(member->child(*loader, i)->getValue(*loader)));
            }
        } else if (key == "positionx") {
            v.x = WidgetReader::valueToFloat(value);
        } else if (key == "scalex") {
            v.scaleX = WidgetReader::valueToFloat(value);
        } else if (key == "colorg") {
            green = WidgetReader::valueToInt(value);
        } else if (key == "colorb") {
            blue = WidgetReader::valueToInt(value);
        } else if (ActionFrame* frame = binaryFrame(key, value, v, green, blue)) {
            addFrame(frame, v.frameIndex, v.easingType, parameters);
        }
    }
}

// The returned frame carries only its value and still belongs to the caller; addFrame gives it
// number and easing and takes it over.
ActionFrame* ActionNode::binaryFrame(const std::string& key, const char* value, const BinaryFrameValues& v, int green,
                                     int blue) {
    if (key == "positiony") {
        auto* frame = new ActionMoveFrame();
        frame->setPosition(gx::GXPoint(v.x, WidgetReader::valueToFloat(value)));
        return frame;
    }
    if (key == "scaley") {
        auto* frame = new ActionScaleFrame();
        frame->setScaleX(v.scaleX);
        frame->setScaleY(WidgetReader::valueToFloat(value));
        return frame;
    }
    if (key == "rotation") {
        auto* frame = new ActionRotationFrame();
        frame->setRotation(WidgetReader::valueToFloat(value));
        return frame;
    }
    if (key == "opacity") {
        auto* frame = new ActionFadeFrame();
        frame->setOpacity(WidgetReader::valueToInt(value));
        return frame;
    }
    // Red completes the colour, so "colorg" and "colorb" must come before it in the entry to
    // count.
    if (key == "colorr") {
        auto* frame = new ActionTintFrame();
        frame->setColor(gx::gxColor3B{static_cast<unsigned char>(WidgetReader::valueToInt(value)),
                                      static_cast<unsigned char>(green), static_cast<unsigned char>(blue)});
        return frame;
    }
    return nullptr;
}

// Durations are fixed when the actions are made, so a new unit time only takes effect through a
// rebuild. Without a widget the value is just stored.
void ActionNode::setUnitTime(float seconds) {
    m_unitTime = seconds;
    rebuildAction();
}

gx::GXSpawn* ActionNode::rebuildAction() {
    if (m_target == nullptr) return nullptr;
    gx::GXArray* sequences = gx::GXArray::create();
    for (int type = 0; type < kKeyframeMax; ++type) {
        gx::GXArray* list = getFrameList(type);
        if (list->count() == 0) continue;
        gx::GXArray* actions = gx::GXArray::create();
        for (unsigned int i = 0; i < list->count(); ++i) {
            ActionFrame* frame = frameAt(list, i);
            gx::GXActionInterval* action = nullptr;
            if (i == 0) {
                // The first key frame has nothing to move from, so it takes no time and sets the
                // starting value; its own number adds no delay.
                action = frame->getAction(0.0f);
            } else {
                ActionFrame* previous = frameAt(list, i - 1);
                // The gap to the previous key frame in seconds: frames 10 and 25 at a unit time of
                // 0.1 give 1.5.
                const float duration =
                    static_cast<float>(static_cast<double>(frame->getFrameIndex()) - previous->getFrameIndex()) *
                    m_unitTime;
                action = frame->getAction(duration, previous);
            }
            if (action != nullptr) actions->addObject(action);
        }
        gx::GXSequence* sequence = gx::GXSequence::create(actions);
        if (sequence != nullptr) sequences->addObject(sequence);
    }
    gx::GXSpawn* spawn = gx::GXSpawn::create(sequences);
    // The running action was made from the old spawn, so it is let go here; isDone then reports
    // true until the next play.
    GX_SAFE_RELEASE_NULL(m_runningAction);
    // The new spawn is retained before the old one is released. If it is null, m_spawn becomes
    // null too and play does nothing.
    GX_SAFE_RETAIN(spawn);
    GX_SAFE_RELEASE(m_spawn);
    m_spawn = spawn;
    return m_spawn;
}

void ActionNode::play() {
    if (m_target == nullptr || m_spawn == nullptr) return;
    GX_SAFE_RELEASE_NULL(m_runningAction);
    // Each play wraps the spawn in a sequence of its own, so stop and isDone have an object for
    // this run while m_spawn stays available for the next.
    m_runningAction = gx::GXSequence::create(m_spawn, nullptr);
    GX_SAFE_RETAIN(m_runningAction);
    runOnTarget();
}

void ActionNode::runOnTarget() {
    if (m_target == nullptr || m_runningAction == nullptr) return;
    m_target->runAction(m_runningAction);
}

void ActionNode::stop() {
    if (m_target == nullptr || m_runningAction == nullptr) return;
    // The reference is kept after stopping, so isDone goes on asking this action.
    m_target->stopAction(m_runningAction);
}

bool ActionNode::isDone() { return m_runningAction == nullptr || m_runningAction->isDone(); }

gx::GXNode* ActionNode::getTarget() { return m_target; }

// Only sets the target and builds no action; rebuildAction or setUnitTime has to follow before
// play can work. A null root, or one that is not a widget, changes nothing.
void ActionNode::attachToRoot(gx::GXObject* root) {
    auto* widget = dynamic_cast<gx::ui::Widget*>(root);
    if (widget == nullptr) return;
    gx::ui::Widget* found = gx::ui::WidgetFinder::findByActionTag(widget, m_actionTag);
    if (found != nullptr) m_target = found;
}

void ActionNode::applyFrame(float duration, float fraction, ActionFrame* previous, ActionFrame* frame) {
    if (frame == nullptr) return;
    gx::GXActionInterval* action = frame->getAction(duration, previous);
    if (action == nullptr || m_target == nullptr) return;
    // Starting the action takes the widget's present state as the origin, so the result depends on
    // what was applied just before.
    action->startWithTarget(m_target);
    action->update(fraction);
}

// Each list is handled on its own and stops at its first key frame at or after the time. A list
// whose frames all lie earlier changes neither the widget nor the result; otherwise the last list
// handled decides the result.
bool ActionNode::updateToTime(float time) {
    bool result = false;
    for (int type = 0; type < kKeyframeMax; ++type) {
        gx::GXArray* list = getFrameList(type);
        for (unsigned int i = 0; i < list->count(); ++i) {
            ActionFrame* frame = frameAt(list, i);
            const float frameTime = static_cast<float>(frame->getFrameIndex()) * m_unitTime;
            // An exact match needs no blending; a time that misses by a rounding error falls into
            // the interpolation below with nearly the same outcome.
            if (frameTime == time) {
                applyFrame(1.0f, 1.0f, nullptr, frame);
                result = true;
                break;
            }
            if (frameTime > time) {
                if (i == 0) {
                    applyFrame(1.0f, 1.0f, nullptr, frame);
                    result = false;
                } else {
                    ActionFrame* previous = frameAt(list, i - 1);
                    const float previousTime = static_cast<float>(previous->getFrameIndex()) * m_unitTime;
                    const float duration = frameTime - previousTime;
                    // Puts the widget fully at the previous key frame first, because the next
                    // action blends from the widget's current state.
                    applyFrame(duration, 1.0f, nullptr, previous);
                    // The loop has passed the previous frame, so previousTime < time < frameTime
                    // and the divisor is above zero. Key frames at 1.0 and 2.0 seconds and a time
                    // of 1.25 give the fraction 0.25.
                    applyFrame(duration, (time - previousTime) / duration, previous, frame);
                    result = true;
                }
                break;
            }
        }
    }
    return result;
}

int ActionNode::getFirstFrameIndex() {
    int first = 99999;
    bool any = false;
    for (int type = 0; type < kKeyframeMax; ++type) {
        gx::GXArray* list = getFrameList(type);
        if (list->count() == 0) continue;
        any = true;
        // Only the head of the list is looked at, which is its smallest number as long as the
        // frames are in rising order; getLastFrameIndex relies on the same for the tail.
        first = std::min(first, frameAt(list, 0)->getFrameIndex());
    }
    return any ? first : 0;
}

int ActionNode::getLastFrameIndex() {
    int last = -1;
    bool any = false;
    for (int type = 0; type < kKeyframeMax; ++type) {
        gx::GXArray* list = getFrameList(type);
        if (list->count() == 0) continue;
        any = true;
        last = std::max(last, frameAt(list, list->count() - 1)->getFrameIndex());
    }
    return any ? last : 0;
}

}  // namespace gx::extension
