// The debate screen's requests through the room screen, against the loopback room server, with
// stand-ins for the debate screen, the vote popup, the prop screen and the profile screen that
// record what the room asks of them.

#include "room/RoomTestSupport.h"

#include "core/models/BriskoChatMessage.h"
#include "core/models/BriskoRoomInfo.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/ImagePickerController.h"
#include "platform/ui/images/Image.h"
#include "protocol/room/RoomCommands.h"
#include "protocol/room/RoomSocket.h"
#include "shell/IBriskoChatsController.h"
#include "shell/IBriskoPropController.h"
#include "shell/IBriskoVoteView.h"
#include "shell/IPersonalInfo.h"
#include "shell/ScreenRegistry.h"

#include <gtest/gtest.h>

using namespace roomtest;
namespace ui = platform::ui;

namespace {

// The debate screen as the room sees it: records what the room asks.
class DebateStandIn : public ui::ViewController, public IBriskoChatsController {
public:
    void setDelegate(std::weak_ptr<BriskoChatsControllerDelegate> d) override { delegate = std::move(d); }
    void setVFrame(const ui::Rect&) override {}
    void setTimestamp(double t) override { m_timestamp = t; }
    double timestamp() const override { return m_timestamp; }
    void setBriRoomInfo(std::shared_ptr<BriskoRoomInfo> info) override { m_info = std::move(info); }
    const std::shared_ptr<BriskoRoomInfo>& briRoomInfo() const override { return m_info; }
    void setMasterID(int64_t id) override { m_master = id; }
    int64_t masterID() const override { return m_master; }
    void briskoWillStart() override {}
    void briskoDidStart() override {}
    void briskoWillEnd() override {}
    void briskoDidFinish() override {}
    void closeBrisko() override {}
    void setIsLoginInOtherPlace(bool) override {}
    void addNewBriskoMsg(std::shared_ptr<BriskoChatMessage>) override {}
    void startAddBriskoMsg(std::shared_ptr<BriskoChatMessage>) override {}
    void didEndAddBriskoMsg() override {}
    void reloadBriskoData() override {}
    void updateBriskoTableWithDic(const platform::Value&) override {}
    void updateEndVotePrizes(const platform::Value&) override {}
    void uploadBriskoPhotoHeightWidth(std::shared_ptr<ui::Image> photo, int height, int width) override {
        uploads.push_back({photo, height, width});
    }
    void updataBeginLeftTime() override {}
    bool isSendIng() const override { return m_sending; }
    void setIsSendIng(bool sending) override { m_sending = sending; }
    const MessageList& wholeChatArray() const override { return m_list; }
    const MessageList& myChatArray() const override { return m_list; }

