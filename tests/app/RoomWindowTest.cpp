// `corvina --try` used through its real window (run-in-xvfb.sh), as a person uses it: input only
// through the X server, with xdotool at the places the program's view dump gives
// (tests/support/ProgramWindow.h). Each test checks a way out or a way through, mostly in the
// demo room entered from the hall: no state a screen is left in locks the person in it, and
// Escape takes the front-most close first.
#include "TryWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using apptest::ShownView;
using apptest::WindowDump;
using apptest::within;
using std::chrono::seconds;

namespace {

class RoomWindow : public apptest::TryWindow {
protected:
    void SetUp() override { start("room"); }

    // The signed-in hall, then the demo room from its grid: the host on video.
    bool enterRoom() {
        return signedInHall() && clickOn("Button", "演艺") && clickOn("Label", "演示房间") &&
               waitFor(
                   "the host on video", [](const WindowDump& d) { return d.front == "AnchorView" && d.frames > 0; },
                   seconds(30));
    }

    // Escape, once, then the screen in front within a few seconds: whether it became `screen`.
    bool escapeLeadsTo(const char* screen) {
        if (!program.keys({"Escape"})) return false;
        return program.until([screen](const WindowDump& d) { return d.front == screen; }, within(seconds(5)))
            .has_value();
    }

    // Escape, once: whether `closed` came to hold within a few seconds with the room still in front.
    bool escapeCloses(const char* what, const std::function<bool(const WindowDump&)>& closed) {
        if (!program.keys({"Escape"})) return false;
        const auto dump = waitFor(what, closed, seconds(5));
        if (dump && dump->front != "AnchorView") ADD_FAILURE() << "Escape left the room instead of closing " << what;
        return dump && dump->front == "AnchorView";
    }

    // The room's quick menu (the + at the bottom left), open.
    bool openQuickMenu() {
        const auto start = [](const WindowDump& d) -> const ShownView* {
            return d.inside("PopoutMenu", "Button", "+");
        };
        // A tap while something still moves over the room may not open the menu: a person taps again.
        for (int taps = 0; taps < 3; ++taps) {
            if (!clickOn("the quick menu", start)) return false;
            if (program.until([](const WindowDump& d) { return d.shows("PopoutMenuItem"); }, within(seconds(3))))
                return true;
        }
        ADD_FAILURE() << "the quick menu did not open";
        return false;
    }
    bool quickMenu(const char* item) { return openQuickMenu() && clickOn("PopoutMenuItem", item); }

