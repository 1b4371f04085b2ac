#pragma once
// Common set-up of the screen tests: a fresh application and keyboard, a manual clock.

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"

#include <gtest/gtest.h>

#include <chrono>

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