    struct Upload {
        std::shared_ptr<ui::Image> photo;
        int height, width;
    };
    std::vector<Upload> uploads;
    std::weak_ptr<BriskoChatsControllerDelegate> delegate;

private:
    double m_timestamp = 0;
    std::shared_ptr<BriskoRoomInfo> m_info;
    int64_t m_master = 0;
    bool m_sending = true;
    MessageList m_list;
};

class VoteStandIn : public ui::View, public IBriskoVoteView {
public:
    explicit VoteStandIn(const ui::Rect& frame) : ui::View(frame) {}
    void setFinalTimeTimestamp(const std::string& t, double s) override {
        finalTime = t;
        timestamp = s;
    }
    void setTopicID(int32_t id) override { topic = id; }
    std::string finalTime;
    double timestamp = 0;
    int32_t topic = 0;
};

class PropStandIn : public ui::ViewController, public IBriskoPropController {
public:
    void setSelectHandler(SelectHandler h) override { handler = std::move(h); }
    SelectHandler handler;
};

class ProfileStandIn : public ui::ViewController, public IPersonalInfo {
public:
    void setIsFromMenuView(bool) override {}
    void setSelfId(const std::string& id) override { selfId = id; }
    void setOtherId(const std::string& id) override { otherId = id; }
    void setUserFaceUrl(const std::string& url) override { face = url; }
    std::string selfId, otherId, face;
};

int32_t at(const peers::Frame& frame, size_t offset) {
    const peers::Bytes bytes = frame.bytes();
    if (bytes.size() < offset + 4) return INT32_MIN;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + offset;
    return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

std::string xmlOf(const peers::Frame& frame) {
    const peers::Bytes bytes = frame.bytes();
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
        recorder = std::make_unique<Recorder>();
        UserStatus::getGlobalUserStatus()->setNickname("测试者");
        UserStatus::getGlobalUserStatus()->setFaceImageUrl("http://img/face.png");
        room = std::make_unique<EnteredRoom>(*recorder);
    }
    ~DebateRequestsTest() override {
        anchor->setIsExitRoom(true);
        room.reset();
        ui::ImagePickerController::resetSourceTypes();
    }

    // The next frame of `command` after the ones seen so far.
    std::optional<peers::Frame> next(uint32_t command) { return room->peer().waitCommand(command, peers::kDefaultWait, seen[command]++); }

    std::shared_ptr<ui::AlertView> shownAlert() {
        auto window = ui::Application::sharedApplication().alertWindow();
        if (!window) return nullptr;
        for (const auto& v : window->subviews())
            if (auto alert = std::dynamic_pointer_cast<ui::AlertView>(v)) return alert;
        return nullptr;
    }

    // What the room screen presented (the navigation controller presents for its children).
    std::shared_ptr<ui::ViewController> presented(ui::ViewController& nav) {
        if (auto p = anchor->presentedViewController()) return p;
        return nav.presentedViewController();
    }

    std::shared_ptr<DebateStandIn> debate;
    std::shared_ptr<VoteStandIn> vote;
    std::shared_ptr<PropStandIn> prop;
    std::shared_ptr<ProfileStandIn> profile;
    std::unique_ptr<EnteredRoom> room;
    std::map<uint32_t, size_t> seen;
};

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
    voice->picWidth = 99;
    EXPECT_EQ(anchor->BriskoChatsSendVoiceMessage(*debate, voice), 0);
    auto frame = next(ROOM_CMD_TALK_VOICE);
    ASSERT_TRUE(frame);
    const std::string mine = std::to_string(kMe);
    EXPECT_EQ(xmlOf(*frame), "<voice><head><topicID>812</topicID><voiceindex>0</voiceindex><parent>3</parent>"
                             "<useruseridx>" + mine + "</useruseridx><userusername>" +
                                 platform::base64Encode("\xb2\xe2\xca\xd4\xd5\xdf") +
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
    photo->voiceURL = "left over";
    photo->picWidth = 280;
    photo->picHeight = 100;
    photo->atUseridx = "2002";
    photo->atUserName = "zs";
    EXPECT_EQ(anchor->BriskoChatsSendVoiceMessage(*debate, photo), 0);
    frame = next(ROOM_CMD_TALK_VOICE);
    ASSERT_TRUE(frame);
    const std::string xml = xmlOf(*frame);
    for (const std::string& part : {std::string("<url></url>"), "<txt>" + platform::base64Encode("http://p/1.jpg") + "</txt>",
                                    std::string("<width>280</width><height>100</height><type>3</type>"),
                                    "<AtUseridx>2002</AtUseridx><AtUserName>" + platform::base64Encode("zs") + "</AtUserName>"})
        EXPECT_NE(xml.find(part), std::string::npos) << part;
    EXPECT_EQ(photo->voiceURL, "");
}

TEST_F(DebateRequestsTest, EveryRequestReachesTheServer) {
    ASSERT_TRUE(room->entered());
    ASSERT_TRUE(debate);
    struct Case {
        const char* name;
        std::function<void()> call;
        uint32_t command;
        std::vector<std::pair<size_t, int32_t>> fields;
    };
    auto& d = *debate;
    const std::vector<Case> cases = {
        {"older posts", [&] { anchor->BriskoChatsLoadMoreMessageWithTopicStartIndexEndIndex(d, 812, 10, 19); },
         ROOM_CMD_TALK_MORE_POSTS, {{20, 812}, {24, 10}, {28, 19}}},
        {"vote", [&] { EXPECT_EQ(anchor->BriskoChatsDoTalkVoteTopicIDUserIDVote(d, 812, 2002, 1), 0); }, ROOM_CMD_TALK_VOTE,
         {{20, 812}, {28, 2002}, {32, 1}, {52, 4}}},
        {"follow", [&] { anchor->BriskoChatsFollowUserID(d, 2003); }, ROOM_CMD_TALK_FANS, {{28, 2003}}},
        {"follow state", [&] { anchor->BriskoChatsUpdateFollowID(d, 2004); }, ROOM_CMD_TALK_FANS_INFO, {{28, 2004}}},
        {"bag info", [&] { anchor->BriskoChatsGetCoinBagInfo(); }, ROOM_CMD_TALK_BAG_INFO, {}},
        {"final vote", [&] { anchor->briskoChatsControllerVoteTopicID(2, 812); }, ROOM_CMD_TALK_VOTE_FINAL, {{20, 812}, {32, 2}}},
        {"final vote from the popup",
         [&] {
             platform::NotificationCenter::defaultCenter().post("BriskoChatsFinalVote",
                                                                 platform::Value::dictionary({{"812", "2"}}));
         },
         ROOM_CMD_TALK_VOTE_FINAL, {{20, 812}, {32, 2}}},
        {"level", [&] { anchor->briskoChatsControllerHandlerWithTypeUserID(2, 2002); }, ROOM_CMD_TALK_LEVEL, {{32, 2002}}},
        {"host fans", [&] { EXPECT_EQ(anchor->DoGetGangzhuFans(8888), 0); }, ROOM_CMD_TALK_HOST_FANS, {{28, 8888}}},
        {"coin bag", [&] {
             anchor->BriskoChatsSowProp(d);
             ASSERT_TRUE(prop && prop->handler);
             EXPECT_EQ(prop->handler(2, 5), -1);
             EXPECT_EQ(prop->handler(1, 3), 0);
         },
         ROOM_CMD_TALK_COIN_BAG, {{20, 4}, {32, 3}}},
    };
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
    center.post("BriskoChatsFinalVote", platform::Value(platform::Value::Dictionary{}));
    center.post("BriskoChatsFinalVote", platform::Value::dictionary({{"abc", "2"}}));
    center.post("BriskoChatsFinalVote", platform::Value::dictionary({{"812", "x"}}));
    anchor->DoGetBagInfo();
    const auto marker = next(ROOM_CMD_TALK_BAG_INFO);
    ASSERT_TRUE(marker);
    EXPECT_EQ(room->peer().frames().size(), room->peer().frameCount());
    size_t finals = 0;
    for (const auto& f : room->peer().frames()) finals += f.command == ROOM_CMD_TALK_VOTE_FINAL;
    EXPECT_EQ(finals, 2u);
}

TEST_F(DebateRequestsTest, LoggedInElsewhereAPostIsRefusedWithAToast) {
    ASSERT_TRUE(room->entered());
    anchor->setIsLoginInOtherPlace(true);
    auto post = std::make_shared<BriskoChatMessage>();
    post->topicID = 5;
    EXPECT_EQ(anchor->BriskoChatsSendVoiceMessage(*debate, post), -1);
    drain();
    EXPECT_EQ(anchor->BriskoChatsDoTalkVoteTopicIDUserIDVote(*debate, 5, 2002, 2), 0);
    ASSERT_TRUE(next(ROOM_CMD_TALK_VOTE));
    for (const auto& f : room->peer().frames()) EXPECT_NE(f.command, ROOM_CMD_TALK_VOICE);
}

TEST_F(DebateRequestsTest, WithoutARoomClientEveryRequestFails) {
    room.reset();
    auto post = std::make_shared<BriskoChatMessage>();
    EXPECT_EQ(anchor->sendBriskoMessage(post), -1);
    EXPECT_EQ(anchor->loadMoreBriskoMessageStartIndexEndIndex(1, 0, 9), -1);
    EXPECT_EQ(anchor->DoTalkVoteWithTopicIdUserIDNVote(1, 2, 1), -1);
    EXPECT_EQ(anchor->DoTalkVoteFinalWithTopicIdNVote(1, 1), -1);
    EXPECT_EQ(anchor->DoGetTalkFansInfoWithUserID(2), -1);
    EXPECT_EQ(anchor->DoTalkFansWithUserID(2), -1);
    EXPECT_EQ(anchor->DoTalkCoinBagNBagIdx(1, 4), -1);
    EXPECT_EQ(anchor->DoGetBagInfo(), -1);
    EXPECT_EQ(anchor->DoUpdateTalkLevel(2), -1);
    EXPECT_EQ(anchor->DoGetGangzhuFans(2), -1);
}

TEST_F(DebateRequestsTest, PhotosAreFittedToThePostArea) {
    struct Case {
        double w, h;
        int fw, fh, heightMargin, widthMargin;
    };
    for (const Case& c : std::vector<Case>{{560, 200, 280, 100, 50, 0}, {300, 400, 150, 200, 0, 65}, {100, 100, 100, 100, 50, 90}}) {
        AnchorView::PhotoFit fit;
        ASSERT_TRUE(AnchorView::fitBriskoPhoto(c.w, c.h, fit));
        EXPECT_EQ(fit.width, c.fw);
        EXPECT_EQ(fit.height, c.fh);
        EXPECT_EQ(fit.heightMargin, c.heightMargin);
        EXPECT_EQ(fit.widthMargin, c.widthMargin);
    }
    AnchorView::PhotoFit fit;
    EXPECT_FALSE(AnchorView::fitBriskoPhoto(100, 0, fit));
    EXPECT_FALSE(AnchorView::fitBriskoPhoto(0, 100, fit));
}

TEST_F(DebateRequestsTest, ThePhotoPickerFeedsTheUpload) {
    auto nav = showInNavigation(anchor);
    ui::ImagePickerController::setSourceTypeAvailable(ui::ImagePickerSourceType::Camera, false);
    anchor->BriskoChatsSelectPhotoFromType(*debate, 2);
    drain();
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "相机不可用");
    alert->dismissWithClickedButtonIndexAnimated(0, false);
    EXPECT_FALSE(presented(*nav));

