// `corvina --try` through its real window in an X server of its own (run-in-xvfb.sh), input only
// through the X server at the places the program's view dump gives (tests/support/ProgramWindow.h):
// clicks that must lead somewhere. The hang-up bar of a room left in the background stands over
// the halls only, never over another tab's screen or a screen pushed over a tab, and a click on it
// where it stands takes the person back into the room. The more tab's rows to outside services
// and the about page's service number say why nothing opens; the profile's 辩论LV badge opens the
// service's page of the levels.
#include "TryWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <utility>

using apptest::clear;
using apptest::ShownView;
using apptest::WindowDump;
using std::chrono::seconds;

namespace {

// The hang-up bar, where it shows.
const ShownView* hangupBar(const WindowDump& d) { return d.inside("HangupBar", "Label", "挂机中"); }

class TryClicks : public apptest::TryWindow {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(start("try-clicks"));
        ASSERT_TRUE(signedInHall());
    }
};

TEST_F(TryClicks, TheHangupBarStandsOverTheHallsOnlyAndLeadsBackIntoTheRoom) {
    // The demo room entered, then left in the background (Escape): the hall shows its bar.
    ASSERT_TRUE(clickOn("Button", "演艺"));
    ASSERT_TRUE(clickOn("Label", "演示房间"));
    ASSERT_TRUE(waitFor(
        "the room", [](const WindowDump& d) { return d.front == "AnchorView"; }, seconds(30)));
    ASSERT_TRUE(waitFor(
        "the hall with the hang-up bar",
        [this](const WindowDump& d) {
            if (d.front == "HallViewControl") return hangupBar(d) != nullptr;
            program.keys({"Escape"});
            return false;
        },
        seconds(30)));

    // The more tab's screen and a screen pushed over it: no bar over their last rows.
    ASSERT_TRUE(clickTab("设置"));
    auto more = waitFor("the more tab", [](const WindowDump& d) { return d.front == "MoreControl"; });
    ASSERT_TRUE(more);
    EXPECT_EQ(hangupBar(*more), nullptr) << "the hang-up bar over the more tab";
    ASSERT_TRUE(clickOn("Label", "个人资料"));
    auto profile = waitFor("the profile", [](const WindowDump& d) { return d.front == "PersonalInfo"; });
    ASSERT_TRUE(profile);
    EXPECT_EQ(hangupBar(*profile), nullptr) << "the hang-up bar over the profile";

    // Back at the hall it shows again.
    ASSERT_TRUE(waitFor(
        "the more tab again",
        [this](const WindowDump& d) {
            if (d.front == "MoreControl") return true;
            program.keys({"Escape"});
            return false;
        },
        seconds(30)));
    ASSERT_TRUE(clickTab("直播大厅"));
    ASSERT_TRUE(waitFor("the hall's bar again",
                        [](const WindowDump& d) { return d.front == "HallViewControl" && hangupBar(d) != nullptr; }));

    // A click on the bar where it shows: the room again.
    ASSERT_TRUE(clickOn("the hang-up bar", hangupBar));
    ASSERT_TRUE(waitFor("the room again", [](const WindowDump& d) { return d.front == "AnchorView"; }));
}

TEST_F(TryClicks, OutsideServicesAndAddressesSaySoAndTheLevelBadgeOpensItsPage) {
    ASSERT_TRUE(clickTab("设置"));
    ASSERT_TRUE(waitFor("the more tab", [](const WindowDump& d) { return d.front == "MoreControl"; }));
    for (const auto& [row, says] : {std::pair{"反馈意见", "反馈服务不可用"}, std::pair{"我要唱歌", "应用商店不可用"}}) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(clickOn("Label", row));
        ASSERT_TRUE(waitFor("the row's alert",
                            [says = says](const WindowDump& d) { return d.find("AlertView", says) != nullptr; }));
        ASSERT_TRUE(clickOn("AlertButton", "确定"));
        ASSERT_TRUE(waitFor("the alert gone", [](const WindowDump& d) { return !d.shows("AlertView"); }));
    }

    // 关于's service number: nothing here dials, and the page says so.
    ASSERT_TRUE(clickOn("Label", "关于"));
    ASSERT_TRUE(clickOn("Button", "400-820-5566"));
    ASSERT_TRUE(waitFor("the number's alert",
                        [](const WindowDump& d) { return d.find("AlertView", "没有可以拨打电话的应用") != nullptr; }));
    ASSERT_TRUE(clickOn("AlertButton", "确定"));
    ASSERT_TRUE(waitFor("the more tab again", [this](const WindowDump& d) {
        if (d.front == "MoreControl" && clear(d)) return true;
        if (clear(d)) program.keys({"Escape"});
        return false;
    }));

    ASSERT_TRUE(clickOn("Label", "个人资料"));
    ASSERT_TRUE(clickOn("Label", "辩论LV"));
    ASSERT_TRUE(waitFor(
        "the levels' page",
        [](const WindowDump& d) { return d.front == "InterWebView" && d.find("NavigationBar", "辩论等级") != nullptr; },
        seconds(30)));
}

// 用户反馈 from the side menu: 发送 with no feedback service keeps the message in its field and says
// it did not go.
TEST_F(TryClicks, FeedbackSendSaysTheMessageDidNotGo) {
    ASSERT_TRUE(clickMenuButton());
    ASSERT_TRUE(clickOn("Label", "用户反馈"));
    // The message field: the lowest field on the screen (the contact fields are at its top).
    const auto field = [](const WindowDump& d) -> const ShownView* {
        if (d.front != "FeedbackThreadViewController") return nullptr;
        const ShownView* lowest = nullptr;
        for (const auto& v : d.views)
            if (v.cls == "TextField" && (lowest == nullptr || v.y > lowest->y)) lowest = &v;
        return lowest;
    };
    ASSERT_TRUE(clickOn("the message field", field));
    ASSERT_TRUE(program.type("hello"));
    ASSERT_TRUE(waitFor("the message typed", [&](const WindowDump& d) {
        const ShownView* f = field(d);
        return f != nullptr && f->holds("hello");
    }));
    ASSERT_TRUE(clickOn("Button", "发送"));
    ASSERT_TRUE(waitFor("the alert that it did not go",
                        [](const WindowDump& d) { return d.find("AlertView", "反馈服务不可用") != nullptr; }));
    ASSERT_TRUE(clickOn("AlertButton", "确定"));
    const auto after = waitFor("the alert gone", [](const WindowDump& d) { return clear(d); });
    ASSERT_TRUE(after);
    ASSERT_NE(field(*after), nullptr);
    EXPECT_TRUE(field(*after)->holds("hello")) << "the message stays in its field";
}

}  // namespace
