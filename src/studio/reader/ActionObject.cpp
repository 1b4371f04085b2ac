#include "studio/reader/ActionObject.h"

#include "engine/GXArray.h"
#include "engine/GXDirector.h"
#include "engine/GXMacros.h"
#include "engine/GXScheduler.h"
#include "studio/reader/ActionNode.h"
#include "studio/reader/JsonFieldHelper.h"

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
    setUnitTime(json->getFloatValue(object, "unittime"));
    const int nodes = json->getArrayCount(object, "actionnodelist");
    for (int i = 0; i < nodes; ++i) {
        auto* node = new ActionNode();
        node->initFromJson(json->getArrayMemberItem(object, "actionnodelist", i), root);
        node->setUnitTime(m_unitTime);
        m_actionNodes->addObject(node);
        node->release();
    }
    updateTotalTime();
}

void ActionObject::setUnitTime(float seconds) {
    m_unitTime = seconds;
    for (gx::GXObject* node : *m_actionNodes) static_cast<ActionNode*>(node)->setUnitTime(m_unitTime);
    updateTotalTime();
}

void ActionObject::updateTotalTime() {
    double longest = 0.0;
    for (gx::GXObject* object : *m_actionNodes) {
        auto* node = static_cast<ActionNode*>(object);
        longest = std::max(longest, static_cast<double>(node->getLastFrameIndex()) - node->getFirstFrameIndex());
    }
    m_totalTime = static_cast<float>(longest) * m_unitTime;
}

}  // namespace gx::extension
