// The button actions of the room's input bars hold their bar weakly: a tap reaches the bar
// (or its delegate) only while the bar lives, and the delegate only while it is set.
#include "room/input/InputBarParts.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct BarListener {
    int closes = 0;
    void close() { ++closes; }
};

struct FakeBar {
    int sends = 0;
    std::weak_ptr<BarListener> listener;
    void send() { ++sends; }
    std::shared_ptr<BarListener> delegate() const { return listener.lock(); }
};

TEST(InputBarActions, ATapReachesTheBarOnlyWhileItLives) {
    auto bar = std::make_shared<FakeBar>();
    const auto action = InputBarParts::barAction(bar, &FakeBar::send);
    action(nullptr);
    EXPECT_EQ(bar->sends, 1);
    const std::weak_ptr<FakeBar> weak = bar;
    bar.reset();
    EXPECT_TRUE(weak.expired());  // the action does not keep the bar
    action(nullptr);
}

TEST(InputBarActions, ATapReachesTheDelegateOnlyWhileBarAndDelegateLive) {
    auto bar = std::make_shared<FakeBar>();
    auto listener = std::make_shared<BarListener>();
    const auto action = InputBarParts::delegateAction(bar, &BarListener::close);
    action(nullptr);  // no delegate yet
    EXPECT_EQ(listener->closes, 0);
    bar->listener = listener;
    action(nullptr);
    EXPECT_EQ(listener->closes, 1);
    const std::weak_ptr<FakeBar> weak = bar;
    bar.reset();
    EXPECT_TRUE(weak.expired());
    action(nullptr);
    EXPECT_EQ(listener->closes, 1);
}

}  // namespace
