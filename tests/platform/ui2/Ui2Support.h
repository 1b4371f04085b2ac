#pragma once
// Common set-up of the scrolling, web and package tests: the screen tests' fresh application
// and manual clock, or the real clock for tests that talk HTTP.

#include "../ui/UiTestSupport.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"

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

using Ui2Test = UiTest;
