// The text field on Mesa: the maximum length in whole UTF-8 characters (typed and set), the
// password display, the style character rule, and the events reported one frame late.
#include "studio/gui/TextField.h"

#include "GuiTestSupport.h"
#include "engine/text_input/GXIMEDispatcher.h"
#include "studio/reader/ObjectFactory.h"

#include <cstring>

using namespace gx;
using namespace guitest;
using gx::ui::TextField;

namespace {

// Keeps the event types as plain numbers. As the tests below show, 0 follows attaching the
// keyboard, 1 detaching it, 2 an insert and 3 a delete.
class FieldListener : public GXObject {
public:
    void event(GXObject*, gx::ui::TextFiledEventType type) { events.push_back(static_cast<int>(type)); }
    std::vector<int> events;
};

class TextFieldTest : public GuiGLTest {
protected:
    // A running field at (160, 240), 200 × 40, reporting to m_listener.
    TextField* field() {
        TextField* f = TextField::create();
        f->setIgnoreSize(false);
        f->setSize(GXSize(200, 40));
        f->setPosition(GXPoint(160, 240));
        f->addEventListenerTextField(&m_listener, textfieldeventselector(FieldListener::event));
        m_scene->addChild(f);
        drawFrame();
        return f;
    }
    static GXIMEDispatcher* ime() { return GXIMEDispatcher::sharedDispatcher(); }
    // Sends text in through the GL surface, while some tests call the dispatcher directly. The
    // length is in bytes, not characters: 中 counts as 3.
    void type(const char* text) { m_surface->insertText(text, static_cast<int>(std::strlen(text))); }
    // The text as drawn. With the password display on it holds style characters, while
    // getStringValue() still gives the real text.
    std::string shown(TextField* f) { return f->getTextFieldRenderer()->getShownString(); }

