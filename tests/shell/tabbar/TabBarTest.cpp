// The program's bottom tab bar and its image helpers.
#include "core/CoreNotifications.h"
#include "shell/ScreenTestSupport.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/ui/views/Animator.h"
#include "shell/common/ImageCategory.h"
#include "shell/common/TextCategory.h"
#include "shell/tabbar/SSCustomTabBarView.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace platform::ui;

namespace {

// Checks the bottom tab bar, the image helpers and the stripping of tags and blanks from text. The
// fixture writes small pictures into a temporary folder and points an environment variable at it,
// so the icon names given to a bar can load from there. Tests build a bar from title and icon
// lists, then press items or call the bar directly. The bar puts a selection to the delegate,
// whose preset answer accepts or vetoes it and whose list records the question. Marker moves run
// on the shared Animator, so earlier animations must run out before a test counts new ones.
struct Decider : SSCustomTabBarViewDelegate {
    bool answer = true;
    std::vector<int> asked;
    bool selectedItemIndex(int index) override {
        asked.push_back(index);
        return answer;
    }
};

// A bundle folder of the test's own with a few small pictures.
class TestBundle {
public:
    // The pictures are written before the variable is set, so the bundle path never names a
    // half-filled folder. They all measure 30 by 20 pixels, which is where the sizes expected
    // further down come from.
    TestBundle() : m_dir(platform::paths::temporary() / "tabbar-bundle") {
        std::filesystem::create_directories(m_dir);
        for (const char* name : {"tab.hall.png", "tab_hall.png", "tab_hall_sel.png", "tab_msg.png", "bg.png",
                                 "BG_input.png", "Icon_lock.png", "Nav_item_right_gray.png"})
            write(name, 30, 20);
        ::setenv("CORVINA_BUNDLE", m_dir.c_str(), 1);
    }
    // The variable belongs to the whole process, so it is cleared before the folder goes;
    // otherwise later tests would look for pictures in a deleted place.
    ~TestBundle() {
        ::unsetenv("CORVINA_BUNDLE");
        std::filesystem::remove_all(m_dir);
    }

private:
    void write(const char* name, int w, int h) {
        Image::Pixels pixels{w, h, std::vector<Rgba>(static_cast<size_t>(w * h), Rgba{10, 20, 30, 255})};
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and can be read as soon as write returns.
        std::ofstream(m_dir / name, std::ios::binary) << Image::imageWithPixels(pixels)->pngData();
    }
    std::filesystem::path m_dir;
};

struct TabBarTest : ScreenTest {
    // As a member, the bundle exists before a test body builds its first bar and lasts until the
    // fixture is torn down.
    TestBundle bundle;
    std::shared_ptr<Decider> decider = std::make_shared<Decider>();

    std::shared_ptr<SSCustomTabBarView> twoTabs() {
        auto bar = SSCustomTabBarView::initWithTitleListIconListSelectedIconList(
            {"直播大厅", "离线消息"}, {"tab_hall.png", "tab_msg.png"}, {"tab_hall_sel.png", "tab_msg"});
        bar->setDelegate(decider);
        return bar;
    }
};

}  // namespace

TEST_F(TabBarTest, BuildsTheBar) {
    auto bar = twoTabs();
    EXPECT_EQ(bar->frame(), Rect(0, 0, 320, 49));
    EXPECT_EQ(bar->num(), 2);
    // The background, the marker and two items, in that order from back to front; the loop below
    // therefore finds item i at index 2 + i.
    ASSERT_EQ(bar->subviews().size(), 4u);
    EXPECT_EQ(bar->subviews()[1], bar->slideLabel());
    EXPECT_EQ(bar->slideLabel()->frame(), Rect(0, 3, 160, 46));
    EXPECT_EQ(bar->slideLabel()->backgroundColor()->patternImage()->name(), "slideBg.png");
    auto background = std::dynamic_pointer_cast<ImageView>(bar->subviews()[0]);
    ASSERT_TRUE(background && background->image());
    EXPECT_EQ(background->image()->leftCapWidth(), 22);
    for (int i = 0; i < 2; ++i) {
        auto item = std::dynamic_pointer_cast<SSCustomTabBarItemView>(bar->subviews()[static_cast<size_t>(2 + i)]);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->tag(), 100 + i);
        EXPECT_EQ(item->frame(), Rect(160.0 * i, 0, 160, 49));
        // The icon is centred in its item: (160 - 23) / 2 puts it at x = 68.5.
        EXPECT_EQ(item->imageView()->frame(), Rect((160 - 23) / 2.0, 6, 23, 23));
        EXPECT_EQ(item->titleLabel()->frame(), Rect(0, 29, 160, 20));
        EXPECT_TRUE(item->messageImageView()->isHidden());
        EXPECT_EQ(item->messageImageView()->image()->name(), "main_tab_new.png");
        EXPECT_FALSE(item->badgeView()->superview());  // never placed on screen
    }
    auto hall = bar->itemAtIndex(0);
    auto messages = bar->itemAtIndex(1);
    EXPECT_EQ(hall->titleLabel()->text(), "直播大厅");
    EXPECT_EQ(hall->imageView()->image(), hall->selectedIconImage());
    // Two null pointers would also pass the comparison above, so the icon itself has to be
    // checked.
    ASSERT_TRUE(hall->selectedIconImage());
    EXPECT_EQ(hall->titleLabel()->textColor(), Color::whiteColor());
    EXPECT_EQ(messages->imageView()->image(), messages->iconImage());
    EXPECT_EQ(messages->titleLabel()->textColor(), Color(0.6, 0.6, 0.6, 1));
    // "tab_msg" without a type loads tab_msg.png.
    ASSERT_TRUE(messages->selectedIconImage());
    EXPECT_EQ(messages->selectedIconImage()->size(), Size(30, 20));
}

