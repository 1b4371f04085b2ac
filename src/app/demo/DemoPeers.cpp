#include "app/demo/DemoPeers.h"

#include "core/login/OffChatSocketManager.h"
#include "core/session/FileHelperAPI.h"
#include "core/session/ServiceRoots.h"
#include "platform/http/Reachability.h"

DemoPeers::~DemoPeers() {
    ServiceRoots::reset();
    platform::Reachability::shared().clearStatus();
}

bool DemoPeers::install(std::string& error) {
    const std::string root = m_service.web().baseUrl();
    ServiceRoots::pointAllAt(root);
    OffChatSocketManager::setServerAddress(m_service.offline().host(), m_service.offline().port());
    platform::Reachability::shared().setStatus(platform::Reachability::Status::ReachableViaWiFi);
    if (!FileHelperAPI::saveConfigFile2LocationDirToFile(m_service.baseConfig(), "baseconfig.xml")) {
        error = "cannot store the local base configuration";
        return false;
    }
    return true;
}
