// The threads left running, as the program's end tells them: each name once with its count, and a name the kernel
// holds at its full 15 bytes said to be cut (WebKit keeps the end of a longer name: JavaScriptCore's collector thread,
// "JSC Heap Collector Thread", was told as "ollector Thread", one letter short of a word).
#include "platform/foundation/ProcessThreads.h"

#include <gtest/gtest.h>

using platform::ProcessThread;

TEST(ProcessThreads, EachNameIsToldOnceWithItsCountAndACutNameAsCut) {
    std::vector<ProcessThread> threads{{"11", "ollector Thread"}};
    for (int i = 0; i < 7; ++i) threads.push_back({std::to_string(12 + i), "HeapHelper"});
    threads.push_back({"20", "corvina"});
    EXPECT_EQ(platform::describeThreads(threads),
              "\"ollector Thread\" (its name cut to 15 bytes), \"HeapHelper\" ×7, \"corvina\"");
    EXPECT_EQ(platform::describeThreads({}), "");
}
