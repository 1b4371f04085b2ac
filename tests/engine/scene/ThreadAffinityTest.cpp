// The director, the scheduler and a node's children belong to the engine's thread (the main
// thread, unless a worker holds the engine while it starts): in debug and sanitizer builds a
// change made from another thread stops the program, naming the call.

#include "SceneTestSupport.h"

#include "engine/layers_scenes/GXScene.h"

#include <string>
#include <thread>

using namespace gx;
using scenetest::DirectorTest;
using scenetest::ProbeNode;

namespace {

class ThreadAffinityDeathTest : public DirectorTest {};

// Runs `change` on a thread of its own and waits for it.
void offMainThread(const std::function<void()>& change) { std::thread(change).join(); }

TEST_F(ThreadAffinityDeathTest, ChangesFromAnotherThreadStop) {
#if !CORVINA_THREAD_CHECKS
    GTEST_SKIP() << "thread checks are compiled in only in debug and sanitizer builds";
#endif
    // Each dying call runs in a fresh process, not in a fork of this one: a sanitizer may
    // refuse to start threads in a child forked from a process that has several.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GXNode* parent = ProbeNode::create("parent");
    GXNode* child = ProbeNode::create("child");
    parent->addChild(child);
    GXNode* loose = ProbeNode::create("loose");
    struct Case {
        const char* call;  // as the check names it
        std::function<void()> change;
    };
    const Case cases[] = {
        {"GXNode::addChild", [&] { parent->addChild(loose, 1, 2); }},
        {"GXNode::removeChild", [&] { parent->removeChild(child, true); }},
        {"GXNode::removeAllChildrenWithCleanup", [&] { parent->removeAllChildren(); }},
        {"GXNode::reorderChild", [&] { parent->reorderChild(child, 3); }},
        {"GXScheduler::scheduleUpdateForTarget", [&] { scheduler()->scheduleUpdateForTarget(loose, 0, false); }},
        {"GXScheduler::unscheduleAllForTarget", [&] { scheduler()->unscheduleAllForTarget(child); }},
        {"GXScheduler::update", [&] { scheduler()->update(0.1f); }},
        {"GXDirector::runWithScene", [&] { m_director->runWithScene(GXScene::create()); }},
        {"GXDirector::pause", [&] { m_director->pause(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_DEATH(offMainThread(c.change), std::string(c.call) + ".*called off the engine's thread");
    }
    GTEST_FLAG_SET(death_test_style, style);
    // The same changes on the main thread are fine.
    parent->addChild(loose, 1, 2);
    parent->reorderChild(child, 3);
    EXPECT_EQ(parent->getChildrenCount(), 2u);
}

}  // namespace
