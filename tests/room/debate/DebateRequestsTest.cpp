// The debate screen's requests through the room screen, against the loopback room server, with
// stand-ins for the debate screen, the vote popup, the prop screen and the profile screen that
// record what the room asks of them.

#include "room/RoomTestSupport.h"

#include "base/CAutoLock.h"
#include "core/models/BriskoChatMessage.h"
#include "core/models/BriskoRoomInfo.h"
#include "core/models/Room.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/ImagePickerController.h"
#include "platform/ui/views/Image.h"
#include "protocol/room/RoomCommands.h"
#include "protocol/room/RoomSocket.h"
#include "shell/IBriskoChatsController.h"
#include "shell/IBriskoPropController.h"
#include "shell/IBriskoVoteView.h"
#include "shell/IPersonalInfo.h"
#include "shell/ScreenRegistry.h"

#include "core/store/PDataBase.h"
#include "peers/chat/RoomPeer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/render/ViewRenderer.h"
#include "protocol/room/CVoiceInfo.h"
#include "protocol/room/RoomMessages.h"
#include "protocol/room/RoomRecords.h"
#include "room/debate/AnchorDebateBridge.h"
#include "room/life/AnchorEntry.h"
#include "room/life/AnchorLeave.h"
#include "room/panels/AnchorChatPanels.h"
#include "room/road/RoomEventRoad.h"
#include "room/road/RoomMediaState.h"
#include "room/screen/AnchorLayout.h"
#include "room/stage/AnchorMedia.h"
#include "room/stage/AnchorVideoArea.h"
#include "shell/AppDelegate.h"
#include "shell/IAppearViewController.h"
#include "shell/ShellNotifications.h"
#include "shell/menu/MeunViewController.h"
#include "shell/tabbar/RootViewController.h"
#include "shell/tabbar/SSCustomTabBarView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>

using namespace roomtest;
namespace ui = platform::ui;

namespace {

// The debate screen as the room sees it: records what the room asks.
class DebateStandIn : public ui::ViewController, public IBriskoChatsController {
public:
    void setDelegate(std::weak_ptr<BriskoChatsControllerDelegate> d) override { delegate = std::move(d); }
    void setVFrame(const ui::Rect&) override {}
    void setTimestamp(double t) override {
        onThread("setTimestamp");
        m_timestamp = t;
    }
    double timestamp() const override { return m_timestamp; }
    void setBriRoomInfo(std::shared_ptr<BriskoRoomInfo> info) override {
        onThread("setBriRoomInfo");
        m_info = std::move(info);
    }
    const std::shared_ptr<BriskoRoomInfo>& briRoomInfo() const override { return m_info; }
    void setMasterID(int64_t id) override { m_master = id; }
    int64_t masterID() const override { return m_master; }
    // The start and end calls go into one list in the order they come, so a test can compare a
    // whole sequence and not merely whether a call was made.
    void briskoWillStart() override { calls.push_back("willStart"); }
    void briskoDidStart() override { calls.push_back("didStart"); }
    void briskoWillEnd() override { calls.push_back("willEnd"); }
    void briskoDidFinish() override { calls.push_back("didFinish"); }
    void closeBrisko() override { calls.push_back("close"); }
    void setIsLoginInOtherPlace(bool) override {}
    void roomWillDisappear() override {}
    void roomDidAppear() override { ++appearances; }
    // Any thread.
    void addNewBriskoMsg(std::shared_ptr<BriskoChatMessage> m) override {
        // onThread() takes and releases its own mutex before this one is locked, so the two are
        // never held together.
        onThread("addNewBriskoMsg");
        std::lock_guard lock(mutex);
        added.push_back(std::move(m));
    }
    void startAddBriskoMsg(std::shared_ptr<BriskoChatMessage> m) override {
        onThread("startAddBriskoMsg");
        std::lock_guard lock(mutex);
        batch.push_back(std::move(m));
    }
    void didEndAddBriskoMsg() override {
        onThread("didEndAddBriskoMsg");
        std::lock_guard lock(mutex);
        // One call closes a batch, so this counts whole lists and not posts.
        ++batches;
    }
    void reloadBriskoData() override {
        onThread("reloadBriskoData");
        std::lock_guard lock(mutex);
        ++reloads;
    }
    void updateBriskoTableWithDic(const platform::Value& dic) override {
        onThread("updateBriskoTableWithDic");
        tables.push_back(dic);
    }
    void updateEndVotePrizes(const platform::Value& dic) override {
        onThread("updateEndVotePrizes");
        prizes.push_back(dic);
    }
    // The calls that came on another thread than the main thread, whose screen the debate screen
    // is: the room screen sets it and lets it go there, so a worker that reached it raced them.
    std::string offMain() const {
        std::lock_guard lock(m_threadsMutex);
        return m_offMain;
    }

    std::vector<std::string> calls;  // main thread
    std::vector<platform::Value> tables, prizes;
    std::mutex mutex;
    std::vector<std::shared_ptr<BriskoChatMessage>> added, batch;
    int batches = 0, reloads = 0;
    int appearances = 0;  // main thread
    void uploadBriskoPhotoHeightWidth(std::shared_ptr<ui::Image> photo, int height, int width) override {
        // Keeps the two numbers as they were handed over; the photo test shows that they are
        // margins and not the picture's size.
        uploads.push_back({photo, height, width});
    }
    void updataBeginLeftTime() override { calls.push_back("countdown"); }
    bool isSendIng() const override { return m_sending; }
    void setIsSendIng(bool sending) override { m_sending = sending; }
    // Both lists are the same empty one, as nothing in this class fills it.
    const MessageList& wholeChatArray() const override { return m_list; }
    const MessageList& myChatArray() const override { return m_list; }

