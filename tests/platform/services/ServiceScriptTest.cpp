/*
 * Checks the shared script of service answers: a queue for each service and key, a log of calls,
 * and named flags. The script is reset at both ends because it is shared.
 */
#include "platform/services/ServiceScript.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::services;

TEST(ServiceScript, AnswersInOrderKeepsAStickyLastAnswerAndRecordsOnlyWhenEnabled) {
    auto& script = ServiceScript::shared();
    script.reset();
    script.record("sina", "logIn");
    script.push("sina", "k", Value(1));
    EXPECT_FALSE(script.take("sina", "k"));  // disabled: the program's polite refusal
    script.setEnabled(true);
    // The last argument makes this answer sticky: it follows the 1 queued while disabled, then
    // repeats.
    script.push("sina", "k", Value(2), true);
    EXPECT_EQ(script.take("sina", "k")->intValue(), 1);
    EXPECT_EQ(script.take("sina", "k")->intValue(), 2);
    EXPECT_EQ(script.take("sina", "k")->intValue(), 2);
    EXPECT_FALSE(script.take("qq", "k"));
    script.record("sina", "logIn", Value::dictionary({{"a", 1}}));
    // The logIn recorded while disabled left no entry.
    ASSERT_EQ(script.calls().size(), 1u);
    EXPECT_TRUE(script.wasCalled("sina", "logIn"));
    EXPECT_TRUE(script.flag("wechat", "installed", true));
    script.setFlag("wechat", "installed", false);
    EXPECT_FALSE(script.flag("wechat", "installed", true));
    script.reset();
}
