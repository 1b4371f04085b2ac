#pragma once
// One widget's timeline: five lists of key frames (move, scale, rotation, tint, fade, each in
// file order) and the widget they drive, found by action tag under the root of its GUI file.
// The node turns its lists into one engine action that plays every list at once, or sets its
// widget to the state of any time of the timeline. Main thread only.

#include "engine/GXObject.h"

#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace gx {
class GXAction;
class GXArray;
class GXNode;
class GXSpawn;
}  // namespace gx

namespace gx::extension {

class ActionFrame;
class GxbLoader;
class GxbNode;

class ActionNode : public gx::GXObject {
public:
    ActionNode();
    ~ActionNode() override;
    ActionNode(const ActionNode&) = delete;
    ActionNode& operator=(const ActionNode&) = delete;

    // Sets the widget to its state at `time` seconds; false when the last non-empty list had
    // not reached its first key frame by then (see the definition for the walk).
    virtual bool updateToTime(float time);
    // Runs the built action on the widget; nothing without a widget or a built action.
    virtual void play();
    virtual void stop();
    // Reads the node's tag and key frames from one entry of an action's "actionnodelist",
    // then finds its widget under `root`.
    virtual void initFromJson(const rapidjson::Value& object, gx::GXObject* root);
    // The same from a gxb node: the members of each frame entry act in file order on what
    // came before them (index, easing, x and x scale carry over between entries; green and
    // blue start at -1, so a missing one gives 255).
    virtual void initFromBinary(GxbLoader* loader, const GxbNode* node, gx::GXObject* root);
    // Whether the action `play` started has finished; true when there is none.
    virtual bool isDone();
    // The widget this timeline drives, or null.
    virtual gx::GXNode* getTarget();
    // One sequence per non-empty list joined in a spawn (retained, replacing the last one);
    // null without a widget.
    virtual gx::GXSpawn* rebuildAction();
    virtual void runOnTarget();
    // The widget of the node's action tag under `root` (the root included) becomes the target;
    // when there is none the node keeps its earlier target.
    virtual void attachToRoot(gx::GXObject* root);
    // Starts the action reaching `frame` (after `previous`, lasting `duration`) on the target
    // and updates it once at `fraction`, without running anything over time.
    virtual void applyFrame(float duration, float fraction, ActionFrame* previous, ActionFrame* frame);

    // Stores the seconds per timeline frame and rebuilds the action.
    void setUnitTime(float seconds);
    float getUnitTime() const { return m_unitTime; }
    void setActionTag(int tag) { m_actionTag = tag; }
    int getActionTag() const { return m_actionTag; }
    // Smallest first and largest last key frame index over the non-empty lists; 0 when all
    // are empty.
    int getFirstFrameIndex();
    int getLastFrameIndex();

    // The key frames of one kind (FrameType), in order; null for another index.
    gx::GXArray* getFrameList(int frameType) const;
    gx::GXSpawn* getSpawn() const { return m_spawn; }
    gx::GXAction* getRunningAction() const { return m_runningAction; }

private:
    // Values a binary frame entry takes from the entries before it.
    struct BinaryFrameValues {
        int frameIndex = 0;
        int easingType = 0;
        float x = 0.0f;
        float scaleX = 0.0f;
    };
    // A new frame (which this node takes over) into the list of its type, with its easing and number.
    void addFrame(ActionFrame* frame, int frameIndex, int easingType, const std::vector<float>& parameters);
    // The frames of one JSON entry: move, scale, rotation, fade and tint, as the entry has them.
    void addJsonFrames(const rapidjson::Value& entry, int frameIndex, int easingType,
                       const std::vector<float>& parameters);
    // The frames of one binary entry; a frame is made at its last value (y, scale y, red).
    void readBinaryFrames(GxbLoader* loader, const GxbNode* entry, BinaryFrameValues& v);
    // The frame a binary member completes; null for other members.
    static ActionFrame* binaryFrame(const std::string& key, const char* value, const BinaryFrameValues& v, int green,
                                    int blue);
    float m_unitTime = 0.1f;
    int m_actionTag = 0;
    gx::GXNode* m_target = nullptr;  // not retained: the widget tree owns it
    gx::GXSpawn* m_spawn = nullptr;
    gx::GXAction* m_runningAction = nullptr;
    gx::GXArray* m_frameLists = nullptr;
};

}  // namespace gx::extension