    struct Upload {
        std::shared_ptr<ui::Image> photo;
        int height, width;
    };
    std::vector<Upload> uploads;
    std::weak_ptr<BriskoChatsControllerDelegate> delegate;

private:
    // Returns at once on the main thread; elsewhere it adds the call's name to a list such as
    // "setTimestamp, reloadBriskoData", which DebateStateTest expects to be empty at its end.
    void onThread(const char* call) {
        if (platform::RunLoop::isMainThread()) return;
        std::lock_guard lock(m_threadsMutex);
        m_offMain += std::string(m_offMain.empty() ? "" : ", ") + call;
    }
    // Mutable because offMain() is const and still has to lock.
    mutable std::mutex m_threadsMutex;
    std::string m_offMain;
    // Atomic because setTimestamp() allows for a call from a worker, which it records, while a
    // test reads the value on its own thread.
    std::atomic<double> m_timestamp{0};
    std::shared_ptr<BriskoRoomInfo> m_info;
    int64_t m_master = 0;
    // Starts as true, so a test that expects false sees a reset the room made itself.
    bool m_sending = true;
    MessageList m_list;
};

// Stands in for the vote popup: it keeps the frame it was given and the last values set, for the
// test to read.
class VoteStandIn : public ui::View, public IBriskoVoteView {
public:
    explicit VoteStandIn(const ui::Rect& frame) : ui::View(frame) {}
    void startWithFinalTimeTimestamp(const std::string& t, double s) override {
        finalTime = t;
        timestamp = s;
    }
    void setTopicID(int32_t id) override { topic = id; }
    int32_t topicID() const override { return topic; }
    std::string finalTime;
    double timestamp = 0;
    int32_t topic = 0;
};

class PropStandIn : public ui::ViewController, public IBriskoPropController {
public:
    void setSelectHandler(SelectHandler h) override { handler = std::move(h); }
    // Kept so that a test can call it in place of a choice made on the prop screen.
    SelectHandler handler;
};

// Keeps the ids and the avatar address under the names of their setters. The profile test shows
// which person the room passes as which.
class ProfileStandIn : public ui::ViewController, public IPersonalInfo {
public:
    void setIsFromMenuView(bool) override {}
    void setSelfId(const std::string& id) override { selfId = id; }
    void setOtherId(const std::string& id) override { otherId = id; }
    void setUserFaceUrl(const std::string& url) override { face = url; }
    std::string selfId, otherId, face;
};

// Reads four bytes with the lowest first: 2C 03 00 00 gives 3 * 256 + 44 = 812.
int32_t at(const peers::Frame& frame, size_t offset) {
    const peers::Bytes bytes = frame.bytes();
    // A frame too short for the field gives a value that no test expects, so the comparison fails
    // instead of reading past the end.
    if (bytes.size() < offset + 4) return INT32_MIN;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + offset;
    // The top byte is widened to unsigned before the shift, since moving it into the sign bit of
    // an int would be a trap for large values.
    return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

std::string xmlOf(const peers::Frame& frame) {
    const peers::Bytes bytes = frame.bytes();
    // The text begins after 32 bytes; a frame with nothing behind them gives an empty string.
    return bytes.size() > 32 ? std::string(bytes.data() + 32, bytes.size() - 32) : std::string();
}

class DebateRequestsTest : public RoomScreenTest {
protected:
    DebateRequestsTest() {
        ScreenRegistry::registerViewController("BriskoChatsController", [this] {
            debate = std::make_shared<DebateStandIn>();
            return debate;
        });
        ScreenRegistry::registerView("BriskoVoteView", [this](const ui::Rect& frame) {
            vote = std::make_shared<VoteStandIn>(frame);
            return vote;
        });
        ScreenRegistry::registerViewController("BriskoPropController", [this] {
            prop = std::make_shared<PropStandIn>();
            return prop;
        });
        ScreenRegistry::registerViewController("PersonalInfo", [this] {
            profile = std::make_shared<ProfileStandIn>();
            return profile;
        });
        // A screen made with the debate screen registered.
        recorder.reset();
        anchor = AnchorView::make();
        anchor->view();
        // Made after the new screen, and before the room below, which takes a reference to it.
        recorder = std::make_unique<Recorder>();
        // The posts carry this name and the avatar address, so they are set before a test sends
        // one.
        UserStatus::getGlobalUserStatus()->setNickname("测试者");
        UserStatus::getGlobalUserStatus()->setFaceImageUrl("http://img/face.png");
        room = std::make_unique<EnteredRoom>(*recorder);
    }
    ~DebateRequestsTest() override {
        // Marks the room as left before the connection goes, so that its end finds a room already
        // on its way out.
        anchor->leave().setIsExitRoom(true);
        room.reset();
        // Which picture sources are available is static state, and a change made by one test would
        // otherwise last into the next.
        ui::ImagePickerController::resetSourceTypes();
    }

    // The next frame of `command` after the ones seen so far.
    std::optional<peers::Frame> next(uint32_t command) {
        // The count seen so far is passed on and then raised: the first call for a command waits
        // for its frame 0, the second for frame 1. The count rises even when the wait fails.
        return room->peer().waitCommand(command, peers::kDefaultWait, seen[command]++);
    }

    // Finds the first alert among the alert window's views; null both when there is no window and
    // when none of its views is an alert.
    std::shared_ptr<ui::AlertView> shownAlert() {
        auto window = ui::Application::sharedApplication().alertWindow();
        if (!window) return nullptr;
        for (const auto& v : window->subviews())
            if (auto alert = std::dynamic_pointer_cast<ui::AlertView>(v)) return alert;
        return nullptr;
    }

    // What the room screen presented (the navigation controller presents for its children).
    std::shared_ptr<ui::ViewController> presented(ui::ViewController& nav) {
        // The room is asked first and the navigation controller second, since either may be the
        // one that presents.
        if (auto p = anchor->presentedViewController()) return p;
        return nav.presentedViewController();
    }

    std::shared_ptr<DebateStandIn> debate;
    std::shared_ptr<VoteStandIn> vote;
    std::shared_ptr<PropStandIn> prop;
    std::shared_ptr<ProfileStandIn> profile;
    std::unique_ptr<EnteredRoom> room;
    // Frames already taken, by command, so that repeated requests of one kind are told apart.
    std::map<uint32_t, size_t> seen;
};

// The kind of a post decides which fields go out and which are blanked. showType 0 leaves as type
// 1 and showType 2 as type 3.
TEST_F(DebateRequestsTest, PostsReachTheServerByTheirKind) {
    ASSERT_TRUE(room->entered());
    ASSERT_TRUE(debate);
    // A voice post: type 1, no picture size, the voice address.
    auto voice = std::make_shared<BriskoChatMessage>();
    voice->showType = 0;
    voice->topicID = 812;
    voice->parent = 3;
    voice->voiceURL = "http://v/1.mp3";
    voice->date = "2026-01-01 10:00:00";
    voice->recordTime = "7";
    // A voice post has no picture, so this width must not reach the server: the XML below carries
    // 0.
    voice->picWidth = 99;
    // A return of 0 means the request was handed on; the refusals in the tests below return -1.
    EXPECT_EQ(anchor->debateBridge().BriskoChatsSendVoiceMessage(*debate, voice), 0);
    auto frame = next(ROOM_CMD_TALK_VOICE);
    ASSERT_TRUE(frame);
    const std::string mine = std::to_string(kMe);
    // The whole text is compared, so the order of the elements counts too. The user name is the
    // nickname 测试者 as six GBK bytes in base64.
    EXPECT_EQ(xmlOf(*frame),
              "<voice><head><topicID>812</topicID><voiceindex>0</voiceindex><parent>3</parent>"
              "<useruseridx>" +
                  mine + "</useruseridx><userusername>" + platform::base64Encode("\xb2\xe2\xca\xd4\xd5\xdf") +
                  "</userusername><url>http://v/1.mp3</url><txt></txt><date>2026-01-01 10:00:00</date>"
                  "<seconds>7</seconds><width>0</width><height>0</height><type>1</type>"
                  "<AtUseridx></AtUseridx><AtUserName></AtUserName><image>http://img/face.png</image>"
                  "</head></voice>");
    EXPECT_EQ(voice->atUseridx, "");
    EXPECT_EQ(voice->atUserName, "");

    // A photo post: type 3, its address as text, no voice address (also on the message).
    auto photo = std::make_shared<BriskoChatMessage>();
    photo->showType = 2;
    photo->topicID = 812;
    photo->messageContent = "http://p/1.jpg";
    // A photo post must not carry a voice address, so this one has to vanish from the XML and from
    // the message itself.
    photo->voiceURL = "left over";
    photo->picWidth = 280;
    photo->picHeight = 100;
    photo->atUseridx = "2002";
    photo->atUserName = "zs";
    EXPECT_EQ(anchor->debateBridge().BriskoChatsSendVoiceMessage(*debate, photo), 0);
    frame = next(ROOM_CMD_TALK_VOICE);
    ASSERT_TRUE(frame);
    // Checks the parts in which a photo differs from a voice post; the frame around them was
    // compared in full above.
    const std::string xml = xmlOf(*frame);
    for (const std::string& part :
         {std::string("<url></url>"), "<txt>" + platform::base64Encode("http://p/1.jpg") + "</txt>",
          std::string("<width>280</width><height>100</height><type>3</type>"),
          "<AtUseridx>2002</AtUseridx><AtUserName>" + platform::base64Encode("zs") + "</AtUserName>"})
        EXPECT_NE(xml.find(part), std::string::npos) << part;
    EXPECT_EQ(photo->voiceURL, "");
}

// Runs each bridge operation once and looks at the frame the server received. Two cases reach the
// same command by different ways, a direct call and a notification.
TEST_F(DebateRequestsTest, EveryRequestReachesTheServer) {
    ASSERT_TRUE(room->entered());
    ASSERT_TRUE(debate);
    // fields pairs a byte offset in the frame with the number expected there; an empty list checks
    // just that the command arrived.
    struct Case {
        const char* name;
        std::function<void()> call;
        uint32_t command;
        std::vector<std::pair<size_t, int32_t>> fields;
    };
    auto& d = *debate;
    const std::vector<Case> cases = {
        {"older posts",
         [&] { anchor->debateBridge().BriskoChatsLoadMoreMessageWithTopicStartIndexEndIndex(d, 812, 10, 19); },
         ROOM_CMD_TALK_MORE_POSTS,
         {{20, 812}, {24, 10}, {28, 19}}},
        {"vote",
         [&] { EXPECT_EQ(anchor->debateBridge().BriskoChatsDoTalkVoteTopicIDUserIDVote(d, 812, 2002, 1), 0); },
         ROOM_CMD_TALK_VOTE,
         {{20, 812}, {28, 2002}, {32, 1}, {52, 4}}},
        {"follow", [&] { anchor->debateBridge().BriskoChatsFollowUserID(d, 2003); }, ROOM_CMD_TALK_FANS, {{28, 2003}}},
        {"follow state",
         [&] { anchor->debateBridge().BriskoChatsUpdateFollowID(d, 2004); },
         ROOM_CMD_TALK_FANS_INFO,
         {{28, 2004}}},
        {"bag info", [&] { anchor->debateBridge().BriskoChatsGetCoinBagInfo(); }, ROOM_CMD_TALK_BAG_INFO, {}},
        {"final vote",
         [&] { anchor->debateBridge().briskoChatsControllerVoteTopicID(2, 812); },
         ROOM_CMD_TALK_VOTE_FINAL,
         {{20, 812}, {32, 2}}},
        {"final vote from the popup",
         [&] {
             // The dictionary's key is the vote and its value the topic: {"2", "812"} puts 2 at
             // offset 32 and 812 at offset 20.
             platform::NotificationCenter::defaultCenter().post("BriskoChatsFinalVote",
                                                                platform::Value::dictionary({{"2", "812"}}));
         },
         ROOM_CMD_TALK_VOTE_FINAL,
         {{20, 812}, {32, 2}}},
        {"level",
         [&] { anchor->debateBridge().briskoChatsControllerHandlerWithTypeUserID(2, 2002); },
         ROOM_CMD_TALK_LEVEL,
         {{32, 2002}}},
        {"host fans",
         [&] { EXPECT_EQ(anchor->debateBridge().DoGetGangzhuFans(8888), 0); },
         ROOM_CMD_TALK_HOST_FANS,
         {{28, 8888}}},
        {"coin bag",
         [&] {
             // Showing the prop screen is what sets the handler, so it has to come before the two
             // calls below.
             anchor->debateBridge().BriskoChatsSowProp(d);
             ASSERT_TRUE(prop && prop->handler);
             // This choice is turned down. The first coin-bag frame the loop then finds carries
             // the 3 of the next call and not this 5, so nothing was sent for it.
             EXPECT_EQ(prop->handler(2, 5), -1);
             EXPECT_EQ(prop->handler(1, 3), 0);
         },
         ROOM_CMD_TALK_COIN_BAG,
         {{20, 4}, {32, 3}}},
    };
    // next() counts by command, so the second final-vote case waits for a second frame and cannot
    // pass on the first one's.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.call();
        const auto frame = next(c.command);
        ASSERT_TRUE(frame);
        for (const auto& [offset, value] : c.fields) EXPECT_EQ(at(*frame, offset), value) << offset;
    }
    // The prop screen came in a navigation controller of its own, presented.
    EXPECT_TRUE(anchor->presentedViewController());
    // Votes that are no votes send nothing.
    auto& center = platform::NotificationCenter::defaultCenter();
    // Three forms of an unusable vote: an empty dictionary, a vote that is no number, and a topic
    // that is no number.
    center.post("BriskoChatsFinalVote", platform::Value(platform::Value::Dictionary{}));
    center.post("BriskoChatsFinalVote", platform::Value::dictionary({{"abc", "812"}}));
    center.post("BriskoChatsFinalVote", platform::Value::dictionary({{"2", "x"}}));
    // A request sent after the three serves as a marker. Frames keep their order on the
    // connection, so once it arrives a vote sent before it would be there as well.
    anchor->debateBridge().DoGetBagInfo();
    const auto marker = next(ROOM_CMD_TALK_BAG_INFO);
    ASSERT_TRUE(marker);
    // The frames held must match the number counted, or the loop below could miss one.
    EXPECT_EQ(room->peer().frames().size(), room->peer().frameCount());
    size_t finals = 0;
    for (const auto& f : room->peer().frames()) finals += f.command == ROOM_CMD_TALK_VOTE_FINAL;
    // The two from the cases above, one called directly and one posted, and none from the three
    // unusable votes.
    EXPECT_EQ(finals, 2u);
}

// Being signed in elsewhere stops posts but not votes: the post returns -1 and the vote still goes
// out.
TEST_F(DebateRequestsTest, LoggedInElsewhereAPostIsRefusedWithAToast) {
    ASSERT_TRUE(room->entered());
    anchor->entry().setIsLoginInOtherPlace(true);
    auto post = std::make_shared<BriskoChatMessage>();
    post->topicID = 5;
    EXPECT_EQ(anchor->debateBridge().BriskoChatsSendVoiceMessage(*debate, post), -1);
    drain();
    // Comes after the refused post, so its frame also marks the point by which a post would have
    // arrived.
    EXPECT_EQ(anchor->debateBridge().BriskoChatsDoTalkVoteTopicIDUserIDVote(*debate, 5, 2002, 2), 0);
    ASSERT_TRUE(next(ROOM_CMD_TALK_VOTE));
    for (const auto& f : room->peer().frames()) EXPECT_NE(f.command, ROOM_CMD_TALK_VOICE);
}

TEST_F(DebateRequestsTest, WithoutARoomClientEveryRequestFails) {
    // Takes the room connection away while the screen stays, so the bridge has nothing to send
    // through and every operation below must report -1.
    room.reset();
    auto post = std::make_shared<BriskoChatMessage>();
    EXPECT_EQ(anchor->debateBridge().sendBriskoMessage(post), -1);
    EXPECT_EQ(anchor->debateBridge().loadMoreBriskoMessageStartIndexEndIndex(1, 0, 9), -1);
    EXPECT_EQ(anchor->debateBridge().DoTalkVoteWithTopicIdUserIDNVote(1, 2, 1), -1);
    EXPECT_EQ(anchor->debateBridge().DoTalkVoteFinalWithTopicIdNVote(1, 1), -1);
    EXPECT_EQ(anchor->debateBridge().DoGetTalkFansInfoWithUserID(2), -1);
    EXPECT_EQ(anchor->debateBridge().DoTalkFansWithUserID(2), -1);
    EXPECT_EQ(anchor->debateBridge().DoTalkCoinBagNBagIdx(1, 4), -1);
    EXPECT_EQ(anchor->debateBridge().DoGetBagInfo(), -1);
    EXPECT_EQ(anchor->debateBridge().DoUpdateTalkLevel(2), -1);
    EXPECT_EQ(anchor->debateBridge().DoGetGangzhuFans(2), -1);
}

// The figures fit an area 280 wide and 200 high. A larger picture shrinks in proportion, a smaller
// one keeps its size, and each margin is half of what remains.
TEST_F(DebateRequestsTest, PhotosAreFittedToThePostArea) {
    struct Case {
        double w, h;
        int fw, fh, heightMargin, widthMargin;
    };
    for (const Case& c :
         std::vector<Case>{{560, 200, 280, 100, 50, 0}, {300, 400, 150, 200, 0, 65}, {100, 100, 100, 100, 50, 90}}) {
        // For 300 by 400 the height decides: half size gives 150 by 200, so no height margin and
        // (280 - 150) / 2 = 65 at the sides. A picture of 100 by 100 is not enlarged.
        AnchorDebateBridge::PhotoFit fit;
        ASSERT_TRUE(AnchorDebateBridge::fitBriskoPhoto(c.w, c.h, fit));
        EXPECT_EQ(fit.width, c.fw);
        EXPECT_EQ(fit.height, c.fh);
        EXPECT_EQ(fit.heightMargin, c.heightMargin);
        EXPECT_EQ(fit.widthMargin, c.widthMargin);
    }
    AnchorDebateBridge::PhotoFit fit;
    // A side of zero has no proportion to keep, so the fit reports false for either side.
    EXPECT_FALSE(AnchorDebateBridge::fitBriskoPhoto(100, 0, fit));
    EXPECT_FALSE(AnchorDebateBridge::fitBriskoPhoto(0, 100, fit));
}

// Follows the sending flag through each way out of the photo choice: no camera, a picture chosen,
// the choice cancelled, and a picture without a size. Where no upload follows, the flag has to be
// cleared.
TEST_F(DebateRequestsTest, ThePhotoPickerFeedsTheUpload) {
    auto nav = showInNavigation(anchor);
    // Without a camera: the alert, and no photo under way (the debate screen set its sending
    // flag for the choice; left set, it holds the room's way back).
    ui::ImagePickerController::setSourceTypeAvailable(ui::ImagePickerSourceType::Camera, false);
    debate->setIsSendIng(true);
    // Type 2 asks for the camera and type 1 for the photo library.
    anchor->debateBridge().BriskoChatsSelectPhotoFromType(*debate, 2);
    drain();
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "相机不可用");
    // Takes the alert down without animation, so it does not stand in the way of the picker that
    // follows.
    alert->dismissWithClickedButtonIndexAnimated(0, false);
    EXPECT_FALSE(presented(*nav));
    EXPECT_FALSE(debate->isSendIng());

