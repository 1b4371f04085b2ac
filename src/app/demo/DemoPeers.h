#pragma once
// The demo's scripted service (peers/demo) and the program pointed at it: the web addresses,
// the offline-message server and a local base configuration whose only login server is the
// service's own.

#include "peers/demo/DemoService.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

class DemoPeers {
public:
    using Account = peers::demo::DemoService::Account;
    using Service = peers::demo::DemoService;

    static constexpr int kPartnerNumber = Service::kPartnerNumber;
    static constexpr const char* kPartnerName = Service::kPartnerName;
    static constexpr size_t kOfflineLineCount = std::size(Service::kOfflineLines);
    static constexpr const char* kPaymentResult = Service::kPaymentResult;
    static constexpr const char* kGamePagePath = Service::kGamePagePath;
    static constexpr const char* kTrialNumber = Service::kTrialNumber;
    static constexpr const char* kGuestNumber = Service::kGuestNumber;

    DemoPeers() = default;
    ~DemoPeers();
    DemoPeers(const DemoPeers&) = delete;
    DemoPeers& operator=(const DemoPeers&) = delete;

    // Points the configuration at the service; false (with the reason) when the local base
    // configuration could not be stored.
    bool install(std::string& error) { return pointAt(m_service, error); }
    // The same for any such service: the program's web roots, the offline-message server and
    // the base configuration stored for this launch (the one the web server serves applies
    // from the next launch only) all name `service`'s.
    static bool pointAt(const Service& service, std::string& error);

    const Account& account() const { return m_service.account(); }
    const Service& service() const { return m_service; }
    // The hall's directory, with the demo room served at `host`:`port`.
    void listRooms(const std::string& host, uint16_t port) { m_service.listRooms(host, port); }
    const peers::ServiceWebPeer& web() const { return m_service.web(); }
    const peers::PasswordRoutes& passwords() const { return m_service.passwords(); }
    // The demo user's favourite rooms, the demo room first (its server at `host`:`port`).
    void listFavorites(const std::string& host, uint16_t port) { m_service.listFavorites(host, port); }
    // Whether the web service hands out its trial account to a device without a saved login.
    void handOutTrialAccounts(bool on) { m_service.handOutTrialAccounts(on); }
    // Whether it hands out its guest account instead.
    void handOutGuestAccounts(bool on) { m_service.handOutGuestAccounts(on); }
    // Whether the service tells the program at launch that it is in review mode.
    void answerReviewMode(bool on) { m_service.answerReviewMode(on); }
    // The sounds the service serves from now on (a past debate's voice post, a game's sounds).
    void serveSounds(const peers::demo::DemoSounds& sounds) { m_service.serveSounds(sounds); }

private:
    Service m_service;
};
