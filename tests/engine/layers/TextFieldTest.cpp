// Text input: typing through the GL surface into an attached field, newline handling,
// whole-character deletion, secure display, and the attach and detach rules.

#include "LayersTestSupport.h"

#include "engine/text_input/GXIMEDispatcher.h"
#include "engine/text_input/GXTextFieldTTF.h"

using namespace gx;

namespace {

// Refuses what its flags say; records the insertions and deletions offered.
class VetoDelegate : public GXTextFieldDelegate {
public:
    // In these callbacks true means refuse, so a flag left at false lets the action go ahead.
    bool onTextFieldAttachWithIME(GXTextFieldTTF*) override { return refuseAttach; }
    bool onTextFieldDetachWithIME(GXTextFieldTTF*) override { return refuseDetach; }
    bool onTextFieldInsertText(GXTextFieldTTF*, const char* text, int length) override {
        // The length is passed along because the text may be a piece of a longer string: for
        // "ab\ncd" the delegate is offered only the first two bytes.
        inserts.emplace_back(text, length);
        return refuseInsert;
    }
    bool onTextFieldDeleteBackward(GXTextFieldTTF*, const char* text, int length) override {
        deletes.emplace_back(text, length);
        // Deletions are recorded but never refused.
        return false;
    }
    bool refuseAttach = false;
    bool refuseDetach = false;
    bool refuseInsert = false;
    std::vector<std::string> inserts;
    std::vector<std::string> deletes;
};

class TextFieldTest : public scenetest::DirectorGLTest {
protected:
    // One dispatcher serves the whole process, so a field left attached would still be there for
    // the next test.
    GXIMEDispatcher* ime() { return GXIMEDispatcher::sharedDispatcher(); }
};

TEST_F(TextFieldTest, DeleteRemovesAWholeCharacterThenShowsThePlaceholder) {
    auto* field = GXTextFieldTTF::create();
    VetoDelegate veto;
    field->setDelegate(&veto);
    field->setPlaceHolder("输入");
    field->setString("a中");
    // The text is four bytes in UTF-8, one for 'a' and three for the other character, but the
    // count is in characters.
    EXPECT_EQ(field->getCharCount(), 2);

    field->deleteBackward();
    EXPECT_STREQ(field->getString(), "a");
    EXPECT_EQ(field->getCharCount(), 1);
    field->deleteBackward();
    EXPECT_STREQ(field->getString(), "");
    EXPECT_EQ(field->getCharCount(), 0);
    // The placeholder is only shown, never stored: getString stays empty and the count stays 0.
    EXPECT_STREQ(field->getShownString(), "输入");
    EXPECT_EQ(veto.deletes, (std::vector<std::string>{"中", "a"}));

    // Stray continuation bytes never send the search before the start of the text.
    field->setString("\x80\x80");
    field->deleteBackward();
    EXPECT_STREQ(field->getString(), "");
}

TEST_F(TextFieldTest, SecureEntryShowsBulletsButKeepsTheText) {
    auto* field = GXTextFieldTTF::create();
    field->setString("abc");
    field->setSecureTextEntry(true);
    // One bullet per character; the stored text is untouched, so turning secure entry off brings
    // it back.
    EXPECT_STREQ(field->getShownString(), "•••");
    EXPECT_STREQ(field->getString(), "abc");
    field->setSecureTextEntry(false);
    EXPECT_STREQ(field->getShownString(), "abc");
}

TEST_F(TextFieldTest, RefusedInsertAlsoSkipsTheNewline) {
    auto* field = GXTextFieldTTF::create();
    VetoDelegate veto;
    veto.refuseInsert = true;
    field->setDelegate(&veto);
    ASSERT_TRUE(field->attachWithIME());
    ime()->dispatchInsertText("ab\ncd", 5);
    EXPECT_STREQ(field->getString(), "");
    EXPECT_EQ(veto.inserts, (std::vector<std::string>{"ab"}));
    // An accepted newline would have detached the field. As the insertion was refused, the newline
    // is not acted on and the field stays attached.
    EXPECT_EQ(ime()->getAttachedDelegate(), field);
    field->detachWithIME();
}

TEST_F(TextFieldTest, AttachNeedsTheAttachedFieldToLetGo) {
    auto* a = GXTextFieldTTF::create();
    auto* b = GXTextFieldTTF::create();
    VetoDelegate vetoA;
    a->setDelegate(&vetoA);
    ASSERT_TRUE(a->attachWithIME());

    vetoA.refuseDetach = true;
    // Attaching b first asks a to detach; when a refuses, the attempt fails and the attachment
    // stays as it was.
    EXPECT_FALSE(b->attachWithIME());
    EXPECT_EQ(ime()->getAttachedDelegate(), a);

    vetoA.refuseDetach = false;
    EXPECT_TRUE(b->attachWithIME());
    EXPECT_EQ(ime()->getAttachedDelegate(), b);
    EXPECT_FALSE(a->detachWithIME());  // not attached

    // Destroying the attached field leaves nothing attached; input is dropped.
    b->retain();
    m_director->purgeDirector();  // drains the pool that held the fields
    b->release();
    EXPECT_EQ(ime()->getAttachedDelegate(), nullptr);
    ime()->dispatchInsertText("x", 1);
    ime()->dispatchDeleteBackward();
}

class TextFieldKeyboardTest : public scenetest::DirectorGLTest {};

TEST_F(TextFieldKeyboardTest, TypedLineIsAppendedUpToTheNewlineAndCloseTheKeyboard) {
    auto* field = GXTextFieldTTF::create();
    field->setPlaceHolder("hint");
    EXPECT_STREQ(field->getShownString(), "hint");
    // What is shown is rendered as the label's texture.
    const float hintWidth = field->getContentSize().width;
    EXPECT_GT(hintWidth, 0);

    m_surface->insertText("zz", 2);  // keyboard hidden: nothing typed
    ASSERT_TRUE(field->attachWithIME());
    EXPECT_TRUE(m_surface->isFirstResponder());

    // The text before the newline is inserted, the newline detaches the field and hides the
    // keyboard, and "cd" is dropped. The result "ab" also shows that the earlier "zz" never
    // arrived.
    m_surface->insertText("ab\ncd", 5);
    EXPECT_STREQ(field->getString(), "ab");
    EXPECT_STREQ(field->getShownString(), "ab");
    EXPECT_GT(field->getContentSize().width, 0);
    // Being narrower than the hint shows that the texture was rendered again for the typed text.
    EXPECT_LT(field->getContentSize().width, hintWidth);
    EXPECT_EQ(field->getCharCount(), 2);
    EXPECT_EQ(GXIMEDispatcher::sharedDispatcher()->getAttachedDelegate(), nullptr);
    EXPECT_FALSE(m_surface->isFirstResponder());
}

}  // namespace