    ui::ImagePickerController::setSourceTypeAvailable(ui::ImagePickerSourceType::PhotoLibrary, true);
    anchor->debateBridge().BriskoChatsSelectPhotoFromType(*debate, 1);
    auto picker = std::dynamic_pointer_cast<ui::ImagePickerController>(presented(*nav));
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->sourceType(), ui::ImagePickerSourceType::PhotoLibrary);
    ui::ImagePickerMediaInfo info;
    info.originalImage = ui::Image::imageWithColor(ui::Color(1, 0, 0, 1), {560, 200});
    // Calls the picker's delegate as the picker would once a picture is chosen.
    picker->delegate()->imagePickerControllerDidFinishPickingMediaWithInfo(*picker, info);
    drain();
    ASSERT_EQ(debate->uploads.size(), 1u);
    EXPECT_EQ(debate->uploads[0].photo, info.originalImage);
    // These are the margins of the fit, not the picture's size: 560 by 200 shrinks to 280 by 100,
    // leaving (200 - 100) / 2 = 50 in height and 0 in width.
    EXPECT_EQ(debate->uploads[0].height, 50);
    EXPECT_EQ(debate->uploads[0].width, 0);
    EXPECT_EQ(anchor->debateBridge().inserImage(), info.originalImage);

    // Cancelled, or a picture without a size picked: the debate screen is no longer sending.
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "no size");
        debate->setIsSendIng(true);
        anchor->debateBridge().BriskoChatsSelectPhotoFromType(*debate, 1);
        picker = std::dynamic_pointer_cast<ui::ImagePickerController>(presented(*nav));
        ASSERT_TRUE(picker);
        // Opening the picker leaves the flag set, so the false expected below must come from the
        // end of the choice.
        ASSERT_TRUE(debate->isSendIng());
        if (cancel) {
            picker->delegate()->imagePickerControllerDidCancel(*picker);
        } else {
            // No picture at all, hence no size that could be fitted.
            ui::ImagePickerMediaInfo empty;
            picker->delegate()->imagePickerControllerDidFinishPickingMediaWithInfo(*picker, empty);
        }
        drain();
        EXPECT_FALSE(debate->isSendIng());
        // Still the one upload from the successful choice.
        EXPECT_EQ(debate->uploads.size(), 1u);
    }
}

