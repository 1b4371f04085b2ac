#pragma once
// Common set-up of the scrolling, web and package tests: a fresh application, a manual
// clock, and a helper to advance it on the main run loop.

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

// With the real clock, for tests that talk to a web peer over HTTP.
class Ui2NetTest : public ::testing::Test {
protected:
    Ui2NetTest() { platform::ui::Application::sharedApplication().reset(); }
    ~Ui2NetTest() override {
        platform::RunLoop::main().runOnce();
        platform::ui::Application::sharedApplication().reset();
    }
    static bool runUntil(const std::function<bool()>& predicate) {
        return platform::RunLoop::main().runUntil(predicate, std::chrono::seconds(20));
    }
};

class Ui2Test : public ::testing::Test {
protected:
    Ui2Test() { reset(); }
    ~Ui2Test() override {
        platform::RunLoop::main().runOnce();
        reset();
    }
    static void reset() {
        platform::ui::Application::sharedApplication().reset();
        platform::ui::Keyboard::reset();
        platform::ui::Screen::mainScreen().reset();
    }
    void advance(double seconds) {
        platform::RunLoop::main().advance(
            std::chrono::duration_cast<platform::Nanos>(std::chrono::duration<double>(seconds)));
    }
    platform::ScopedManualClock clock;
};
