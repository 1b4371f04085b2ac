/*
 * Writes analytics calls to the service script as entries of the "analytics" service. The methods
 * are static and share no state, so neither the app key nor the version is remembered between
 * calls or attached to later events.
 */
#include "platform/services/MobClick.h"

#include "platform/services/ServiceScript.h"

namespace platform::services {

void MobClick::startWithAppkeyReportPolicyChannelId(const std::string& appKey, int reportPolicy,
                                                    const std::string& channelId) {
    ServiceScript::shared().record(
        "analytics", "start",
        Value::dictionary(
            {{"appKey", Value(appKey)}, {"reportPolicy", Value(reportPolicy)}, {"channelId", Value(channelId)}}));
}

void MobClick::setAppVersion(const std::string& version) {
    ServiceScript::shared().record("analytics", "setAppVersion", Value::dictionary({{"version", Value(version)}}));
}

void MobClick::setCrashReportEnabled(bool enabled) {
    ServiceScript::shared().record("analytics", "setCrashReportEnabled",
                                   Value::dictionary({{"enabled", Value(enabled)}}));
}

void MobClick::event(const std::string& eventId) {
    ServiceScript::shared().record("analytics", "event", Value::dictionary({{"eventId", Value(eventId)}}));
}

// Recorded under the same "event" name as a plain event; a reader of the record tells the kinds
// apart by the extra "label" key.
void MobClick::eventLabel(const std::string& eventId, const std::string& label) {
    ServiceScript::shared().record("analytics", "event",
                                   Value::dictionary({{"eventId", Value(eventId)}, {"label", Value(label)}}));
}

// The attributes stay nested under their own key, so one named "eventId" cannot collide with the
// event's id.
void MobClick::eventAttributes(const std::string& eventId, const Value& attributes) {
    ServiceScript::shared().record("analytics", "event",
                                   Value::dictionary({{"eventId", Value(eventId)}, {"attributes", attributes}}));
}

}  // namespace platform::services