// The type number picks the action: 1 logs and shows nothing, 2 asks the server for the level, 3
// opens the vote popup, 4 brings up the share screen. The profile is opened by a separate call.
TEST_F(DebateRequestsTest, HandlerTypesOpenThePopupTheShareScreenOrOnlyLog) {
    auto nav = showInNavigation(anchor);
    auto info = std::make_shared<BriskoRoomInfo>();
    info->time2 = "2026-01-01 22:00:00";
    anchor->debateBridge().setBkRoomInfo(info);
    // The debate screen's time difference has to reach the popup, which is given it along with the
    // final time.
    debate->setTimestamp(30);
    anchor->debateBridge().briskoChatsControllerHandlerWithTypeUserID(3, 812);
    ASSERT_TRUE(vote);
    EXPECT_EQ(vote->superview().get(), anchor->view().get());
    EXPECT_EQ(vote->finalTime, "2026-01-01 22:00:00");
    EXPECT_EQ(vote->timestamp, 30);
    EXPECT_EQ(vote->topic, 812);
    EXPECT_EQ(vote->frame(), anchor->view()->bounds());

    platform::LogCapture log;
    // Taken with the popup already in the view, so the counts below show whether a later type adds
    // a view to the room.
    const size_t subviews = anchor->view()->subviews().size();
    anchor->debateBridge().briskoChatsControllerHandlerWithTypeUserID(1, 77);
    EXPECT_TRUE(log.contains("DoUpdateTalkLevel:77"));
    EXPECT_EQ(anchor->view()->subviews().size(), subviews);

    // Type 2, as the debate screen asks once a post has been heard: the level request, nothing shown.
    ASSERT_TRUE(room->entered());
    anchor->debateBridge().briskoChatsControllerHandlerWithTypeUserID(2, 2);
    EXPECT_TRUE(log.contains("DoUpdateTalkLevel:2"));
    const auto level = next(ROOM_CMD_TALK_LEVEL);
    ASSERT_TRUE(level);
    // For type 2 the second argument, here 2, is the user id placed at offset 32.
    EXPECT_EQ(at(*level, 32), 2);
    EXPECT_EQ(anchor->view()->subviews().size(), subviews);

    // Type 4: the share screen's view over the room's window, once however often it is asked
    // for; nothing while the application holds no share screen.
    auto app = AppDelegate::make();
    ui::Application::sharedApplication().setDelegate(app);
    ASSERT_EQ(anchor->view()->window(), window);
    const size_t windowViews = window->subviews().size();
    anchor->debateBridge().briskoChatsControllerHandlerWithTypeUserID(4, 0);
    // An application delegate without a share screen adds nothing to the window.
    EXPECT_EQ(window->subviews().size(), windowViews);
    auto share = std::make_shared<ui::ViewController>();
    app->setAppCon(share);
    anchor->debateBridge().briskoChatsControllerHandlerWithTypeUserID(4, 0);
    EXPECT_EQ(share->view()->superview().get(), window.get());
    // The debate screen's share action asks again.
    platform::NotificationCenter::defaultCenter().post(notification::kPopShareGui);
    // The notification may be handled by queued work, so the queue is run before the views are
    // counted.
    drain();
    const auto& onWindow = window->subviews();
    // Asked twice, by the handler and by the notification, the same view still stands on the
    // window once.
    EXPECT_EQ(std::count(onWindow.begin(), onWindow.end(), share->view()), 1);
    EXPECT_EQ(onWindow.size(), windowViews + 1);
    EXPECT_EQ(anchor->view()->subviews().size(), subviews);
    // The application object is shared between tests, so the local delegate is taken out again.
    ui::Application::sharedApplication().setDelegate(nullptr);

    // A profile: pushed with both ids and the avatar; nothing in review mode.
    anchor->debateBridge().BriskodidSelectedUserUserNameAvatarUrl(2002, "张三", "http://img/2002.png");
    ASSERT_TRUE(profile);
    // selfId receives the person who was chosen and otherId the user's own id.
    EXPECT_EQ(profile->selfId, "2002");
    EXPECT_EQ(profile->otherId, std::to_string(kMe));
    EXPECT_EQ(profile->face, "http://img/2002.png");
    EXPECT_EQ(nav->topViewController(), profile);
    profile.reset();
    UserStatus::getGlobalUserStatus()->setIsCheck(true);
    anchor->debateBridge().BriskodidSelectedUserUserNameAvatarUrl(2003, "李四", "");
    EXPECT_FALSE(profile);
}

