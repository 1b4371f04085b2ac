#pragma once
// Common set-up of the screen tests: a fresh application and keyboard, a manual clock.

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/views/Screen.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

class UiTest : public ::testing::Test {
protected:
    UiTest() { reset(); }
    ~UiTest() override {
        platform::RunLoop::main().runOnce();
        reset();
    }
    static void reset() {
        platform::ui::Application::sharedApplication().reset();
        platform::ui::Keyboard::reset();
        platform::ui::Screen::mainScreen().reset();
        platform::ui::Device::currentDevice().reset();
    }
    void advance(double seconds) {
        platform::RunLoop::main().advance(
            std::chrono::duration_cast<platform::Nanos>(std::chrono::duration<double>(seconds)));
    }
    platform::ScopedManualClock clock;
};

// With the real clock, for tests that talk to a web peer over HTTP.
class UiNetTest : public ::testing::Test {
protected:
    UiNetTest() { platform::ui::Application::sharedApplication().reset(); }
    ~UiNetTest() override {
        platform::RunLoop::main().runOnce();
        platform::ui::Application::sharedApplication().reset();
    }
};

// Screen tests wait through the shared run-loop wait.
using testsupport::runUntil;