    ui::ImagePickerController::setSourceTypeAvailable(ui::ImagePickerSourceType::PhotoLibrary, true);
    anchor->BriskoChatsSelectPhotoFromType(*debate, 1);
    auto picker = std::dynamic_pointer_cast<ui::ImagePickerController>(presented(*nav));
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->sourceType(), ui::ImagePickerSourceType::PhotoLibrary);
    ui::ImagePickerMediaInfo info;
    info.originalImage = ui::Image::imageWithColor(ui::Color(1, 0, 0, 1), {560, 200});
    picker->delegate()->imagePickerControllerDidFinishPickingMediaWithInfo(*picker, info);
    drain();
    ASSERT_EQ(debate->uploads.size(), 1u);
    EXPECT_EQ(debate->uploads[0].photo, info.originalImage);
    EXPECT_EQ(debate->uploads[0].height, 50);
    EXPECT_EQ(debate->uploads[0].width, 0);
    EXPECT_EQ(anchor->inserImage(), info.originalImage);

    // Cancelled: the debate screen is no longer sending.
    anchor->BriskoChatsSelectPhotoFromType(*debate, 1);
    picker = std::dynamic_pointer_cast<ui::ImagePickerController>(presented(*nav));
    ASSERT_TRUE(picker);
    ASSERT_TRUE(debate->isSendIng());
    picker->delegate()->imagePickerControllerDidCancel(*picker);
    EXPECT_FALSE(debate->isSendIng());
}

