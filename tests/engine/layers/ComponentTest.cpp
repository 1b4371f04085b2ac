// Components on a node: one per name, removal by name or object, the per-frame pass and
// removal of everything.

#include "LayersTestSupport.h"

#include "engine/support/component/GXComponent.h"
#include "engine/support/component/GXComponentContainer.h"

using namespace gx;

namespace {

// Checks how a node holds, updates and drops its components, using a component that counts its
// updates and can run a callback in the middle of the pass. Components are added to a node under a
// name, and node->update carries the frame on to them. The callback lets a test change the set of
// components while the node is still walking through it.
class CountingComponent : public GXComponent {
public:
    static CountingComponent* create(const char* name) {
        auto* component = new CountingComponent();
        component->setName(name);
        // The pool takes over the creation reference, so a test that reads a component after its
        // removal must retain it first.
        component->autorelease();
        return component;
    }
    void update(float) override {
        // Counted before the callback, so a component that removes itself in the callback still
        // records this update.
        ++updates;
        if (onUpdate) onUpdate();
    }
    int updates = 0;
    std::function<void()> onUpdate;
};

class ComponentTest : public scenetest::DirectorTest {};

TEST_F(ComponentTest, DuplicateNameIsRefused) {
    auto* node = GXNode::create();
    auto* first = CountingComponent::create("Audio");
    auto* second = CountingComponent::create("Audio");
    EXPECT_TRUE(node->addComponent(first));
    EXPECT_FALSE(node->addComponent(second));
    EXPECT_EQ(first->getOwner(), node);
    EXPECT_EQ(second->getOwner(), nullptr);
    EXPECT_EQ(node->getComponentContainer()->get("Audio"), first);
}

TEST_F(ComponentTest, RemovalByNameNeedsTheWholeNameAndByObjectAnswersTrue) {
    auto* node = GXNode::create();
    EXPECT_FALSE(node->removeComponent("Attribute"));  // never held one
    EXPECT_FALSE(node->removeComponent(CountingComponent::create("x")));

    auto* attribute = CountingComponent::create("Attribute");
    node->addComponent(attribute);
    EXPECT_FALSE(node->removeComponent("Attr"));
    // This component was never added, yet removal by object answers true here, whereas the node
    // that held nothing answered false above. The result is therefore no proof that something was
    // removed.
    EXPECT_TRUE(node->removeComponent(CountingComponent::create("other")));
    EXPECT_TRUE(node->removeComponent("Attribute"));
    EXPECT_EQ(attribute->getOwner(), nullptr);
    EXPECT_TRUE(node->getComponentContainer()->isEmpty());
}

TEST_F(ComponentTest, UpdatesReachEveryComponentAndSurviveRemovalsDuringThePass) {
    auto* node = GXNode::create();
    auto* a = CountingComponent::create("a");
    auto* b = CountingComponent::create("b");
    auto* c = CountingComponent::create("c");
    c->setEnabled(false);  // still updated
    node->addComponent(a);
    node->addComponent(b);
    node->addComponent(c);
    node->update(0.1f);
    EXPECT_EQ(a->updates + b->updates + c->updates, 3);

    // Whichever runs first removes every component; the pass neither crashes nor updates
    // a component after its removal.
    a->retain();
    b->retain();
    c->retain();
    auto removeAll = [node] {
        node->removeComponent("a");
        node->removeComponent("b");
        node->removeComponent("c");
    };
    a->onUpdate = b->onUpdate = c->onUpdate = removeAll;
    node->update(0.1f);
    // Three updates from the first pass plus one from whichever component ran first. The sum is
    // compared so that the test does not depend on the order of the pass.
    EXPECT_EQ(a->updates + b->updates + c->updates, 4);
    EXPECT_TRUE(node->getComponentContainer()->isEmpty());
    a->release();
    b->release();
    c->release();
}

TEST_F(ComponentTest, RemoveAllEmptiesAndUnschedulesTheOwner) {
    auto* node = GXNode::create();
    auto* a = CountingComponent::create("a");
    node->addComponent(a);
    node->scheduleUpdate();
    ASSERT_TRUE(scheduler()->isScheduledForUpdate(node));
    node->removeAllComponents();
    EXPECT_TRUE(node->getComponentContainer()->isEmpty());
    EXPECT_EQ(a->getOwner(), nullptr);
    // Removing the components also stops the owner's own per-frame update, so a node that needs it
    // for other work must schedule it again.
    EXPECT_FALSE(scheduler()->isScheduledForUpdate(node));
}

}  // namespace
