/*
 * Checks how key delegates are registered, called and let go. The dispatcher wraps each delegate
 * in a handler that holds a reference to it, and the frame's pool holds the new handler too. A
 * delegate therefore gets its reference back only when its handler has left both the list and the
 * pool, which is why counts are read around endFrame.
 */
#include "EngineTestSupport.h"

#include "engine/GXArray.h"
#include "engine/GXKeypadDispatcher.h"
#include "engine/GXKeypadHandler.h"

using namespace gx;
using enginetest::PoolTest;

namespace {
// Edits the dispatcher's list from within its own callback; dispatcher must be set before either
// switch is used.
struct KeyLayer : GXObject, GXKeypadDelegate {
    GXKeypadDispatcher* dispatcher = nullptr;
    int backs = 0;
    bool removeSelfOnBack = false;
    KeyLayer* addOnBack = nullptr;
    void keyBackClicked() override {
        ++backs;
        if (removeSelfOnBack) dispatcher->removeDelegate(this);
        if (addOnBack) dispatcher->addDelegate(addOnBack);
    }
};
}  // namespace

using KeypadTest = PoolTest;

TEST_F(KeypadTest, RegistrationHoldsOneReferenceAndNullIsIgnored) {
    auto* dispatcher = new GXKeypadDispatcher();
    KeyLayer layer;
    dispatcher->addDelegate(nullptr);
    dispatcher->removeDelegate(nullptr);
    EXPECT_EQ(dispatcher->handlers()->count(), 0u);

    dispatcher->addDelegate(&layer);
    EXPECT_EQ(layer.retainCount(), 2u);
    dispatcher->addDelegate(&layer);
    EXPECT_EQ(dispatcher->handlers()->count(), 2u);
    dispatcher->removeDelegate(&layer);
    EXPECT_EQ(dispatcher->handlers()->count(), 1u);
    endFrame();  // the handlers were autoreleased when made
    // Two registrations made the count 3; the removed handler died with the frame and gave one
    // back.
    EXPECT_EQ(layer.retainCount(), 2u);
    dispatcher->removeDelegate(&layer);
    dispatcher->removeDelegate(&layer);  // nothing left to remove
    EXPECT_EQ(layer.retainCount(), 1u);
    dispatcher->release();
}

TEST_F(KeypadTest, ChangesDuringDispatchWaitUntilItEnds) {
    auto* dispatcher = new GXKeypadDispatcher();
    KeyLayer a, b;
    a.dispatcher = dispatcher;
    a.removeSelfOnBack = true;
    a.addOnBack = &b;
    dispatcher->addDelegate(&a);
    EXPECT_TRUE(dispatcher->dispatchKeypadMSG(kTypeBackClicked));
    EXPECT_EQ(a.backs, 1);
    EXPECT_EQ(b.backs, 0);  // added during the walk: not called this time
    ASSERT_EQ(dispatcher->handlers()->count(), 1u);
    // Both queued changes have been applied by the time dispatch returns.
    EXPECT_EQ(static_cast<GXKeypadHandler*>(dispatcher->handlers()->objectAtIndex(0))->getDelegate(), &b);
    endFrame();
    EXPECT_EQ(a.retainCount(), 1u);
    dispatcher->release();
    EXPECT_EQ(b.retainCount(), 1u);
    EXPECT_FALSE(GXKeypadDispatcher().dispatchKeypadMSG(kTypeMenuClicked));
}