TEST_F(DebateRequestsTest, HandlerTypesOpenThePopupTheShareScreenOrOnlyLog) {
    auto nav = showInNavigation(anchor);
    auto info = std::make_shared<BriskoRoomInfo>();
    info->time2 = "2026-01-01 22:00:00";
    anchor->setBkRoomInfo(info);
    debate->setTimestamp(30);
    anchor->briskoChatsControllerHandlerWithTypeUserID(3, 812);
    ASSERT_TRUE(vote);
    EXPECT_EQ(vote->superview().get(), anchor->view().get());
    EXPECT_EQ(vote->finalTime, "2026-01-01 22:00:00");
    EXPECT_EQ(vote->timestamp, 30);
    EXPECT_EQ(vote->topic, 812);
    EXPECT_EQ(vote->frame(), anchor->view()->bounds());

    platform::LogCapture log;
    const size_t subviews = anchor->view()->subviews().size();
    anchor->briskoChatsControllerHandlerWithTypeUserID(1, 77);
    EXPECT_TRUE(log.contains("DoUpdateTalkLevel:77"));
    EXPECT_EQ(anchor->view()->subviews().size(), subviews);

    // A profile: pushed with both ids and the avatar; nothing in review mode.
    anchor->BriskodidSelectedUserUserNameAvatarUrl(2002, "张三", "http://img/2002.png");
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->selfId, "2002");
    EXPECT_EQ(profile->otherId, std::to_string(kMe));
    EXPECT_EQ(profile->face, "http://img/2002.png");
    EXPECT_EQ(nav->topViewController(), profile);
    profile.reset();
    UserStatus::getGlobalUserStatus()->setIsCheck(true);
    anchor->BriskodidSelectedUserUserNameAvatarUrl(2003, "李四", "");
    EXPECT_FALSE(profile);
}

TEST_F(DebateRequestsTest, TheGuideLeavesTheRoomForTheNewUserTask) {
    auto nav = showInNavigation(anchor);
    bool posted = false;
    platform::NotificationCenter::defaultCenter().addObserver("ShowNewTask", this,
                                                              [&](const platform::Notification&) { posted = true; });
    anchor->briskoChatsControllerShowGuide();
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    EXPECT_TRUE(posted);
    EXPECT_TRUE(anchor->isExitRoom());
    EXPECT_EQ(RoomSocket_GetRoomInfo(), nullptr);
    auto& defaults = platform::UserDefaults::standard();
    EXPECT_TRUE(defaults.boolForKey("showNewTask"));
    EXPECT_TRUE(defaults.boolForKey("hasOutRoom"));
}

}  // namespace
