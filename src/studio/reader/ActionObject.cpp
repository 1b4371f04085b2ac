/*
 * Loads one named action and keeps its nodes on a common unit time. Either loader creates the
 * nodes, lets each read its frames and find its widget, and then passes on the unit time, which
 * makes the node build its playable action. The total time is worked out from the nodes' frame
 * ranges, so it has to be refreshed after nodes are added or the unit time changes.
 */
#include "studio/reader/ActionObject.h"

#include "engine/GXArray.h"
#include "engine/GXDirector.h"
#include "engine/GXMacros.h"
#include "engine/GXScheduler.h"
#include "studio/reader/ActionNode.h"
#include "studio/reader/GxbLoader.h"
#include "studio/reader/JsonFieldHelper.h"
#include "studio/reader/WidgetReader.h"

#include <string>

#include <algorithm>

namespace gx::extension {

ActionObject::ActionObject() {
    m_actionNodes = gx::GXArray::create();
    m_actionNodes->retain();
    m_scheduler = gx::GXDirector::sharedDirector()->getScheduler();
    GX_SAFE_RETAIN(m_scheduler);
}

ActionObject::~ActionObject() {
    GX_SAFE_RELEASE(m_actionNodes);
    GX_SAFE_RELEASE(m_scheduler);
}

void ActionObject::initFromJson(const rapidjson::Value& object, gx::GXObject* root) {
    JsonFieldHelper* json = JsonFieldHelper::sharedInstance();
    m_name = json->getStringValue(object, "name", "");
    m_loop = json->getBoolValue(object, "loop");
    // There are no nodes yet, so this only stores the value; each node receives it in the loop
    // below.
    setUnitTime(json->getFloatValue(object, "unittime"));
    const int nodes = json->getArrayCount(object, "actionnodelist");
    for (int i = 0; i < nodes; ++i) {
        auto* node = new ActionNode();
        node->initFromJson(json->getArrayMemberItem(object, "actionnodelist", i), root);
        // Must follow the node's init: the build needs both the frames and the widget.
        node->setUnitTime(m_unitTime);
        m_actionNodes->addObject(node);
        node->release();
    }
    updateTotalTime();
}

// Nodes are created only after all members are scanned, so a "unittime" that comes after
// "actionnodelist" still reaches them.
void ActionObject::initFromBinary(GxbLoader* loader, const GxbNode* node, gx::GXObject* root) {
    if (loader == nullptr || node == nullptr) return;
    const GxbNode* nodeList = nullptr;
    const int members = node->childCount(*loader);
    for (int i = 0; i < members; ++i) {
        const GxbNode* member = node->child(*loader, i);
        const std::string key = member->getName(*loader);
        const char* value = member->getValue(*loader);
        if (key == "name") {
            m_name = value;
        } else if (key == "loop") {
            m_loop = WidgetReader::valueToBool(value);
        } else if (key == "unittime") {
            setUnitTime(WidgetReader::valueToFloat(value));
        } else if (key == "actionnodelist") {
            nodeList = member;
        }
    }
    if (nodeList == nullptr) return;
    const int nodes = nodeList->childCount(*loader);
    for (int i = 0; i < nodes; ++i) {
        auto* actionNode = new ActionNode();
        actionNode->initFromBinary(loader, nodeList->child(*loader, i), root);
        actionNode->setUnitTime(m_unitTime);
        m_actionNodes->addObject(actionNode);
        actionNode->release();
    }
    updateTotalTime();
}

void ActionObject::setUnitTime(float seconds) {
    m_unitTime = seconds;
    for (gx::GXObject* node : *m_actionNodes) static_cast<ActionNode*>(node)->setUnitTime(m_unitTime);
    updateTotalTime();
}

// Measures each node from its own first key frame, not from frame 0. Nodes covering frames 0 to 30
// and 10 to 50 have spans of 30 and 40, so a unit time of 0.1 gives 4 seconds. Without nodes the
// total is 0.
void ActionObject::updateTotalTime() {
    double longest = 0.0;
    for (gx::GXObject* object : *m_actionNodes) {
        auto* node = static_cast<ActionNode*>(object);
        longest = std::max(longest, static_cast<double>(node->getLastFrameIndex()) - node->getFirstFrameIndex());
    }
    m_totalTime = static_cast<float>(longest) * m_unitTime;
}

}  // namespace gx::extension