// num keeps the number of titles given, 6, while only five items are made. The width is shared
// among those five: 320 / 5 = 64, and the last starts at 4 * 64 = 256. The icon lists may be
// shorter than the title list.
TEST_F(TabBarTest, SixTitlesGiveFiveItems) {
    const std::vector<std::string> titles = {"a", "b", "c", "d", "e", "f"};
    auto bar = SSCustomTabBarView::initWithTitleListIconListSelectedIconList(titles, {}, {"x.png"});
    EXPECT_EQ(bar->num(), 6);
    ASSERT_EQ(bar->items().size(), 5u);
    for (const auto& item : bar->items()) EXPECT_EQ(item->frame().width(), 64);
    EXPECT_EQ(bar->items().back()->frame().x(), 256);
    EXPECT_EQ(bar->slideLabel()->frame().width(), 64);
    // No titles at all still make a bar.
    auto empty = SSCustomTabBarView::initWithTitleListIconListSelectedIconList({}, {}, {});
    EXPECT_TRUE(empty->items().empty());
    // With no items, both calls have to return without reaching for one; getting through them is
    // the whole check.
    empty->selectedAtIndex(0);
    empty->updateSelectedItem(3);
}

TEST_F(TabBarTest, DelegateDecidesEverySelection) {
    auto bar = twoTabs();
    show(std::make_shared<ViewController>());
    // The taps below go through the window, so the bar has to be in it, added after the
    // controller's view to lie on top.
    window->addSubview(bar);

    // A veto changes nothing.
    decider->answer = false;
    ASSERT_TRUE(UiTesting::tap(bar->itemAtIndex(1)));
    EXPECT_EQ(decider->asked, std::vector<int>{1});
    EXPECT_EQ(bar->currentSelectedIndex(), 0);
    EXPECT_EQ(bar->slideLabel()->frame(), Rect(0, 3, 160, 46));
    EXPECT_EQ(bar->itemAtIndex(1)->imageView()->image(), bar->itemAtIndex(1)->iconImage());

    // Consent moves the marker (its width stays 106.666664) and the selection.
    decider->answer = true;
    ASSERT_TRUE(UiTesting::tap(bar->itemAtIndex(1)));
    EXPECT_EQ(bar->currentSelectedIndex(), 1);
    // No time has passed since the tap, so the frame must hold its end value at once and not only
    // when the animation finishes.
    EXPECT_NEAR(bar->slideLabel()->frame().x(), 159.666664, 1e-9);
    EXPECT_NEAR(bar->slideLabel()->frame().width(), 106.666664, 1e-9);
    EXPECT_EQ(bar->slideLabel()->frame().height(), 49);
    EXPECT_EQ(bar->itemAtIndex(1)->imageView()->image(), bar->itemAtIndex(1)->selectedIconImage());
    EXPECT_EQ(bar->itemAtIndex(0)->imageView()->image(), bar->itemAtIndex(0)->iconImage());
    EXPECT_EQ(bar->itemAtIndex(0)->titleLabel()->textColor(), Color(0.6, 0.6, 0.6, 1));

    // Selecting the selected item again runs the marker's animation again.
    advance(0.3);
    EXPECT_EQ(Animator::shared().runningBlockCount(), 0u);
    bar->selectedAtIndex(1);
    // Veto, consent and this repeat make three questions: a call from code asks the delegate just
    // as a tap does, even for the item already selected.
    EXPECT_EQ(decider->asked.size(), 3u);
    EXPECT_EQ(Animator::shared().runningBlockCount(), 1u);
    EXPECT_EQ(bar->currentSelectedIndex(), 1);
    EXPECT_EQ(bar->itemAtIndex(1)->imageView()->image(), bar->itemAtIndex(1)->selectedIconImage());

    // The side menu moves back to the hall without asking.
    bar->updateSelectedItem(0);
    EXPECT_EQ(decider->asked.size(), 3u);
    EXPECT_EQ(bar->currentSelectedIndex(), 0);
    EXPECT_EQ(bar->slideLabel()->frame().x(), 3);

    // Without a delegate a press does nothing.
    bar->setDelegate(nullptr);
    UiTesting::tap(bar->itemAtIndex(1));
    EXPECT_EQ(bar->currentSelectedIndex(), 0);
    // The marker's animations end here, not in the next case's count.
    advance(0.3);
    EXPECT_EQ(Animator::shared().runningBlockCount(), 0u);
}