// Without a debate hall to open the guide in, the room is not left for nothing.
TEST_F(DebateRequestsTest, TheGuideKeepsTheRoomWithoutADebateHall) {
    auto nav = showInNavigation(anchor);
    bool posted = false;
    platform::NotificationCenter::defaultCenter().addObserver("ShowNewTask", this,
                                                              [&](const platform::Notification&) { posted = true; });
    anchor->debateBridge().briskoChatsControllerShowGuide();
    // The handler writes to a local variable by reference, so it is removed before the test ends.
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    EXPECT_FALSE(posted);
    EXPECT_FALSE(anchor->leave().isExitRoom());
    // The room is still on top, and it was not marked as left either.
    EXPECT_EQ(nav->topViewController(), anchor);
}

// The guide takes the user to the debate hall: through the side menu (the tab bar controller
// becomes the container's centre again) when the room was opened from it; either way the room
// is left, its navigation stack popped to its root, and the debate hall's tab chosen, where a
// debate hall already made is asked to open the guide.
struct GuideCase {
    // The name becomes part of the test's name, and fromMenu picks which of the two arrangements
    // of controllers is built.
    const char* name;
    bool fromMenu;
};

// Runs the whole debate fixture once for each value of GuideCase.
struct DebateGuideTest : DebateRequestsTest, ::testing::WithParamInterface<GuideCase> {};

TEST_P(DebateGuideTest, TheGuideGoesBackToTheHallTheRoomCameFrom) {
    const bool fromMenu = GetParam().fromMenu;
    ASSERT_TRUE(room->entered());
    auto app = AppDelegate::make();
    ui::Application::sharedApplication().setDelegate(app);
    auto tabs = RootViewController::make();
    auto menu = MeunViewController::make();
    // From the side menu the room sits on a screen of the menu's own; else on the second tab.
    auto nav = fromMenu ? ui::NavigationController::initWithRootViewController(std::make_shared<ui::ViewController>())
                        : std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers().at(1));
    ASSERT_TRUE(nav);
    // The container's centre is the room's own navigation when it came from the menu, and the tab
    // bar controller otherwise. In the first case the guide therefore has to exchange the centre.
    auto container = ui::SideMenuController::initWithRootViewController(
        fromMenu ? std::static_pointer_cast<ui::ViewController>(nav)
                 : std::static_pointer_cast<ui::ViewController>(tabs));
    container->setLeftViewController(menu);
    app->setTabBarController(tabs);
    app->setMenuController(container);
    app->setLeftController(menu);
    // The container goes into the window first, so that the controllers under it are on screen
    // when the room is pushed.
    show(container);
    app->setWindow(window);
    // Loads the view; the tab bar view asserted next is needed for the selection below.
    tabs->view();
    ASSERT_TRUE(tabs->tabBarView());
    // The selected controller and the highlighted item are two separate states. Both start at 1,
    // and both are checked after the guide.
    tabs->setSelectedIndex(1);
    tabs->tabBarView()->updateSelectedItem(1);
    // The root of the stack, remembered so that the pop can be compared with it.
    const auto below = nav->topViewController();
    nav->pushViewControllerAnimated(anchor, false);
    ASSERT_EQ(nav->topViewController(), anchor);
    // Tells the room which way it was opened, which is what the guide decides by.
    anchor->setIsFromMenuView(fromMenu);

    platform::LogCapture log;
    bool posted = false;
    platform::NotificationCenter::defaultCenter().addObserver("ShowNewTask", this,
                                                              [&](const platform::Notification&) { posted = true; });
    anchor->debateBridge().briskoChatsControllerShowGuide();
    // Removed before time moves on, so ShowNewTask must have been posted during the call itself.
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    // Lets the menu and navigation animations finish before the controllers are compared.
    advance(1);
    EXPECT_TRUE(log.contains(fromMenu ? "isfrommenu = YES" : "isfrommenu = NO"));
    EXPECT_TRUE(posted);
    // The debate hall's tab and the bar's item, the tab bar controller in the centre.
    EXPECT_EQ(tabs->selectedIndex(), static_cast<size_t>(IRootViewController::kDebateTab));
    EXPECT_EQ(tabs->tabBarView()->currentSelectedIndex(), IRootViewController::kDebateTab);
    EXPECT_EQ(container->rootViewController(), tabs);
    EXPECT_FALSE(container->isLeftShown());
    // Only the way from the side menu passes through the menu.
    EXPECT_EQ(menu->isViewLoaded(), fromMenu);
    // The room is left and its stack popped to the root.
    EXPECT_TRUE(anchor->leave().isExitRoom());
    settle();  // the road ends the room client
    // Settling lets the room client end; after that the socket layer holds no room any more.
    EXPECT_EQ(RoomSocket_GetRoomInfo(), nullptr);
    EXPECT_EQ(nav->topViewController(), below);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    auto& defaults = platform::UserDefaults::standard();
    // These two marks stay in the user defaults after the room is gone.
    EXPECT_TRUE(defaults.boolForKey("showNewTask"));
    EXPECT_TRUE(defaults.boolForKey("hasOutRoom"));
    ui::Application::sharedApplication().setDelegate(nullptr);
}

// Names the two runs after their arrangement instead of numbering them.
INSTANTIATE_TEST_SUITE_P(DebateRequestsTest, DebateGuideTest,
                         ::testing::Values(GuideCase{"FromTheSideMenu", true}, GuideCase{"FromATab", false}),
                         [](const ::testing::TestParamInfo<GuideCase>& info) { return std::string(info.param.name); });

// ---- debate state ---------------------------------------------------------------------------

_TBriskoInfo* topicRecord(const std::string& time1, const std::string& serverTime) {
    // The braces set the record to zero, so the text fields copied below are followed by zeros. It
    // is handed on as a bare pointer and is not freed here.
    auto* t = new _TBriskoInfo{};
    t->nTopicID = 812;
    t->nIndex = 3;
    t->nUserIdx = 8888;
    // Copies at most one byte less than the field holds, so the last byte stays zero and the text
    // is ended even when it is cut short.
    const auto put = [](char* field, size_t size, const std::string& value) {
        std::memcpy(field, value.data(), std::min(value.size(), size - 1));
    };
    put(t->szTitle, sizeof(t->szTitle), "今天吃什么");
    put(t->szTime1, sizeof(t->szTime1), time1);
    put(t->szTime2, sizeof(t->szTime2), "2026-01-01 23:00:00");
    // May fill the field to its last byte, so this text can stand without a closing zero. The
    // reader must go by length, as the server's time may have more behind its 19 characters.
    std::memcpy(t->szServerTime, serverTime.data(), std::min(serverTime.size(), sizeof(t->szServerTime)));
    return t;
}