    FieldListener m_listener;
};

// `after` is the expected text both when `insert` is typed behind `before` and when the two are
// set in one go, so one table serves two tests.
struct LengthCase {
    int max;
    const char* before;
    const char* insert;
    const char* after;
};

// The maximum counts characters, whatever their bytes: é has 2, 中 has 3 and 😀 has 4. The literals
// are split because a hex escape takes in every hex digit that follows, so \xad directly before ab
// would be read as one number that is too large.
const LengthCase kLengthCases[] = {
    {5, "abc", "defgh", "abcde"},
    {1, "",
     "\xe4\xb8\xad"
     "ab",
     "\xe4\xb8\xad"},  // 中ab → 中
    {2, "",
     "\xe4\xb8\xad"
     "ab",
     "\xe4\xb8\xad"
     "a"},                                                             // 中ab → 中a
    {2, "", "\xc3\xa9\xf0\x9f\x98\x80x", "\xc3\xa9\xf0\x9f\x98\x80"},  // é😀x → é😀
    {3, "\xf0\x9f\x98\x80", "ab\xf0\x9f\x98\x80",
     "\xf0\x9f\x98\x80"
     "ab"},  // 😀 + ab😀 → 😀ab
};

TEST_F(TextFieldTest, TypedTextIsCutToTheMaximumInWholeCharacters) {
    for (const LengthCase& c : kLengthCases) {
        SCOPED_TRACE(c.after);
        TextField* f = field();
        f->setMaxLengthEnabled(true);
        f->setMaxLength(c.max);
        // The text goes in with the maximum already set, so the typing below starts from a text
        // that fits.
        f->setText(c.before);
        ASSERT_TRUE(f->getTextFieldRenderer()->attachWithIME());
        // The whole chunk arrives in one call and is cut, not refused: defgh behind abc with a
        // maximum of 5 still adds de.
        ime()->dispatchInsertText(c.insert, static_cast<int>(std::strlen(c.insert)));
        EXPECT_STREQ(f->getStringValue(), c.after);
        // Lets go of the keyboard, so the next case can attach its own new field.
        f->didNotSelectSelf();
    }
}

TEST_F(TextFieldTest, SetTextIsCutToTheMaximumInWholeCharacters) {
    for (const LengthCase& c : kLengthCases) {
        SCOPED_TRACE(c.after);
        TextField* f = field();
        f->setMaxLengthEnabled(true);
        f->setMaxLength(c.max);
        f->setText(std::string(c.before) + c.insert);
        EXPECT_STREQ(f->getStringValue(), c.after);
    }
}

TEST_F(TextFieldTest, TypingAtTheMaximumInsertsNothingAndReportsNothing) {
    TextField* f = field();
    f->setMaxLengthEnabled(true);
    f->setMaxLength(3);
    f->setText("abc");
    ASSERT_TRUE(f->getTextFieldRenderer()->attachWithIME());
    // Events come out with the next frame. Attaching has left one, which must be sent and cleared
    // before the typing, or it would spoil the check for silence.
    drawFrame();
    m_listener.events.clear();
    type("d");
    // The second attempt skips the surface and brings two characters at once, so both ways in are
    // held to the maximum.
    ime()->dispatchInsertText("ef", 2);
    drawFrame();
    EXPECT_STREQ(f->getStringValue(), "abc");
    EXPECT_TRUE(m_listener.events.empty());
}

TEST_F(TextFieldTest, LoweringTheMaximumCutsTheText) {
    TextField* f = field();
    f->setText("abcdef");
    f->setMaxLengthEnabled(true);
    // Switching the maximum on leaves these six characters alone; the cut comes with the lower
    // value set next.
    EXPECT_STREQ(f->getStringValue(), "abcdef");
    f->setMaxLength(3);
    EXPECT_STREQ(f->getStringValue(), "abc");
}

TEST_F(TextFieldTest, PasswordShowsOneStyleCharacterPerCharacter) {
    TextField* f = field();
    f->setPasswordEnabled(true);
    f->setPasswordStyleText("#");
    ASSERT_TRUE(f->getTextFieldRenderer()->attachWithIME());
    type("a");
    type("b");
    // Three bytes but one character, so it adds a single style character.
    type("\xe4\xb8\xad");
    EXPECT_EQ(shown(f), "###");
    EXPECT_STREQ(f->getStringValue(), "ab\xe4\xb8\xad");
    // Deleting takes away the whole character with all its three bytes. Removing only the last
    // byte would leave broken UTF-8 behind.
    m_surface->deleteBackward();
    EXPECT_EQ(shown(f), "##");
    EXPECT_STREQ(f->getStringValue(), "ab");

    // Through setText too, and back to plain text.
    f->setText("xyz");
    EXPECT_EQ(shown(f), "###");
    EXPECT_STREQ(f->getStringValue(), "xyz");
    // The switch has to refresh the drawn text at once, without waiting for another edit.
    f->setPasswordEnabled(false);
    EXPECT_EQ(shown(f), "xyz");
}

TEST_F(TextFieldTest, StyleTextMustBeOnePrintableAsciiCharacter) {
    TextField* f = field();
    // A known good value, so that each refusal below can be seen by its staying in place.
    f->setPasswordStyleText("#");
    // Among these are two characters, a space, a two-byte letter and control characters on both
    // sides of the printable range.
    for (const char* refused : {"##", " ", "\xc3\xa9", "", "\x7f", "\t"}) {
        f->setPasswordStyleText(refused);
        EXPECT_STREQ(f->getTextFieldRenderer()->getPasswordStyleText(), "#") << refused;
    }
    // The call has only to return; what it leaves is not checked, since the next line sets a new
    // character. The tilde is the last printable one, just below the refused \x7f.
    f->setPasswordStyleText(nullptr);
    f->setPasswordStyleText("~");
    EXPECT_STREQ(f->getTextFieldRenderer()->getPasswordStyleText(), "~");
}

TEST_F(TextFieldTest, LoneNewlineDetachesWithoutAnInsertEvent) {
    TextField* f = field();
    ASSERT_TRUE(f->getTextFieldRenderer()->attachWithIME());
    type("hi");
    // Sends the attach and insert events now, so that only those of the newline are left to look
    // at.
    drawFrame();
    m_listener.events.clear();
    type("\n");
    EXPECT_EQ(ime()->getAttachedDelegate(), nullptr);
    drawFrame();
    // The detach event alone: the newline neither enters the text nor counts as an insert.
    EXPECT_EQ(m_listener.events, std::vector<int>{1});
    EXPECT_STREQ(f->getStringValue(), "hi");
}

TEST_F(TextFieldTest, EventsReachTheListenerOnTheNextUpdateInOrder) {
    TextField* f = field();
    // A touch on the field attaches the keyboard.
    EXPECT_TRUE(f->onTouchBegan(touchAt(160, 240), nullptr));
    EXPECT_EQ(ime()->getAttachedDelegate(), static_cast<GXIMEDelegate*>(f->getTextFieldRenderer()));
    EXPECT_TRUE(m_listener.events.empty());
    drawFrame();
    EXPECT_EQ(m_listener.events, std::vector<int>{0});
    type("a");
    // Still just the attach event, since typing only leaves a mark that the next update turns into
    // a call.
    EXPECT_EQ(m_listener.events.size(), 1u);
    drawFrame();
    m_surface->deleteBackward();
    drawFrame();
    f->didNotSelectSelf();
    EXPECT_EQ(ime()->getAttachedDelegate(), nullptr);
    drawFrame();
    // With a frame between the steps, the events come in the order in which things happened:
    // attach, insert, delete, detach.
    EXPECT_EQ(m_listener.events, (std::vector<int>{0, 2, 3, 1}));

    // All four marks at once come out in the fixed order.
    m_listener.events.clear();
    ASSERT_TRUE(f->getTextFieldRenderer()->attachWithIME());
    type("b");
    m_surface->deleteBackward();
    f->didNotSelectSelf();
    drawFrame();
    // The steps were attach, insert, delete, detach, yet detach is reported second. A listener
    // cannot tell the true order of steps that fall within one frame.
    EXPECT_EQ(m_listener.events, (std::vector<int>{0, 1, 2, 3}));
}

// Takes the field out of the scene from inside its own callback, which may drop the last reference
// to it while its update is still running.
class RemovingListener : public GXObject {
public:
    void event(GXObject* sender, gx::ui::TextFiledEventType type) {
        events.push_back(static_cast<int>(type));
        static_cast<TextField*>(sender)->removeFromParent();
    }
    std::vector<int> events;
};

TEST_F(TextFieldTest, ListenerMayRemoveTheFieldWhileItReports) {
    TextField* f = field();
    RemovingListener remover;
    f->addEventListenerTextField(&remover, textfieldeventselector(RemovingListener::event));
    ASSERT_TRUE(f->getTextFieldRenderer()->attachWithIME());
    // Together with the attach this leaves two marks for one frame, so the update still has an
    // event to send after the field has been removed.
    type("x");
    drawFrame();
    drawFrame();
    // The insert event arrives although the first call has already removed the field, so the
    // update needs the field alive until its last mark is sent. The second frame adds nothing.
    EXPECT_EQ(remover.events, (std::vector<int>{0, 2}));
    EXPECT_EQ(m_scene->getChildrenCount(), 0u);
}

TEST_F(TextFieldTest, TouchOutsideTheFieldLeavesTheKeyboardAlone) {
    TextField* f = field();
    EXPECT_FALSE(f->onTouchBegan(touchAt(10, 10), nullptr));
    EXPECT_EQ(ime()->getAttachedDelegate(), nullptr);
}

TEST_F(TextFieldTest, FitCloneAndFactory) {
    TextField* f = field();
    EXPECT_STREQ(f->getPlaceHolder(), "input words here");
    EXPECT_STREQ(f->getTextFieldRenderer()->getFontName(), "Thonburi");
    f->setText("hello");
    const GXSize& content = f->getTextFieldRenderer()->getContentSize();
    ASSERT_GT(content.width, 0);
    // The text is scaled on each axis separately until it fills the field: scale times content
    // size gives 200 across and 40 up.
    EXPECT_NEAR(f->getTextFieldRenderer()->getScaleX() * content.width, 200, 1e-3);
    EXPECT_NEAR(f->getTextFieldRenderer()->getScaleY() * content.height, 40, 1e-3);
    // Text box and alignments go to the renderer without a fit.
    const float scaleX = f->getTextFieldRenderer()->getScaleX();
    f->setTextAreaSize(GXSize(120, 30));
    f->setTextHorizontalAlignment(kGXTextAlignmentRight);
    f->setTextVerticalAlignment(kGXVerticalTextAlignmentBottom);
    expectSize(f->getTextFieldRenderer()->getDimensions(), 120, 30);
    EXPECT_EQ(f->getTextFieldRenderer()->getHorizontalAlignment(), kGXTextAlignmentRight);
    EXPECT_EQ(f->getTextFieldRenderer()->getVerticalAlignment(), kGXVerticalTextAlignmentBottom);
    EXPECT_FLOAT_EQ(f->getTextFieldRenderer()->getScaleX(), scaleX);
    f->setTouchSize(GXSize(30, 10));
    expectSize(f->getTouchSize(), 30, 10);

    f->setMaxLengthEnabled(true);
    // Cuts hello to hell, the text that the copy must hold below.
    f->setMaxLength(4);
    f->setPasswordEnabled(true);
    f->setPasswordStyleText("!");
    f->setFontSize(17);
    f->setColor(_gxColorRGB{1, 2, 3});
    auto* copy = dynamic_cast<TextField*>(f->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->getStringValue(), "hell");
    EXPECT_EQ(copy->getMaxLength(), 4);
    EXPECT_TRUE(copy->isPasswordEnabled());
    EXPECT_STREQ(copy->getTextFieldRenderer()->getPasswordStyleText(), "!");
    // The copy shows one style character for each of its four characters, while its string value
    // stays readable.
    EXPECT_EQ(shown(copy), "!!!!");
    EXPECT_FLOAT_EQ(copy->getTextFieldRenderer()->getFontSize(), 17);
    EXPECT_EQ(copy->getTextFieldRenderer()->getColor().b, 3);
    EXPECT_EQ(copy->getDescription(), "TextField");

    // Ignoring the size: the widget takes the renderer's size at scale 1.
    f->setIgnoreSize(true);
    // The fit from before is undone. The widget now follows the text instead of stretching it to
    // 200 × 40.
    EXPECT_FLOAT_EQ(f->getTextFieldRenderer()->getScaleX(), 1);
    expectSize(f->getSize(), f->getTextFieldRenderer()->getContentSize().width,
               f->getTextFieldRenderer()->getContentSize().height);

    EXPECT_NE(dynamic_cast<TextField*>(gx::extension::ObjectFactory::sharedInstance()->instantiate("TextField")),
              nullptr);
}

}  // namespace
