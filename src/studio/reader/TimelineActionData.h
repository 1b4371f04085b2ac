#pragma once
// The record a widget built from a GUI file keeps of its action tag, the number that ties it
// to its timeline.

#include "engine/GXObject.h"

namespace studio::timeline {

class TimelineActionData : public gx::GXObject {
public:
    // A new autoreleased record holding the tag.
    static TimelineActionData* create(int actionTag);

    virtual void setActionTag(int actionTag) { m_actionTag = actionTag; }
    virtual int getActionTag() const { return m_actionTag; }
    virtual bool init(int actionTag);

private:
    int m_actionTag = 0;
};

}  // namespace studio::timeline