// Feeds the room the reports its server would cause and watches the debate screen. Its TearDown
// makes the thread rule part of each of these tests.
struct DebateStateTest : DebateRequestsTest {
    // Whatever a report of the room's server brought the debate screen came on the main thread.
    void TearDown() override {
        EXPECT_EQ(debate ? debate->offMain() : std::string(), "") << "the debate screen was called on a worker";
    }
    std::string serverTime(int secondsBehind) {
        // Writes the current time less the given seconds, so serverTime(30) looks like a server
        // whose clock is 30 seconds behind.
        return platform::formatDate(platform::Clock::current().wall() - std::chrono::seconds(secondsBehind),
                                    "yyyy-MM-dd HH:mm:ss");
    }
    void feedAndSettle(int code, int a0 = 0, int a1 = 0, void* record = nullptr) {
        // Feeding alone is not enough. settle() waits for the work this starts, and drain() then
        // runs what was queued for the main thread, so the screens are up to date when this
        // returns.
        feed(code, a0, a1, record);
        settle();
        drain();
    }
};

// Follows one debate from its first status to its end: status 3 before there is a topic, the topic
// record, then 3, 7 and 4. At the last a record with an unusable start time must leave the current
// one in place.
TEST_F(DebateStateTest, ADebateRecordBecomesCurrentByItsStatus) {
    ASSERT_TRUE(room->entered());
    auto roomRecord = std::make_shared<Room>();
    // The title checked further down begins with this room number.
    roomRecord->setRoomId(50001);
    UserStatus::getGlobalUserStatus()->setEnterRoom(roomRecord);
    auto nav = showInNavigation(anchor);
    bool cleared = false;
    platform::NotificationCenter::defaultCenter().addObserver("JustComeToBrisko", this,
                                                              [&](const platform::Notification&) { cleared = true; });
    {
        // The slot is guarded by a global mutex, and the braces release it before the record is
        // fed, which sets the slot itself. It starts at 2 so that the 0 expected later shows a
        // change.
        CAutoLock lock(&g_MicMutex);
        g_nCurrentMicIndex = 2;
    }
    feedAndSettle(ROOM_MSG_DEBATE_STATE, 3);
    EXPECT_EQ(anchor->debateBridge().bkStatus(), 3);
    // Without a debate record the strip has its two tabs; the debate screen waits hidden in the panels' place.
    ASSERT_TRUE(anchor->chatPanels().segment_right_btn());
    EXPECT_TRUE(anchor->chatPanels().segment_right_btn()->isHidden());
    EXPECT_EQ(anchor->chatPanels().segment_left_btn()->frame(), (ui::Rect{0, 0, 160, 28}));
    EXPECT_EQ(debate->view()->superview(), anchor->view());
    EXPECT_TRUE(debate->view()->isHidden());
    // Forgets the calls made so far, so the list compared below belongs to the topic record alone.
    debate->calls.clear();
    // The server's time with a fraction after its 19th character, the local clock 30 s ahead.
    feedAndSettle(ROOM_MSG_DEBATE_TOPIC, 1, 0, topicRecord("2026-01-01 20:00:00", serverTime(30) + "."));
    EXPECT_TRUE(cleared);
    // Local time less the server's: the server's clock was written 30 seconds behind.
    EXPECT_EQ(debate->timestamp(), 30);
    ASSERT_TRUE(debate->briRoomInfo());
    EXPECT_EQ(debate->briRoomInfo()->topicId, 812);
    // Both are the same object, so the bridge and the debate screen share one record and a change
    // through one is seen through the other.
    EXPECT_EQ(anchor->debateBridge().bkRoomInfo(), debate->briRoomInfo());
    // The debate tab is chosen, and with the start still ahead the countdown is refreshed.
    EXPECT_EQ(debate->calls, (std::vector<std::string>{"didStart", "countdown", "willEnd"}));
    EXPECT_EQ(anchor->videoArea().briskoTitleLabel()->text(), "50001杠题:【今天吃什么】");
    // The debate tab joined the strip (the three tabs share it) and its screen shows.
    EXPECT_FALSE(anchor->chatPanels().segment_right_btn()->isHidden());
    EXPECT_EQ(anchor->chatPanels().segment_right_btn()->superview(), anchor->chatPanels().segmentView());
    // Three tabs now share the width of 320 that two had at 160 each.
    EXPECT_DOUBLE_EQ(anchor->chatPanels().segment_left_btn()->frame().size.width, 320.0 / 3);
    EXPECT_DOUBLE_EQ(anchor->chatPanels().segment_right_btn()->frame().origin.x, 2 * 320.0 / 3);
    EXPECT_FALSE(debate->view()->isHidden());
    EXPECT_EQ(anchor->chatPanels().inWhichView(), 2);
    EXPECT_FALSE(anchor->videoArea().briskoTitleBg()->isHidden());
    {
        CAutoLock lock(&g_MicMutex);
        EXPECT_EQ(g_nCurrentMicIndex, 0);
    }
    ASSERT_TRUE(anchor->debateBridge().bkBeginDate());
    // The host's fans were asked for.
    const auto fans = next(ROOM_CMD_TALK_HOST_FANS);
    ASSERT_TRUE(fans);
    // The id asked for is the nUserIdx of the topic record.
    EXPECT_EQ(at(*fans, 28), 8888);

    // A later status 3 alone only ends; status 7 only stores.
    debate->calls.clear();
    feedAndSettle(ROOM_MSG_DEBATE_STATE, 3);
    EXPECT_EQ(debate->calls, (std::vector<std::string>{"willEnd"}));
    debate->calls.clear();
    feedAndSettle(ROOM_MSG_DEBATE_STATE, 7);
    EXPECT_TRUE(debate->calls.empty());
    EXPECT_EQ(anchor->debateBridge().bkStatus(), 7);
    feedAndSettle(ROOM_MSG_DEBATE_STATE, 4);
    EXPECT_EQ(debate->calls, (std::vector<std::string>{"didFinish"}));
    EXPECT_TRUE(anchor->videoArea().briskoTitleBg()->isHidden());

    // A start time of fewer than 8 characters is not made current; the screen was cleared.
    cleared = false;
    // Kept so that the same object can be recognised after the unusable record.
    const auto current = anchor->debateBridge().bkRoomInfo();
    // "20:00" has five characters, too few for a start time.
    feedAndSettle(ROOM_MSG_DEBATE_TOPIC, 1, 0, topicRecord("20:00", serverTime(0)));
    EXPECT_TRUE(cleared);
    EXPECT_EQ(anchor->debateBridge().bkRoomInfo(), current);
    // The handler refers to the local variable cleared and must be gone before it is.
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

// The debate screen hears each time the room shows again, back from a screen over it (what it
// kept for the person to see there, the ending's share question, is shown then).
TEST_F(DebateStateTest, TheDebateScreenHearsTheRoomShowAgain) {
    ASSERT_TRUE(room->entered());
    auto nav = showInNavigation(anchor);
    drain();
    ASSERT_TRUE(debate);
    EXPECT_EQ(debate->appearances, 1);
    // Covering the room does not count as showing it; the number rises when the pop brings it
    // back.
    nav->pushViewControllerAnimated(std::make_shared<ui::ViewController>(), false);
    drain();
    EXPECT_EQ(debate->appearances, 1);
    nav->popViewControllerAnimated(false);
    drain();
    EXPECT_EQ(debate->appearances, 2);
}

// Choosing the tab asks for a countdown while the start is ahead or exactly now, and no longer
// once it has passed. Without a record there is nothing to ask for.
TEST_F(DebateStateTest, TheDebateTabRefreshesTheCountdownOnlyBeforeTheStart) {
    ASSERT_TRUE(room->entered());
    auto nav = showInNavigation(anchor);
    auto debateTab = ui::Button::buttonWithType(ui::Button::Type::Custom);
    // The strip tells its tabs apart by tag, and 1003 is the debate tab, so a loose button with
    // that tag is enough.
    debateTab->setTag(1003);
    // No debate record yet: nothing to count down to.
    debate->calls.clear();
    anchor->chatPanels().segmentAction(debateTab);
    EXPECT_TRUE(debate->calls.empty());
    // Within this test the name hides the at() that reads numbers from a frame.
    const auto at = [](int secondsFromNow) {
        return platform::formatDate(platform::Clock::current().wall() + std::chrono::seconds(secondsFromNow),
                                    "yyyy-MM-dd HH:mm:ss");
    };
    struct Case {
        int startIn;
        bool countdown;
    } cases[] = {{3600, true}, {0, true}, {-60, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startIn);
        feedAndSettle(ROOM_MSG_DEBATE_TOPIC, 1, 0, topicRecord(at(c.startIn), serverTime(0)));
        ASSERT_TRUE(anchor->debateBridge().bkBeginDate());
        // The record itself selects the debate tab and may ask for a countdown, so the list is
        // emptied before the tap that is being tested.
        debate->calls.clear();
        anchor->chatPanels().segmentAction(debateTab);
        EXPECT_EQ(std::count(debate->calls.begin(), debate->calls.end(), "countdown"), c.countdown ? 1 : 0);
    }
}

// Covers how a post becomes a message: a deleted one gets a fixed text, the user's own and those
// played before count as read, and one whose user id is no number is left out.
TEST_F(DebateStateTest, PostsReachTheDebateScreen) {
    ASSERT_TRUE(room->entered());
    auto roomRecord = std::make_shared<Room>();
    roomRecord->setRoomId(50001);
    UserStatus::getGlobalUserStatus()->setEnterRoom(roomRecord);
    {
        // Notes that this user has already played Li's voice post 5. The store is closed before
        // the posts are fed, so the entry is there when the room looks.
        PDataBase store;
        store.open();
        store.insertVoiceListRoomIDSetUidSetTopicidSetVoiceindexSetUseruseridxSetUrl(50001, kMe, 812, 5, kLi,
                                                                                     "http://v/5.mp3");
        store.close();
    }
    // Makes a post the way the room client would pass it on, as a bare pointer that is not freed
    // here.
    const auto post = [](int type, int index, int user, std::string text, std::string url) {
        auto* v = new CVoiceInfo();
        v->m_nType = type;
        v->m_nTopicID = 812;
        v->m_nVoiceIndex = index;
        v->m_sUserID = std::to_string(user);
        v->m_sTxt = std::move(text);
        v->m_sUrl = std::move(url);
        return v;
    };
    // Type 1000 marks a deleted post, so its original text must not reach the screen.
    feedAndSettle(ROOM_MSG_DEBATE_POST, 1, 0, post(1000, 1, kZhang, "原文", ""));
    feedAndSettle(ROOM_MSG_DEBATE_POST, 1, 0, post(1, 2, kMe, "", "http://v/2.mp3"));
    feedAndSettle(ROOM_MSG_DEBATE_POST, 1, 0, post(1, 5, kLi, "", "http://v/5.mp3"));
    feedAndSettle(ROOM_MSG_DEBATE_POST, 1, 0, post(1, 6, kLi, "", "http://v/6.mp3"));
    auto* bad = post(3, 7, 0, "http://p/7.jpg", "");
    // Not a number, so the post is dropped: five were fed and four arrive.
    bad->m_sUserID = "x1";
    feedAndSettle(ROOM_MSG_DEBATE_POST, 1, 0, bad);
    // Taken after the last feed, because addNewBriskoMsg() locks the same mutex and would wait on
    // it.
    std::lock_guard lock(debate->mutex);
    ASSERT_EQ(debate->added.size(), 4u);
    EXPECT_EQ(debate->added[0]->showType, 3);
    EXPECT_EQ(debate->added[0]->messageContent, "该条信息已被杠主删除!");
    EXPECT_EQ(debate->added[0]->fromType, 2);
    EXPECT_TRUE(debate->added[1]->isSelfRead);   // own post
    EXPECT_TRUE(debate->added[2]->isSelfRead);   // played before
    EXPECT_FALSE(debate->added[3]->isSelfRead);  // not played
    EXPECT_EQ(debate->added[3]->roomidx, 50001);
    EXPECT_EQ(debate->added[3]->uid, kLi);
}

// Most codes are passed on as a notification with named values; the rest call an operation on the
// debate screen or the layout. The first group runs from a table, the second one by one below it.
TEST_F(DebateStateTest, EveryWiredCodeRelaysOrCallsItsOperation) {
    // a0 and a1 are the two numbers of the report and record makes its data. want lists the values
    // expected; an empty list checks just that the notification came.
    struct Relay {
        const char* name;
        int code, a0, a1;
        std::function<void*()> record;
        std::vector<std::pair<std::string, std::string>> want;
    };
    // Each call makes a fresh copy on the heap, with its closing zero, since the record passes out
    // of the test's hands when it is fed.
    const auto text = [](const char* t) {
        return [t]() -> void* {
            char* copy = new char[std::strlen(t) + 1];
            std::memcpy(copy, t, std::strlen(t) + 1);
            return copy;
        };
    };
    const auto four = [](int a, int b, int c, int d) {
        return [=]() -> void* { return new _TTalkValues4{{a, b, c, d}}; };
    };
    // The numbers in a row differ from one another, so exchanged arguments show: for the vote
    // counts the first, 11, is nBlue and the second, 22, is nRed.
    const std::vector<Relay> relays = {
        {"brisko.updateVoteCount",
         static_cast<int>(ROOM_CMD_TALK_VOTE_COUNTS),
         11,
         22,
         nullptr,
         {{"nRed", "22"}, {"nBlue", "11"}}},
        {"brisko.startFinalVOte", static_cast<int>(ROOM_CMD_TALK_FINAL_VOTE_START), 1, 0, nullptr, {}},
        {"brisko.updateendVoteCount",
         static_cast<int>(ROOM_CMD_TALK_RESULT),
         1,
         0,
         four(5, 6, 2, 1),
         {{"voteBlues", "5"}, {"voteReds", "6"}, {"winSide", "2"}, {"gzVote", "1"}}},
        {"brisko.updatefollow",
         static_cast<int>(ROOM_CMD_TALK_FANS),
         1,
         9,
         text("2003"),
         {{"nToUseridx", "2003"}, {"nType", "1"}}},
        {"brisko.updateAtRel",
         static_cast<int>(ROOM_CMD_TALK_FANS_INFO),
         4,
         7,
         text("2004"),
         {{"uid", "2004"}, {"nAtNum", "7"}, {"nFan", "4"}}},
        {"brisko.updateLuckyPrize",
         static_cast<int>(ROOM_CMD_TALK_USER_VALUES),
         3,
         50,
         text("2002"),
         {{"nNum", "3"}, {"nAdddNum", "50"}, {"userID", "2002"}}},
        {"brisko.coinbag",
         static_cast<int>(ROOM_CMD_TALK_COIN_BAG),
         1,
         2,
         text("8"),
         {{"pVoteResult", "1"}, {"nNum", "2"}, {"pCount", "8"}}},
        {"brisko.coinbagInfo", static_cast<int>(ROOM_CMD_TALK_BAG_INFO), 6, 0, nullptr, {{"bagNum", "6"}}},
        {"brisko.level",
         static_cast<int>(ROOM_CMD_TALK_LEVEL),
         1,
         0,
         four(3, 10, 40, 100),
         {{"nLevel", "3"}, {"nAdddNum", "10"}, {"nNow", "40"}, {"nFull", "100"}}},
    };
    for (const Relay& r : relays) {
        SCOPED_TRACE(r.name);
        // Optional, so that a notification without values is not taken for one that never came.
        std::optional<platform::Value> got;
        bool onMain = false;
        platform::NotificationCenter::defaultCenter().addObserver(r.name, this, [&](const platform::Notification& n) {
            got = n.userInfo;
            onMain = platform::RunLoop::isMainThread();
        });
        feedAndSettle(r.code, r.a0, r.a1, r.record ? r.record() : nullptr);
        // The handler writes to got and onMain, which end with this round of the loop.
        platform::NotificationCenter::defaultCenter().removeObserversOf(this);
        ASSERT_TRUE(got);
        EXPECT_TRUE(onMain);  // the receivers are main-thread views
        for (const auto& [key, value] : r.want) EXPECT_EQ((*got)[key].stringValue(), value) << key;
    }
    // Operations: the post status, the prize, the fans, the vote result, the close.
    feedAndSettle(ROOM_MSG_DEBATE_POST_COUNTS, 1, 0, new _TTalkValues9{{4, 0, 0, 0, 0, 0, 0, 2, 17}});
    ASSERT_EQ(debate->tables.size(), 1u);
    EXPECT_EQ(debate->tables[0]["idx"].stringValue(), "4");
    EXPECT_EQ(debate->tables[0]["status"].stringValue(), "2");
    EXPECT_EQ(debate->tables[0]["giftCount"].stringValue(), "17");
    EXPECT_EQ(debate->reloads, 1);
    feedAndSettle(static_cast<int>(ROOM_CMD_TALK_VALUE), 30);
    ASSERT_EQ(debate->prizes.size(), 1u);
    EXPECT_EQ(debate->prizes[0]["nAdddNum"].stringValue(), "30");
    feedAndSettle(static_cast<int>(ROOM_CMD_TALK_HOST_FANS), 120);
    EXPECT_EQ(anchor->layout().fansLab()->text(), "粉:120");
    // The count starts at 110, where the name's box, 80 wide from 30, ends, so the two stand side
    // by side without touching each other's text.
    EXPECT_EQ(anchor->layout().fansLab()->frame(), (ui::Rect{110, 25, 80, 20}));
    EXPECT_EQ(anchor->layout().anthorName()->frame(), (ui::Rect{30, 25, 80, 20}));
    EXPECT_EQ(levelBadgeOverlaps(*anchor), "");
    feedAndSettle(1329, 1);
    // The list was not emptied in this test, so it also shows that none of the codes above made a
    // start or end call.
    EXPECT_EQ(debate->calls, (std::vector<std::string>{"close"}));
}

// The host's fans count stands right of his name on the first public slot only. On any other
// slot, and once the debate is over, its frame is empty and nothing of it shows: the title
// view looks the same with or without its text.
TEST_F(DebateStateTest, TheFansCountShowsBesideTheHostOnTheFirstPublicSlotOnly) {
    ASSERT_TRUE(room->entered());
    const auto showSlot = [&](int slot) {
        {
            // The braces release the mutex before the header is redrawn, which needs the slot and
            // would otherwise meet a lock already held.
            CAutoLock lock(&g_MicMutex);
            g_nCurrentMicIndex = slot;
        }
        anchor->media().upAnthorNameAndMic();
    };
    showSlot(0);
    feedAndSettle(static_cast<int>(ROOM_CMD_TALK_HOST_FANS), 128);
    const auto& fans = anchor->layout().fansLab();
    const auto title = fans->superview();
    ASSERT_TRUE(title);
    // Returns the pixels by value, so a picture taken earlier is not changed by a later one.
    const auto picture = [&] { return *ui::ViewRenderer::renderView(*title, 1)->pixels(); };
    // The picture of the title view differs from the one without the fans text (put back after).
    const auto fansShow = [&] {
        // Draws the title twice, with the text and without it. Equal pictures mean that the count
        // cannot be seen, whatever its frame says.
        const auto with = picture();
        const std::string text = fans->text();
        fans->setText("");
        const auto without = picture();
        fans->setText(text);
        return with.data != without.data;
    };
    ASSERT_EQ(fans->text(), "粉:128");
    struct Case {
        const char* name;
        std::function<void()> move;
    };
    for (const Case& c :
         {Case{"公麦2", [&] { showSlot(1); }}, Case{"公麦3", [&] { showSlot(2); }}, Case{"私麦1", [&] { showSlot(3); }},
          Case{"debate over", [&] { anchor->debateBridge().briskoEnd(); }}}) {
        SCOPED_TRACE(c.name);
        // Goes back to the first slot, so each case starts with the count in view and its
        // disappearance is due to the move.
        showSlot(0);
        EXPECT_EQ(fans->frame(), (ui::Rect{110, 25, 80, 20}));
        EXPECT_TRUE(fansShow());
        c.move();
        // An empty frame alone might still let the text spill out, so the pictures are compared as
        // well.
        EXPECT_EQ(fans->frame(), (ui::Rect{0, 0, 0, 0}));
        EXPECT_FALSE(fansShow());
    }
    // The slot is a global, so it is put back to 0 for the tests that follow.
    showSlot(0);
}

TEST_F(DebateStateTest, VoteResultsShowTheirToast) {
    // Collects the texts of the toasts now on the alert window; without a window the list is
    // empty.
    auto toasts = [] {
        std::vector<std::string> out;
        auto window = ui::Application::sharedApplication().alertWindow();
        if (!window) return out;
        for (const auto& v : window->subviews())
            if (auto toast = std::dynamic_pointer_cast<ui::Toast>(v)) out.push_back(toast->text());
        return out;
    };
    // Of these two results, -2 shows nothing and -3 tells the user that the time for votes has
    // passed.
    anchor->debateBridge().updateVoteResult(-2);
    EXPECT_TRUE(toasts().empty());
    anchor->debateBridge().updateVoteResult(-3);
    EXPECT_EQ(toasts(), (std::vector<std::string>{"押注时间已过。只能杠题开始到结束三分钟前支持"}));
}

TEST_F(DebateStateTest, ThePostListArrivesOldestFirst) {
    ASSERT_TRUE(room->entered());
    // The server's post list, out of order, with a poster id that is no number.
    std::string xml = "<A>";
    for (const auto& [index, user] :
         std::vector<std::pair<int, std::string>>{{7, "2002"}, {2, "2003"}, {5, "x9"}, {4, "2004"}})
        xml += "<voice><head><topicID>812</topicID><voiceindex>" + std::to_string(index) +
               "</voiceindex><useruseridx>" + user + "</useruseridx><type>1</type><url>http://v/" +
               std::to_string(index) + ".mp3</url></head></voice>";
    // The list holds indexes 7, 2, 5 and 4. The post with index 5 has the poster id "x9" and is
    // left out, so 2, 4 and 7 remain.
    xml += "</A>";
    // Takes the whole way through the connection, so the XML is parsed by the room client and not
    // handed over as a finished record.
    room->peer().send(peers::room::debateXml(ROOM_CMD_TALK_POST_LIST, 0, xml));
    // Waits until the report has been handled; settle() and drain() then bring the posts to the
    // debate screen.
    ASSERT_TRUE(recorder->waitHandled(ROOM_MSG_DEBATE_POSTS));
    settle();
    drain();
    std::lock_guard lock(debate->mutex);
    ASSERT_EQ(debate->batch.size(), 3u);
    EXPECT_EQ(debate->batch[0]->index, 2);
    EXPECT_EQ(debate->batch[1]->index, 4);
    EXPECT_EQ(debate->batch[2]->index, 7);
    // One closing call for the whole list, after three posts were added.
    EXPECT_EQ(debate->batches, 1);
}

}  // namespace
