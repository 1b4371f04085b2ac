/*
 * Points process-wide settings (web roots, offline-message address, reachability status, stored
 * base configuration) at one demo service; the destructor resets the web roots and clears the
 * status.
 */
#include "app/demo/DemoPeers.h"

#include "core/login/OffChatSocketManager.h"
#include "core/session/FileHelperAPI.h"
#include "core/session/ServiceRoots.h"
#include "platform/foundation/TurnWatch.h"
#include "platform/http/Reachability.h"

DemoPeers::~DemoPeers() {
    ServiceRoots::reset();
    platform::Reachability::shared().clearStatus();
}

bool DemoPeers::pointAt(const Service& service, std::string& error) {
    const std::string root = service.web().baseUrl();
    ServiceRoots::pointAllAt(root);
    OffChatSocketManager::setServerAddress(service.offline().host(), service.offline().port());
    platform::Reachability::shared().setStatus(platform::Reachability::Status::ReachableViaWiFi);
    const platform::TurnWatch::Aside staging;  // the configuration the service gives, staged before the program runs
    // Only this step reports failure; by then the roots, address and status above are already set,
    // and a false return leaves them so.
    if (!FileHelperAPI::saveConfigFile2LocationDirToFile(service.baseConfig(), "baseconfig.xml")) {
        error = "cannot store the local base configuration";
        return false;
    }
    return true;
}
