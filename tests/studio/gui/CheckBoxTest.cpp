// The check box: toggling by taps with the selection listener, a tap that leaves the box,
// the press look, texture loading and cloning.
#include "GuiTestSupport.h"

#include "engine/sprites/GXSprite.h"
#include "studio/gui/CheckBox.h"

using namespace gx;
using namespace gx::ui;
using namespace guitest;

namespace {

// Records selection events and touch events.
class Listener : public GXObject {
public:
    // Both callbacks append in order of arrival, so comparing a whole vector checks the number,
    // kind and order of the events at once.
    void onSelect(GXObject* sender, CheckBoxEventType event) {
        senders.push_back(sender);
        selections.push_back(event);
    }
    void onTouch(GXObject*, TouchEventType event) { touches.push_back(event); }
    std::vector<GXObject*> senders;
    std::vector<CheckBoxEventType> selections;
    std::vector<TouchEventType> touches;
};

class CheckBoxTest : public GuiGLTest {
protected:
    // A 20 × 20 box centred on (50, 50): grey background, white selected background, a cross
    // with a red middle, blue disabled background, green disabled cross.
    CheckBox* box() {
        CheckBox* box = CheckBox::create();
        // The arguments are the background, the selected background, the cross, the disabled
        // background and the disabled cross. Each c_str() points into a temporary string that
        // lives until the end of this statement; a pointer stored in a variable first would dangle
        // by the time of the call.
        box->loadTextures(solid("bg.png", 20, 20, {90, 90, 90}).c_str(),
                          solid("bgs.png", 20, 20, {255, 255, 255}).c_str(),
                          png("cross.png", 20, 20,
                              [](int x, int y) {
                                  return x >= 5 && x < 15 && y >= 5 && y < 15 ? kRed : Rgb{90, 90, 90};
                              })
                              .c_str(),
                          solid("bgd.png", 20, 20, kBlue).c_str(), solid("crossd.png", 20, 20, kGreen).c_str());
        // Centred here, the box covers pixels 40 to 59 on both axes. The tests read (50, 50) for
        // the cross's red middle and (55, 45) for the background: 55 is column 15 of the picture,
        // one past the last red column, 14.
        box->setPosition(GXPoint(50, 50));
        m_scene->addChild(box);
        return box;
    }
    // Presses and releases at one point, using a separate touch object for each half. A failed
    // ASSERT_TRUE returns from this helper only, so the calling test still runs on to its own
    // checks.
    void tap(CheckBox* box, float x = 50, float y = 50) {
        ASSERT_TRUE(box->onTouchBegan(touchAt(x, y), nullptr));
        box->onTouchEnded(touchAt(x, y), nullptr);
    }
};

TEST_F(CheckBoxTest, NewBoxIsUnselectedWithTouchOn) {
    CheckBox* box = CheckBox::create();
    EXPECT_FALSE(box->getSelectedState());
    EXPECT_FALSE(box->getFrontCrossRenderer()->isVisible());
    EXPECT_TRUE(box->isTouchEnabled());
    EXPECT_EQ(box->getDescription(), "CheckBox");
}

TEST_F(CheckBoxTest, TwoTapsSelectThenUnselect) {
    CheckBox* cb = box();
    Listener listener;
    cb->addEventListenerCheckBox(&listener, checkboxselectedeventselector(Listener::onSelect));
    cb->addTouchEventListener(&listener, toucheventselector(Listener::onTouch));
    drawFrame();
    tap(cb);
    EXPECT_TRUE(cb->getSelectedState());
    EXPECT_TRUE(cb->getFrontCrossRenderer()->isVisible());
    drawFrame();
    EXPECT_EQ(rgb(50, 50), kRed);  // the cross over the background
    tap(cb);
    EXPECT_FALSE(cb->getSelectedState());
    EXPECT_FALSE(cb->getFrontCrossRenderer()->isVisible());
    EXPECT_EQ(listener.selections,
              (std::vector<CheckBoxEventType>{CHECKBOX_STATE_EVENT_SELECTED, CHECKBOX_STATE_EVENT_UNSELECTED}));
    EXPECT_EQ(listener.senders, (std::vector<GXObject*>{cb, cb}));
    EXPECT_EQ(listener.touches, (std::vector<TouchEventType>{TOUCH_EVENT_BEGAN, TOUCH_EVENT_ENDED, TOUCH_EVENT_BEGAN,
                                                             TOUCH_EVENT_ENDED}));
}

TEST_F(CheckBoxTest, TapEndingOutsideDoesNotToggleAndSendsNoCancel) {
    CheckBox* cb = box();
    Listener listener;
    cb->addEventListenerCheckBox(&listener, checkboxselectedeventselector(Listener::onSelect));
    cb->addTouchEventListener(&listener, toucheventselector(Listener::onTouch));
    drawFrame();
    // One touch object serves the whole gesture, so the move changes the location that the later
    // calls read.
    GXTouch* touch = touchAt(50, 50);
    ASSERT_TRUE(cb->onTouchBegan(touch, nullptr));
    EXPECT_TRUE(cb->getBackGroundSelectedRenderer()->isVisible());
    // The box ends at pixel 59, so (150, 150) is well outside it when the touch is released.
    moveTo(touch, 150, 150);
    cb->onTouchMoved(touch, nullptr);
    cb->onTouchEnded(touch, nullptr);
    EXPECT_FALSE(cb->getSelectedState());
    EXPECT_FALSE(cb->isFocused());
    EXPECT_TRUE(listener.selections.empty());
    // The release outside adds neither an ended nor a cancelled event; the move is the last thing
    // the listener hears.
    EXPECT_EQ(listener.touches, (std::vector<TouchEventType>{TOUCH_EVENT_BEGAN, TOUCH_EVENT_MOVED}));
}

TEST_F(CheckBoxTest, TapsToggleWithoutAListener) {
    CheckBox* cb = box();
    drawFrame();
    // The box starts unselected, so the first tap must select it, the second clear it and the
    // third select it again.
    for (const bool expected : {true, false, true}) {
        tap(cb);
        EXPECT_EQ(cb->getSelectedState(), expected);
        EXPECT_EQ(cb->getFrontCrossRenderer()->isVisible(), expected);
    }
}

TEST_F(CheckBoxTest, PressAndDisabledLooks) {
    CheckBox* cb = box();
    drawFrame();
    EXPECT_EQ(rgb(55, 45), (Rgb{90, 90, 90}));
    ASSERT_TRUE(cb->onTouchBegan(touchAt(50, 50), nullptr));
    drawFrame();
    EXPECT_EQ(rgb(55, 45), (Rgb{255, 255, 255}));
    // Releasing inside the box completes a tap and selects it, which is why the disabled look
    // below first shows a cross.
    cb->onTouchEnded(touchAt(50, 50), nullptr);
    cb->setBright(false);
    drawFrame();
    EXPECT_EQ(rgb(50, 50), kGreen);  // selected: the disabled cross over the disabled background
    // Clearing the state by code removes the green cross, which filled the whole box, and uncovers
    // the blue disabled background.
    cb->setSelectedState(false);
    drawFrame();
    EXPECT_EQ(rgb(50, 50), kBlue);
}

TEST_F(CheckBoxTest, NullOrEmptyFileNameKeepsThePreviousTexture) {
    CheckBox* cb = box();
    GXTexture2D* before = cb->getBackGroundRenderer()->getTexture();
    ASSERT_NE(before, nullptr);
    // The cast gives both elements the type const char*; a bare nullptr beside a string literal
    // would leave the list without a single element type.
    for (const char* name : {static_cast<const char*>(nullptr), ""}) {
        cb->loadTextureBackGround(name);
        // All five names go in at once, but only the background's texture pointer is compared
        // afterwards.
        cb->loadTextures(name, name, name, name, name);
        EXPECT_EQ(cb->getBackGroundRenderer()->getTexture(), before);
    }
    drawFrame();
    EXPECT_EQ(rgb(55, 45), (Rgb{90, 90, 90}));
}

TEST_F(CheckBoxTest, CloneDrawsLikeItsModel) {
    CheckBox* model = box();
    model->setSelectedState(true);
    // With the size no longer ignored, the 20 × 20 pictures have to follow the 40 × 30 set next,
    // so the copy must take over the size mode as well as the size.
    model->setIgnoreSize(false);
    model->setSize(GXSize(40, 30));
    auto* copy = static_cast<CheckBox*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->getSelectedState());
    copy->setPosition(GXPoint(50, 200));
    m_scene->addChild(copy);
    drawFrame();
    // A 40 × 30 box centred on (50, 50) starts at (30, 35), and the copy, 150 higher, at (30,
    // 185). The anyLit check that follows rules out two black blocks passing as equal.
    EXPECT_EQ(block(30, 35, 40, 30), block(30, 185, 40, 30));
    EXPECT_TRUE(anyLit(30, 185, 40, 30));
}

}  // namespace