    // In the room, 辩论 → the + over the microphone → the picture button: the sheet of 打开相册 and 拍照.
    bool openPhotoSheet() {
        if (!enterRoom() || !clickOn("Button", "辩论")) return false;
        // The debate's posts (a photo needs one before it).
        if (!waitFor("the debate's posts", [](const WindowDump& d) { return d.shows("BriskoChatsCell"); }))
            return false;
        // The + over the microphone: the expanding bar's own button (its last).
        return clickOn("the debate's +",
                       [](const WindowDump& d) -> const ShownView* {
                           const ShownView* bar = d.find("ExpandingButtonBar");
                           if (bar == nullptr) return nullptr;
                           const ShownView* last = nullptr;
                           for (const ShownView* v = bar + 1;
                                v < d.views.data() + d.views.size() && v->depth > bar->depth; ++v)
                               if (v->cls == "Button" && v->depth == bar->depth + 1) last = v;
                           return last;
                       }) &&
               clickOn("ImageView", "bkMenuImage");
    }
};

// Room → 辩论 → the + over the microphone → the picture button → 拍照 → "相机不可用" → 确定: the
// room's way back still leads out of it (Escape, as its back button).
TEST_F(RoomWindow, AMissingCameraLeavesTheRoomItsWayBack) {
    ASSERT_TRUE(openPhotoSheet());
    ASSERT_TRUE(clickOn("AlertButton", "拍照"));
    ASSERT_TRUE(waitFor("the camera's absence", [](const WindowDump& d) { return d.find("AlertView", "相机不可用"); }));
    ASSERT_TRUE(clickOn("AlertButton", "确定"));
    ASSERT_TRUE(waitFor("the alert gone", [](const WindowDump& d) { return !d.shows("AlertView"); }));
    EXPECT_TRUE(escapeLeadsTo("HallViewControl"));
}

// Room → 辩论 → the + over the microphone → the picture button → 打开相册 → a sample photo: the
// photo is uploaded and the room posts it back, so the debate shows it as the person's own post,
// with no alert.
TEST_F(RoomWindow, APhotoFromTheAlbumIsPostedInTheDebate) {
    ASSERT_TRUE(openPhotoSheet());
    ASSERT_TRUE(clickOn("AlertButton", "打开相册"));
    // The album's first photo: the first button after its count of photos.
    ASSERT_TRUE(clickOn(
        "a photo of the album",
        [](const WindowDump& d) -> const ShownView* {
            const ShownView* count = d.front == "ImagePickerAlbum" ? d.find("Label", "张照片") : nullptr;
            if (count == nullptr) return nullptr;
            for (const ShownView* v = count + 1; v < d.views.data() + d.views.size() && v->depth >= count->depth; ++v)
                if (v->cls == "Button" && v->depth == count->depth) return v;
            return nullptr;
        },
        seconds(30)));
    // The person's own post (its grey bubble) holding the picture, whole inside the bubble (the
    // dump cuts a view at the window's edges: a picture running off the window would not be).
    const auto posted = program.until(
        [](const WindowDump& d) {
            if (d.shows("AlertView")) return true;
            const ShownView* own = d.inside("BriskoChatsCell", "ImageView", "GreySelf");
            if (own == nullptr) return false;
            for (const ShownView* v = own + 1; v < d.views.data() + d.views.size() && v->depth == own->depth; ++v)
                if (v->cls == "WebImageView" && v->width > 100 && v->height > 100 && v->x > own->x &&
                    v->x + v->width < own->x + own->width)
                    return true;
            return false;
        },
        within(seconds(30)));
    ASSERT_TRUE(posted) << "the photo's post did not show";
    EXPECT_FALSE(posted->shows("AlertView")) << posted->text;
}

// Escape in the room closes what lies in front first: the emoticons (the chat bar stays), the
// chat bar, the gift picker's person wheel (the picker stays), the gift picker, the debate's
// support panel and the open quick menu, each leaving the room as it is; then it leaves the room.
TEST_F(RoomWindow, EscapeClosesTheFrontMostPanelBeforeLeavingTheRoom) {
    ASSERT_TRUE(enterRoom());
    ASSERT_TRUE(quickMenu("聊天"));
    // The chat bar's emoticon button: the leftmost of its second row.
    ASSERT_TRUE(clickOn("the emoticon button", [](const WindowDump& d) -> const ShownView* {
        const ShownView* bar = d.find("ChatToolView");
        if (bar == nullptr) return nullptr;
        const ShownView* face = nullptr;
        for (const ShownView* v = bar + 1; v < d.views.data() + d.views.size() && v->depth > bar->depth; ++v)
            if (v->cls == "Button" && v->depth == bar->depth + 1 && v->y > bar->y + bar->height / 2 &&
                (face == nullptr || v->x < face->x))
                face = v;
        return face;
    }));
    ASSERT_TRUE(waitFor("the emoticons", [](const WindowDump& d) { return d.shows("faceImageView"); }));
    EXPECT_TRUE(escapeCloses("the emoticons",
                             [](const WindowDump& d) { return !d.shows("faceImageView") && d.shows("ChatToolView"); }));
    EXPECT_TRUE(escapeCloses("the chat bar", [](const WindowDump& d) { return !d.shows("ChatToolView"); }));

    ASSERT_TRUE(quickMenu("礼物"));
    ASSERT_TRUE(clickOn("the gift picker's person",
                        [](const WindowDump& d) { return d.inside("GiftView", "Button", "所有人"); }));
    ASSERT_TRUE(waitFor("the person wheel", [](const WindowDump& d) { return d.shows("WDActionSheet"); }));
    EXPECT_TRUE(escapeCloses("the person wheel",
                             [](const WindowDump& d) { return !d.shows("WDActionSheet") && d.shows("GiftView"); }));
    EXPECT_TRUE(escapeCloses("the gift picker", [](const WindowDump& d) { return !d.shows("GiftView"); }));

    ASSERT_TRUE(openQuickMenu());
    EXPECT_TRUE(escapeCloses("the quick menu", [](const WindowDump& d) { return !d.shows("PopoutMenuItem"); }));

    ASSERT_TRUE(clickOn("Button", "辩论"));
    ASSERT_TRUE(clickOn("Button", "点击选择支持的观点"));
    ASSERT_TRUE(waitFor("the support panel", [](const WindowDump& d) { return d.shows("BriskoSupportView"); }));
    EXPECT_TRUE(escapeCloses("the support panel", [](const WindowDump& d) { return !d.shows("BriskoSupportView"); }));

    EXPECT_TRUE(escapeLeadsTo("HallViewControl"));
}

// A click beside the open quick menu closes it (the recharge bar's close under it stays), and
// the next click there reaches the bar.
TEST_F(RoomWindow, AClickBesideTheOpenQuickMenuClosesIt) {
    ASSERT_TRUE(enterRoom());
    const auto barClose = [](const WindowDump& d) -> const ShownView* {
        return d.inside("RechargeBarView", "ImageView", "voteclose.png");
    };
    ASSERT_TRUE(waitFor("the recharge bar", [&](const WindowDump& d) { return barClose(d) != nullptr; }));
    ASSERT_TRUE(openQuickMenu());
    ASSERT_TRUE(clickOn("the recharge bar's close", barClose));
    ASSERT_TRUE(waitFor("the quick menu closed", [](const WindowDump& d) { return !d.shows("PopoutMenuItem"); }));
    ASSERT_TRUE(clickOn("the recharge bar's close", barClose));
    EXPECT_TRUE(waitFor("the recharge bar gone", [](const WindowDump& d) { return !d.shows("RechargeBarView"); }));
    EXPECT_EQ(program.last()->front, "AnchorView");
}

// 系统设置, opened from the side menu: Escape brings the menu, and then the hall.
TEST_F(RoomWindow, EscapeLeadsFromTheSettingsThroughTheMenuToTheHall) {
    ASSERT_TRUE(signedInHall());
    ASSERT_TRUE(clickMenuButton());
    ASSERT_TRUE(clickOn("Label", "系统设置"));
    ASSERT_TRUE(waitFor("the settings", [](const WindowDump& d) { return d.front == "SetView"; }));
    EXPECT_TRUE(escapeLeadsTo("MeunViewController"));
    EXPECT_TRUE(escapeLeadsTo("HallViewControl"));
}

// The game lobby, opened from the hall's 游戏中心 banner: Escape leaves it for the hall, as its
// 退出 does.
TEST_F(RoomWindow, EscapeLeavesTheGameLobby) {
    ASSERT_TRUE(signedInHall());
    ASSERT_TRUE(
        clickOn("the 游戏中心 banner", [](const WindowDump& d) { return d.inside("Carousel", "WebImageView"); }));
    ASSERT_TRUE(waitFor("the game lobby", [](const WindowDump& d) { return d.front == "HPlatformViewController"; }));
    EXPECT_TRUE(escapeLeadsTo("HallViewControl"));
}

}  // namespace