TEST_F(TabBarTest, MarkerHiddenInReviewModeBelowSeven) {
    struct Case {
        const char* version;
        bool review;
        bool hidden;
    };
    // The marker is hidden only when both conditions hold. The 7.0 row with the flag set is the
    // boundary: that version already counts as not below seven.
    for (const Case& c :
         std::vector<Case>{{"6.1", true, true}, {"6.1", false, false}, {"7.0", true, false}, {"7.1", false, false}}) {
        SCOPED_TRACE(testing::Message() << c.version << (c.review ? " review" : ""));
        // Device and user status are shared objects, so each row sets both, overriding the row
        // before, and does so before its bar is built.
        Device::currentDevice().setSystemVersion(c.version);
        UserStatus::getGlobalUserStatus()->setIsCheck(c.review);
        EXPECT_EQ(twoTabs()->slideLabel()->isHidden(), c.hidden);
    }
}

TEST_F(TabBarTest, ThirdItemPostsTheHungUpRoomAndBadges) {
    auto bar = SSCustomTabBarView::initWithTitleListIconListSelectedIconList({"a", "b", "c"}, {}, {});
    bar->setDelegate(decider);
    int posted = 0;
    // The callback writes to a local variable, so the observer has to be removed before this
    // function ends.
    platform::NotificationCenter::defaultCenter().addObserver(notification::kDisplayHangeRoomMessage, this,
                                                              [&](const platform::Notification&) { ++posted; });
    // Shown by hand first, so that finding it hidden afterwards proves the press hid it.
    bar->itemAtIndex(2)->messageImageView()->setHidden(false);
    bar->itemAtIndex(2)->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    // The second item must not post: the count stays at 1 after both presses.
    bar->itemAtIndex(1)->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    EXPECT_EQ(posted, 1);
    EXPECT_TRUE(bar->itemAtIndex(2)->messageImageView()->isHidden());

    bar->setBadgeValueIndex("12", 1);
    EXPECT_EQ(bar->itemAtIndex(1)->badgeValue(), "12");
    // Seven points per character plus 16: "12" gives 2 * 7 + 16 = 30.
    EXPECT_EQ(bar->itemAtIndex(1)->badgeView()->frame().width(), 2 * 7 + 16);
    bar->setBadgeValueIndex("x", 9);  // no such item: ignored
}

TEST_F(TabBarTest, ImageNamesAndTypes) {
    struct Case {
        const char* text;
        const char* name;
        const char* type;
    };
    // The text is split at its first dot, so "tab.hall.png" gives "tab" and "hall.png". Without a
    // dot the whole text is the name and the type falls back to "png"; an empty name is passed on
    // as it is.
    for (const Case& c : std::vector<Case>{{"tab.hall.png", "tab", "hall.png"},
                                           {"tab_hall", "tab_hall", "png"},
                                           {"a.jpg", "a", "jpg"},
                                           {".png", "", "png"},
                                           {"", "", "png"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(imagecat::getImageName(c.text), c.name);
        EXPECT_EQ(imagecat::getImageType(c.text), c.type);
    }
    // Read from the bundle's file each time, not from the image cache.
    auto first = imagecat::imageWithNameType("tab", "hall.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), Size(30, 20));
    EXPECT_NE(imagecat::imageWithNameType("tab", "hall.png"), first);
    EXPECT_FALSE(imagecat::imageWithNameType("missing", "png"));
    EXPECT_FALSE(imagecat::imageWithNameType("", "png"));
    EXPECT_TRUE(imagecat::imageWithName("tab_hall"));
    auto capped = imagecat::imageWithNameTypeLiftCapWidthTopCapHeight("tab_hall", "png", 5, 6);
    ASSERT_TRUE(capped);
    EXPECT_EQ(capped->leftCapWidth(), 5);
    EXPECT_EQ(capped->topCapHeight(), 6);

    // Both files hold the same pixels, so whether the image comes back resizable depends on the
    // name alone.
    EXPECT_TRUE(imagecat::namedImage("BG_input")->isResizable());
    EXPECT_FALSE(imagecat::namedImage("Icon_lock")->isResizable());
    EXPECT_TRUE(imagecat::namedImage("Nav_item_right_red"));  // drawn from the grey one
    EXPECT_FALSE(imagecat::namedImage("BG_unknown"));
}

// Stripping removes tags and line breaks but keeps spaces, and a "<" that no ">" closes stays as
// text. A tag may run across a line break. The second helper removes spaces, tabs and line breaks
// wherever they stand, not just at the ends.
TEST(TextCategoryTest, StripsTagsAndBlanks) {
    EXPECT_EQ(textcat::stringByStrippingHTML("<b>你好</b>\n<font color=\"red\">世界</font>\r\n"), "你好世界");
    EXPECT_EQ(textcat::stringByStrippingHTML("a < b"), "a < b");
    EXPECT_EQ(textcat::stringByStrippingHTML("<a\nb>c"), "c");
    EXPECT_EQ(textcat::clearWhiteSpaceAndNewLine(" a b\tc\r\nd "), "abcd");
}
