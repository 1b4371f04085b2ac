/*
 * Makes a tag record in two steps, construction and then init, which stores the tag and cannot
 * fail.
 */
#include "studio/reader/TimelineActionData.h"

namespace studio::timeline {

TimelineActionData* TimelineActionData::create(int actionTag) {
    return gx::gxCreateWith(new TimelineActionData(), [&](TimelineActionData* d) { return d->init(actionTag); });
}

bool TimelineActionData::init(int actionTag) {
    m_actionTag = actionTag;
    return true;
}

}  // namespace studio::timeline
