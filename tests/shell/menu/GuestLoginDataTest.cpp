// The guest-account request against the loopback web peer.
#include "shell/ScreenTestSupport.h"

#include "core/web/GuestLoginData.h"
#include "peers/web/GuestRoutes.h"
#include "peers/web/ServiceWebPeer.h"

namespace {

// Keeps every callback instead of the latest one, so tests can check how many arrived as well as
// what they held.
struct Recorder : GuestLoginDataDelegate {
    std::vector<std::string> received;
    std::vector<std::string> failures;
    void loadGuestLoginDataDidFailWithError(GuestLoginData&, const std::string& error) override {
        failures.push_back(error);
    }
    void loadGuestLoginDataDidReceiveData(GuestLoginData&, const std::string& text) override {
        received.push_back(text);
    }
};

// Holds the recorder for the whole test and sets it as delegate before any request starts.
struct GuestLoginDataTest : ScreenTest {
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<GuestLoginData> guest = GuestLoginData::make();
    GuestLoginDataTest() { guest->setDelegate(recorder); }
    // Either outcome ends the wait, so an unexpected failure shows up in the checks that follow
    // rather than as a timeout.
    bool settled() {
        return runUntil([&] { return !recorder->received.empty() || !recorder->failures.empty(); });
    }
};

}  // namespace

TEST_F(GuestLoginDataTest, WithoutAnAddressAsksTheWebRoot) {
    peers::ServiceWebPeer web;
    peers::GuestRoutes routes(web);
    routes.setAccount("900123", "gpw456");
    ServiceRoots::setWebRoot(web.baseUrl());
    guest->loadDataFromNetSIntroducerSStage(std::nullopt, "0", "0");
    ASSERT_TRUE(settled());
    EXPECT_EQ(recorder->received, std::vector<std::string>{"<info><id>900123</id><pass>gpw456</pass></info>"});
    EXPECT_TRUE(recorder->failures.empty());
    // Finding the request under this path shows that a missing address is replaced by the web root
    // plus the guest route.
    auto request = web.waitPath(peers::GuestRoutes::kPath);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "GET");
    EXPECT_EQ(request->queryValue("introducer"), "0");
    EXPECT_EQ(request->queryValue("stage"), "0");
}

TEST_F(GuestLoginDataTest, AGivenAddressAndALaterRequestWin) {
    peers::ServiceWebPeer web;
    int answers = 0;
    // Echoes the stage as the id, so the text received tells which request was answered: "2"
    // belongs to the second.
    web.route("/guest/other.aspx", [&answers](const peers::WebRequest& r) {
        ++answers;
        return peers::WebReply::text("<info><id>" + r.queryValue("stage").value_or("") + "</id><pass>p</pass></info>");
    });
    // The first request is cancelled by the second.
    guest->loadDataFromNetSIntroducerSStage(web.url("guest/other.aspx"), "7", "1");
    guest->loadDataFromNetSIntroducerSStage(web.url("guest/other.aspx"), "7", "2");
    ASSERT_TRUE(settled());
    // Gives a late callback of the first request the chance to arrive, since settled() already
    // returns after one.
    drain();
    EXPECT_EQ(recorder->received, std::vector<std::string>{"<info><id>2</id><pass>p</pass></info>"});
}

TEST_F(GuestLoginDataTest, AStoppedPeerReachesTheFailure) {
    {
        // The peer is destroyed at the end of this block, which leaves the web root pointing at an
        // address that no longer answers.
        peers::ServiceWebPeer gone;
        ServiceRoots::setWebRoot(gone.baseUrl());
    }
    guest->loadDataFromNetSIntroducerSStage(std::nullopt, "0", "0");
    ASSERT_TRUE(settled());
    // The failure must be reported once, not repeated.
    EXPECT_EQ(recorder->failures.size(), 1u);
    EXPECT_TRUE(recorder->received.empty());
}
