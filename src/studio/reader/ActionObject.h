#pragma once
// One named timeline action of a GUI file: a timeline (ActionNode) per widget it animates,
// sharing one unit time. Keeps a reference to the director's scheduler for its lifetime.

#include "engine/GXObject.h"

#include <rapidjson/document.h>

#include <string>

namespace gx {
class GXArray;
class GXScheduler;
}  // namespace gx

namespace gx::extension {

class GxbLoader;
class GxbNode;

class ActionNode;

class ActionObject : public gx::GXObject {
public:
    ActionObject();
    ~ActionObject() override;
    ActionObject(const ActionObject&) = delete;
    ActionObject& operator=(const ActionObject&) = delete;

    // Reads one element of the "animation" section's "actionlist"; its nodes find their
    // widgets under `root`.
    void initFromJson(const rapidjson::Value& object, gx::GXObject* root);
    // The same from a gxb node: "loop" is true only for 1, the unit time stays 0.1 without
    // "unittime", the last "actionnodelist" gives the nodes.
    void initFromBinary(GxbLoader* loader, const GxbNode* node, gx::GXObject* root);
    // Stores the seconds per timeline frame and hands them to every node.
    void setUnitTime(float seconds);

    const std::string& getName() const { return m_name; }
    bool getLoop() const { return m_loop; }
    float getUnitTime() const { return m_unitTime; }
    // The longest node span in frames times the unit time.
    float getTotalTime() const { return m_totalTime; }
    gx::GXArray* getActionNodes() const { return m_actionNodes; }

private:
    void updateTotalTime();

    gx::GXArray* m_actionNodes = nullptr;
    std::string m_name;
    bool m_loop = false;
    float m_unitTime = 0.1f;
    float m_totalTime = 0.0f;
    gx::GXScheduler* m_scheduler = nullptr;
};

}  // namespace gx::extension
