#pragma once
// The widget set's editable text. Its renderer, UIGXTextField, is an IME-driven text field
// that is its own delegate: it adds a maximum length counted in UTF-8 characters, a
// password display of one style character per typed character, and marks for attaching,
// detaching, inserting and deleting. The widget reports those marks to its listener from its
// next per-frame update (in the order attach, detach, insert, delete), so the listener always
// runs one frame later on the main thread. A touch on the widget opens the keyboard.
//
// Length cuts never split a UTF-8 character and never go past the maximum. Main thread only.

#include "engine/GXTypes.h"
#include "engine/text_input/GXTextFieldTTF.h"
#include "studio/gui/Widget.h"

#include <string>

namespace gx::ui {

class UIGXTextField : public GXTextFieldTTF, public GXTextFieldDelegate {
public:
    UIGXTextField() = default;
    ~UIGXTextField() override = default;

    // Empty text in the font; the placeholder when one is given. Autoreleased; null when the
    // label cannot be initialised.
    static UIGXTextField* create(const char* placeholder, const char* fontName, float fontSize);

    // Makes the field its own delegate.
    void onEnter() override;

    // Typed text and text from the widget: cut to the maximum length (whole characters),
    // then the field's own insert; in password mode the display shows style characters.
    void insertText(const char* text, int length) override;
    void deleteBackward() override;

    // The delegate answers: they set the marks; an insert at the maximum is refused.
    bool onTextFieldAttachWithIME(GXTextFieldTTF* sender) override;
    bool onTextFieldDetachWithIME(GXTextFieldTTF* sender) override;
    bool onTextFieldInsertText(GXTextFieldTTF* sender, const char* text, int length) override;
    bool onTextFieldDeleteBackward(GXTextFieldTTF* sender, const char* text, int length) override;
    bool onDraw(GXTextFieldTTF* sender) override;

    void setMaxLengthEnabled(bool enabled) { m_bMaxLengthEnabled = enabled; }
    bool isMaxLengthEnabled() const { return m_bMaxLengthEnabled; }
    void setMaxLength(int length) { m_nMaxLength = length; }
    int getMaxLength() const { return m_nMaxLength; }
    void setPasswordEnabled(bool enabled) { m_bPasswordEnabled = enabled; }
    bool isPasswordEnabled() const { return m_bPasswordEnabled; }
    // Only one printable ASCII character other than the space is taken; else ignored.
    void setPasswordStyleText(const char* styleText);
    const char* getPasswordStyleText() const { return m_strPasswordStyleText.c_str(); }
    // Shows the style character once per character of the text (at most the maximum length
    // when that is on); the input text is left as it is.
    void setPasswordText(const char* text);

    void setAttachWithIME(bool value) { m_bAttachWithIME = value; }
    bool getAttachWithIME() const { return m_bAttachWithIME; }
    void setDetachWithIME(bool value) { m_bDetachWithIME = value; }
    bool getDetachWithIME() const { return m_bDetachWithIME; }
    void setInsertText(bool value) { m_bInsertText = value; }
    bool getInsertText() const { return m_bInsertText; }
    void setDeleteBackward(bool value) { m_bDeleteBackward = value; }
    bool getDeleteBackward() const { return m_bDeleteBackward; }

private:
    bool m_bMaxLengthEnabled = false;
    int m_nMaxLength = 0;
    bool m_bPasswordEnabled = false;
    std::string m_strPasswordStyleText = "*";
    bool m_bAttachWithIME = false;
    bool m_bDetachWithIME = false;
    bool m_bInsertText = false;
    bool m_bDeleteBackward = false;
};

enum TextFiledEventType {
    TEXTFIELD_EVENT_ATTACH_WITH_IME = 0,
    TEXTFIELD_EVENT_DETACH_WITH_IME = 1,
    TEXTFIELD_EVENT_INSERT_TEXT = 2,
    TEXTFIELD_EVENT_DELETE_BACKWARD = 3,
};

// A member handler of the listener object: (sender text field, event).
using SEL_TextFieldEvent = void (GXObject::*)(GXObject*, TextFiledEventType);
#define textfieldeventselector(_SELECTOR) static_cast<::gx::ui::SEL_TextFieldEvent>(&_SELECTOR)

class TextField : public Widget {
public:
    TextField() = default;
    ~TextField() override = default;

    static TextField* create();
    // The base's init, then touch enabled.
    bool init() override;

    // Replaces the input text, cut to the maximum length when that is on.
    void setText(const std::string& text);
    const char* getStringValue();
    void setPlaceHolder(const std::string& placeholder);
    const char* getPlaceHolder();
    void setFontSize(int size);
    void setFontName(const std::string& name);
    // Stored only; hit testing stays the widget's.
    void setTouchSize(const GXSize& size);
    GXSize getTouchSize() const;
    void setMaxLengthEnabled(bool enabled);
    bool isMaxLengthEnabled();
    void setMaxLength(int length);
    int getMaxLength();
    void setPasswordEnabled(bool enabled);
    bool isPasswordEnabled();
    void setPasswordStyleText(const char* styleText);
    // The renderer's text box and alignments; the widget is not fitted again.
    void setTextAreaSize(const GXSize& size);
    void setTextHorizontalAlignment(GXTextAlignment alignment);
    void setTextVerticalAlignment(GXVerticalTextAlignment alignment);

    // The listener gets (this, event) from the per-frame update; the target is not retained.
    // A null target or handler removes the listener.
    void addEventListenerTextField(GXObject* target, SEL_TextFieldEvent selector);

    // Closes the keyboard (the touch went elsewhere).
    virtual void didNotSelectSelf();

    UIGXTextField* getTextFieldRenderer() const { return m_pTextFieldRenderer; }

    // Reports the pending marks: attach, detach, insert (then the fit), delete (then the fit).
    void update(float dt) override;
    void setAnchorPoint(const GXPoint& anchorPoint) override;
    // The renderer's content size.
    const GXSize& getContentSize() override;
    // The widget's enter, then the per-frame update.
    void onEnter() override;
    // A touch on the widget attaches the keyboard.
    bool onTouchBegan(GXTouch* touch, GXEvent* event) override;
    GXNode* getRendererNode() override;
    std::string getDescription() const override;

    void onSizeChanged() override;
    void createRenderer() override;
    void applyColorToRenderer() override;
    void applyOpacityToRenderer() override;
    void applyColorAndOpacityToRenderer() override;
    Widget* newCloneInstance() override;
    void copyOwnProperties(Widget* model) override;

protected:
    void textfieldRendererScaleChangedWithSize();
    void reportTextFieldEvent(TextFiledEventType event);

    UIGXTextField* m_pTextFieldRenderer = nullptr;
    float m_fTouchWidth = 0.0f;
    float m_fTouchHeight = 0.0f;
    GXObject* m_pTextFieldEventListener = nullptr;
    SEL_TextFieldEvent m_pfnTextFieldEventSelector = nullptr;
    std::string m_strPasswordStyleText;
};

}  // namespace gx::ui
