// The touch dispatcher: priority order, claiming and swallowing across phases, changes made
// during a dispatch (also one nested in a callback), and touches arriving through the GL view.

#include "LayersTestSupport.h"

#include "engine/GXArray.h"
#include "engine/touch_dispatcher/GXTouchDispatcher.h"
#include "engine/touch_dispatcher/GXTouchHandler.h"

using namespace gx;
using layerstest::makeTouches;
using layerstest::ProbeLayer;
using Log = std::vector<std::string>;

namespace {

class TouchDispatcherTest : public scenetest::DirectorTest {
protected:
    GXTouchDispatcher* dispatcher() { return m_director->getTouchDispatcher(); }
    void tap(GXSet* touches) {
        dispatcher()->touchesBegan(touches, nullptr);
        dispatcher()->touchesEnded(touches, nullptr);
    }
};

TEST_F(TouchDispatcherTest, LowestPriorityFirstAndTheNewestOfEqualPriorities) {
    Log log;
    dispatcher()->addTargetedDelegate(ProbeLayer::create("first0", &log), 0, false);
    dispatcher()->addTargetedDelegate(ProbeLayer::create("minus1", &log), -1, false);
    dispatcher()->addTargetedDelegate(ProbeLayer::create("second0", &log), 0, false);
    dispatcher()->touchesBegan(makeTouches(1), nullptr);
    EXPECT_EQ(log, (Log{"minus1:began", "second0:began", "first0:began"}));
}

TEST_F(TouchDispatcherTest, ClaimingAndSwallowingAcrossPhases) {
    struct Case {
        bool swallows;
        Log expected;
    };
    const Case cases[] = {
        // A swallowed touch reaches nobody after the claimer, in every phase.
        {true, {"a:began", "a:ended"}},
        // A claimed but unswallowed touch goes on to later targeted and standard delegates.
        {false, {"a:began", "b:began", "s:touchesBegan:1", "a:ended", "b:ended", "s:touchesEnded:1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.swallows);
        dispatcher()->removeAllDelegates();
        Log log;
        dispatcher()->addTargetedDelegate(ProbeLayer::create("a", &log), -1, c.swallows);
        dispatcher()->addTargetedDelegate(ProbeLayer::create("b", &log), 0, false);
        dispatcher()->addStandardDelegate(ProbeLayer::create("s", &log), 0);
        tap(makeTouches(1));
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(TouchDispatcherTest, UnclaimedTouchGetsNoLaterPhases) {
    Log log;
    auto* layer = ProbeLayer::create("a", &log, /*claims=*/false);
    dispatcher()->addTargetedDelegate(layer, 0, true);
    tap(makeTouches(1));
    EXPECT_EQ(log, (Log{"a:began"}));
    auto* handler = static_cast<GXTargetedTouchHandler*>(dispatcher()->findHandler(layer));
    EXPECT_EQ(handler->getClaimedTouches()->count(), 0u);
}

TEST_F(TouchDispatcherTest, StandardDelegatesGetTheIncomingSetWhenAlone) {
    Log log;
    auto* layer = ProbeLayer::create("s", &log);
    dispatcher()->addStandardDelegate(layer, 0);
    GXSet* touches = makeTouches(2);
    dispatcher()->touchesBegan(touches, nullptr);
    EXPECT_EQ(layer->lastSet, touches);

    // Beside a swallowing targeted delegate they get a copy without the swallowed touches.
    dispatcher()->addTargetedDelegate(ProbeLayer::create("t", &log), 0, true);
    log.clear();
    GXSet* more = makeTouches(2);
    dispatcher()->touchesBegan(more, nullptr);
    EXPECT_EQ(log, (Log{"t:began", "t:began"}));
    EXPECT_EQ(more->count(), 2u);
}

TEST_F(TouchDispatcherTest, RemovalDuringDispatchTakesEffectWhenItEnds) {
    Log log;
    auto* a = ProbeLayer::create("a", &log);
    auto* b = ProbeLayer::create("b", &log);
    dispatcher()->addTargetedDelegate(a, -1, false);
    dispatcher()->addTargetedDelegate(b, 0, false);
    a->onBegan = [&] {
        dispatcher()->removeDelegate(a);
        dispatcher()->removeDelegate(b);
    };
    dispatcher()->touchesBegan(makeTouches(1), nullptr);
    EXPECT_EQ(log, (Log{"a:began", "b:began"}));  // still called in this dispatch
    EXPECT_EQ(dispatcher()->getTargetedHandlers()->count(), 0u);

    log.clear();
    dispatcher()->touchesBegan(makeTouches(1), nullptr);
    EXPECT_TRUE(log.empty());
}

TEST_F(TouchDispatcherTest, NestedDispatchLeavesTheListsAloneUntilTheOutermostEnds) {
    // Showing the keyboard from a touch callback cancels the held touches: a dispatch inside
    // a dispatch. A removal asked for meanwhile must not free a handler the outer one is
    // about to use; here the dispatcher holds the only reference to "b".
    Log log;
    auto* a = ProbeLayer::create("a", &log);
    ProbeLayer* b = ProbeLayer::createOwned("b", &log);
    dispatcher()->addTargetedDelegate(a, -1, false);
    dispatcher()->addTargetedDelegate(b, 0, false);
    b->release();
    bool nested = false;
    a->onBegan = [&] {
        if (nested) return;
        nested = true;
        dispatcher()->removeDelegate(b);
        dispatcher()->touchesCancelled(makeTouches(1), nullptr);
    };
    dispatcher()->touchesBegan(makeTouches(1), nullptr);
    EXPECT_EQ(log, (Log{"a:began", "b:began"}));
    ASSERT_EQ(dispatcher()->getTargetedHandlers()->count(), 1u);
    EXPECT_EQ(dispatcher()->findHandler(a), dispatcher()->getTargetedHandlers()->objectAtIndex(0));
}

TEST_F(TouchDispatcherTest, AddAndRemoveInsideOneCallback) {
    Log log;
    auto* host = ProbeLayer::create("host", &log);
    auto* guest = ProbeLayer::create("guest", &log);
    dispatcher()->addTargetedDelegate(host, 0, false);

    // Added then removed: no trace.
    host->onBegan = [&] {
        dispatcher()->addTargetedDelegate(guest, 5, false);
        dispatcher()->removeDelegate(guest);
    };
    dispatcher()->touchesBegan(makeTouches(1), nullptr);
    EXPECT_EQ(dispatcher()->findHandler(guest), nullptr);

    // Removed then added back: the first registration stays, with its priority and flag.
    dispatcher()->addTargetedDelegate(guest, 7, true);
    host->onBegan = [&] {
        dispatcher()->removeDelegate(guest);
        dispatcher()->addTargetedDelegate(guest, -3, false);
    };
    dispatcher()->touchesBegan(makeTouches(1), nullptr);
    auto* handler = static_cast<GXTargetedTouchHandler*>(dispatcher()->findHandler(guest));
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->getPriority(), 7);
    EXPECT_TRUE(handler->isSwallowsTouches());
}

TEST_F(TouchDispatcherTest, DispatchingOffCallsNobody) {
    Log log;
    dispatcher()->addStandardDelegate(ProbeLayer::create("s", &log), 0);
    dispatcher()->setDispatchEvents(false);
    tap(makeTouches(1));
    EXPECT_TRUE(log.empty());
}

class TouchGlueTest : public scenetest::DirectorGLTest {};

TEST_F(TouchGlueTest, TouchesFromTheGLViewReachARunningLayer) {
    Log log;
    auto* scene = GXScene::create();
    auto* layer = ProbeLayer::create("layer", &log);
    layer->setTouchMode(kGXTouchesOneByOne);
    layer->setTouchEnabled(true);
    scene->addChild(layer);
    m_director->runWithScene(scene);
    m_director->mainLoop();

    int ids[] = {42};
    float xs[] = {100.0f};
    float ys[] = {100.0f};
    m_surface->touchesBegan(1, ids, xs, ys);
    m_surface->touchesEnded(1, ids, xs, ys);
    EXPECT_EQ(log, (Log{"layer:began", "layer:ended"}));
    EXPECT_EQ(GXEGLViewProtocol::usedTouchSlots(), 0);
}

}  // namespace
