#pragma once
// The engine's editable text: a text node that is also an IME delegate. It shows a
// placeholder (in the placeholder colour) while empty, can hide its text behind bullets,
// and lets an optional delegate refuse each attach, detach, insertion, deletion and draw.
// A newline typed into it ends the editing: the text before it is kept and the field
// detaches, which closes the keyboard. What it shows (the placeholder or the display text)
// is the system-font label's own text.

#include "engine/label_nodes/GXLabelTTF.h"
#include "engine/text_input/GXIMEDelegate.h"

#include <string>

namespace gx {

class GXTextFieldTTF;

// A true answer refuses the step.
class GXTextFieldDelegate {
public:
    virtual ~GXTextFieldDelegate() = default;
    virtual bool onTextFieldAttachWithIME(GXTextFieldTTF*) { return false; }
    virtual bool onTextFieldDetachWithIME(GXTextFieldTTF*) { return false; }
    virtual bool onTextFieldInsertText(GXTextFieldTTF*, const char*, int) { return false; }
    // Gets the bytes about to be deleted (one whole character) and their length.
    virtual bool onTextFieldDeleteBackward(GXTextFieldTTF*, const char*, int) { return false; }
    // True skips the field's own drawing.
    virtual bool onDraw(GXTextFieldTTF*) { return false; }
};

class GXTextFieldTTF : public GXLabelTTF, public GXIMEDelegate {
public:
    GXTextFieldTTF();
    ~GXTextFieldTTF() override;

    static GXTextFieldTTF* create();

    void draw() override;
    // The input text; null gives an empty text. Shows the placeholder while it is empty.
    void setString(const char* text) override;
    // The input text, never the bullets.
    const char* getString() override;

    // On success the keyboard is shown (attach) or hidden (detach) through the GL view.
    bool attachWithIME() override;
    bool detachWithIME() override;
    virtual GXTextFieldDelegate* getDelegate() { return m_pDelegate; }
    // Not owned.
    virtual void setDelegate(GXTextFieldDelegate* delegate) { m_pDelegate = delegate; }
    // UTF-8 characters of the input text.
    virtual int getCharCount() { return m_nCharCount; }
    virtual const _gxColorRGB& getColorSpaceHolder() { return m_ColorSpaceHolder; }
    virtual void setColorSpaceHolder(const _gxColorRGB& color) { m_ColorSpaceHolder = color; }
    // Null means empty.
    virtual void setPlaceHolder(const char* text);
    virtual const char* getPlaceHolder() { return m_pPlaceHolder.c_str(); }
    // One bullet per byte of the input text.
    virtual void setSecureTextEntry(bool value);
    virtual bool isSecureTextEntry() { return m_bSecureTextEntry; }

    bool canAttachWithIME() override;
    bool canDetachWithIME() override;
    // Text up to the first newline is appended; a newline then detaches the field.
    void insertText(const char* text, int length) override;
    // Removes the last whole UTF-8 character.
    void deleteBackward() override;
    const char* getContentText() override { return m_pInputText.c_str(); }

    // What the field shows: the placeholder while empty, else the display text.
    const char* getShownString() { return GXLabelTTF::getString(); }
    bool isShowingPlaceHolder() const { return m_pInputText.empty(); }

protected:
    // Puts a text on show (the label's own text).
    void showString(const std::string& text) { GXLabelTTF::setString(text.c_str()); }

    GXTextFieldDelegate* m_pDelegate = nullptr;
    int m_nCharCount = 0;
    std::string m_pInputText;
    std::string m_pPlaceHolder;
    _gxColorRGB m_ColorSpaceHolder{127, 127, 127};
    bool m_bSecureTextEntry = false;
};

}  // namespace gx
