/*
 * Puts a BriskoChatsController on screen for a topic and records the calls it makes to its owner.
 * The InputTest constructor prepares the session, the screen registry and the topic data and then
 * calls makeScreen(), so a test starts with a finished screen and feeds it through post() and
 * addPost(). A screen made later shares the same `owner` and `info`, so the records go on across
 * screens and a change to `info` is seen through the same object.
 */
#pragma once
// The debate screen as its room owner drives it, with a recording test owner, the manual
// clock and a fresh data root, for the tests of the not-started view, the photo entry and
// the input menus.

#include "core/models/BriskoChatMessage.h"
#include "core/models/BriskoRoomInfo.h"
#include "core/models/Room.h"
#include "core/session/UserStatus.h"
#include "debate/DebateScreens.h"
#include "debate/chats/BriskoChatsController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/testing/UiTesting.h"
#include "shell/AppDelegate.h"
#include "shell/BriskoChatsControllerDelegate.h"
#include "shell/ScreenTestSupport.h"
#include "support/DataRoot.h"

#include <fmt/format.h>

// Each call is turned into an entry in a list or a step of a counter, so a test can check both
// that a call came and how often.
class InputOwner : public BriskoChatsControllerDelegate {
public:
    std::optional<int> BriskoChatsSendVoiceMessage(IBriskoChatsController&,
                                                   const std::shared_ptr<BriskoChatMessage>& message) override {
        // Keeps the pointer, not a copy, so later changes to the message show up here too.
        sent.push_back(message);
        return 0;
    }
    void BriskoChatsSelectPhotoFromType(IBriskoChatsController&, int type) override { photoTypes.push_back(type); }
    void briskoChatsControllerShowGuide() override { ++guides; }
    std::optional<int> BriskoChatsDoTalkVoteTopicIDUserIDVote(IBriskoChatsController&, int32_t topicId, int32_t userId,
                                                              int32_t vote) override {
        // Joined into one text for easy comparison: topic 305, user 77 and vote 1 become "305 77
        // 1".
        votes.push_back(fmt::format("{} {} {}", topicId, userId, vote));
        return voteAnswer;
    }
    void BriskoChatsFollowUserID(IBriskoChatsController&, int64_t userId) override { follows.push_back(userId); }
    void BriskoChatsGetCoinBagInfo() override { ++bagRequests; }
    void BriskoChatsSowProp(IBriskoChatsController&) override { ++propScreens; }
    void briskoChatsControllerHandlerWithTypeUserID(int type, int64_t userId) override {
        handlers.push_back(fmt::format("{} {}", type, userId));
    }
    std::vector<std::shared_ptr<BriskoChatMessage>> sent;
    std::vector<int> photoTypes;
    int guides = 0;
    std::vector<std::string> votes;
    // What the next votes are answered with; a test sets it before voting to try another outcome.
    int voteAnswer = 0;
    std::vector<int64_t> follows;
    int bagRequests = 0;
    int propScreens = 0;
    std::vector<std::string> handlers;
};

// The fixture's defaults let the user speak and mention. Tests of a refusal change the one
// condition they need.
struct InputTest : ScreenTest {
    static constexpr const char* kUser = "1000";
    static constexpr int32_t kHost = 77;
    static constexpr int64_t kRoom = 18;
    static constexpr int32_t kTopic = 305;

    // The first member, so it is set up before the delegate and the screen and outlives them both.
    testsupport::ScopedDataRoot dataRoot;
    std::shared_ptr<AppDelegate> app = AppDelegate::make();
    std::shared_ptr<InputOwner> owner = std::make_shared<InputOwner>();
    std::shared_ptr<BriskoChatsController> screen;
    std::shared_ptr<BriskoRoomInfo> info = std::make_shared<BriskoRoomInfo>();

    InputTest() {
        platform::ui::Application::sharedApplication().setDelegate(app);
        auto room = std::make_shared<Room>();
        room->setRoomId(kRoom);
        UserStatus::getGlobalUserStatus()->setEnterRoom(room);
        UserStatus::getGlobalUserStatus()->setUserid(kUser);
        // Above the level 3 named in the level alert, so mentions are allowed until a test lowers
        // it.
        UserStatus::getGlobalUserStatus()->setBkLevel(4);
        // Must come before makeScreen(), which gets its controller from the registry by name.
        DebateScreens::registerScreens();
        info->topicId = kTopic;
        info->userid = kHost;
        info->name = "老杠";
        info->title = "猫好还是狗好";
        info->titleBlue = "猫";
        info->titleRed = "狗";
        screen = makeScreen();
    }
    ~InputTest() override { platform::NotificationCenter::defaultCenter().removeObserversOf(this); }

    // Can be called again for an untouched screen, which then starts without posts. The 400 high
    // frame is what the tests work out positions from, for example 400 - 89 for the tool bar.
    std::shared_ptr<BriskoChatsController> makeScreen() {
        auto s = std::dynamic_pointer_cast<BriskoChatsController>(
            ScreenRegistry::makeViewController("BriskoChatsController"));
        showInNavigation(s);
        s->setDelegate(owner);
        s->setVFrame({0, 64, 320, 400});
        s->setBriRoomInfo(info);
        drain();
        return s;
    }

    // A post of `poster` (a voice post unless `showType` says otherwise).
    std::shared_ptr<BriskoChatMessage> post(const std::string& poster, int index, int showType = 0) {
        auto m = std::make_shared<BriskoChatMessage>();
        m->idx = poster;
        m->userName = "name" + poster;
        m->avatarUrl = "http://faces/" + poster + ".png";
        m->showType = showType;
        m->index = index;
        m->fromType = poster == kUser ? 0 : 1;
        m->voiceURL = fmt::format("http://voices/{}.mp3", index);
        m->recordTime = "12";
        m->messageContent = "text";
        return m;
    }
    // Drains so that the post has been taken in before the caller goes on.
    void addPost(const std::shared_ptr<BriskoChatMessage>& m) {
        screen->addNewBriskoMsg(m);
        drain();
    }

    static size_t toasts(const std::string& text) {
        size_t n = 0;
        for (const auto& v : platform::ui::UiTesting::findByClass("Toast"))
            if (std::static_pointer_cast<platform::ui::Toast>(v)->text() == text) ++n;
        return n;
    }
    // Counts toasts whatever their text, which shows that no unexpected one came along.
    static size_t toastCount() { return platform::ui::UiTesting::findByClass("Toast").size(); }
    // Null if no alert is open or the topmost one is not an AlertView.
    static std::shared_ptr<platform::ui::AlertView> topAlert() {
        return std::dynamic_pointer_cast<platform::ui::AlertView>(platform::ui::UiTesting::topAlert());
    }
};
