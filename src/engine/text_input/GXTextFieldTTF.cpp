/*
 * Implements a text field that edits a UTF-8 string and shows it through its label base. Attaching
 * and detaching go through the dispatcher, which calls back into the can... methods, and the
 * keyboard follows only on success. Typed text and deletions change m_pInputText, and the label
 * gets a derived text: the input, bullets or the placeholder. The input string is therefore the
 * source of truth, and setString brings the label and the character count into line with it.
 */
#include "engine/text_input/GXTextFieldTTF.h"

#include "engine/GXDirector.h"
#include "engine/platform/GXEGLView.h"

namespace gx {

namespace {

// Bytes after the first in a UTF-8 sequence have the form 10xxxxxx.
bool isContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Counts the bytes that start a character: "a•" is four bytes and counts as 2.
int utf8CharCount(const std::string& text) {
    int count = 0;
    for (unsigned char byte : text) {
        if (!isContinuationByte(byte)) ++count;
    }
    return count;
}

constexpr const char* kBullet = "\xe2\x80\xa2";  // •

void setKeyboardState(bool open) {
    if (GXEGLView* view = GXDirector::sharedDirector()->getOpenGLView()) view->setIMEKeyboardState(open);
}

}  // namespace

GXTextFieldTTF::GXTextFieldTTF() = default;
GXTextFieldTTF::~GXTextFieldTTF() = default;

GXTextFieldTTF* GXTextFieldTTF::create() {
    return gxCreateWith(new GXTextFieldTTF(), [](GXTextFieldTTF* field) { return field->init(); });
}

bool GXTextFieldTTF::attachWithIME() {
    const bool attached = GXIMEDelegate::attachWithIME();
    if (attached) setKeyboardState(true);
    return attached;
}

bool GXTextFieldTTF::detachWithIME() {
    const bool detached = GXIMEDelegate::detachWithIME();
    if (detached) setKeyboardState(false);
    return detached;
}

bool GXTextFieldTTF::canAttachWithIME() {
    return m_pDelegate == nullptr || !m_pDelegate->onTextFieldAttachWithIME(this);
}

bool GXTextFieldTTF::canDetachWithIME() {
    return m_pDelegate == nullptr || !m_pDelegate->onTextFieldDetachWithIME(this);
}

void GXTextFieldTTF::insertText(const char* text, int length) {
    if (text == nullptr || length < 0) length = 0;
    std::string insert(text != nullptr ? text : "", static_cast<size_t>(length));

    // Anything after the first newline is dropped: "ab\ncd" inserts "ab" and then handles the
    // newline.
    const size_t newline = insert.find('\n');
    if (newline != std::string::npos) {
        insert.resize(newline);
        length = static_cast<int>(newline);
    }

    if (length > 0) {
        // A refusal ends the whole call, so a newline after the refused text is not handled
        // either.
        if (m_pDelegate != nullptr && m_pDelegate->onTextFieldInsertText(this, insert.c_str(), length)) return;
        m_nCharCount += utf8CharCount(insert);
        setString((m_pInputText + insert).c_str());
    }

    if (newline == std::string::npos) return;
    if (m_pDelegate != nullptr && m_pDelegate->onTextFieldInsertText(this, "\n", 1)) return;
    // Goes through the usual request, so the delegate can still keep the field attached.
    detachWithIME();
}

void GXTextFieldTTF::deleteBackward() {
    const size_t length = m_pInputText.size();
    if (length == 0) return;

    // Back from the end over continuation bytes to the lead byte, never before the start
    // (a text of stray continuation bytes loses them one whole run at a time).
    size_t lead = length - 1;
    while (lead > 0 && isContinuationByte(static_cast<unsigned char>(m_pInputText[lead]))) --lead;
    // For "a•" the length is 4 and the lead byte is at 1, so 3 bytes go.
    const int deleteLength = static_cast<int>(length - lead);

    // The pointer leads into m_pInputText and is good only until that text changes.
    if (m_pDelegate != nullptr &&
        m_pDelegate->onTextFieldDeleteBackward(this, m_pInputText.c_str() + lead, deleteLength)) {
        return;
    }

    if (lead > 0) {
        setString(m_pInputText.substr(0, lead).c_str());
        return;
    }
    m_pInputText.clear();
    m_nCharCount = 0;
    showString(m_pPlaceHolder);
}

void GXTextFieldTTF::setString(const char* text) {
    m_pInputText = text != nullptr ? text : "";

    if (m_pInputText.empty()) {
        showString(m_pPlaceHolder);
    } else if (m_bSecureTextEntry) {
        std::string display;
        display.reserve(m_pInputText.size() * 3);
        for (size_t i = 0; i < m_pInputText.size(); ++i) display += kBullet;
        showString(display);
    } else {
        showString(m_pInputText);
    }
    // Counted from the input, not from the bullets on show.
    m_nCharCount = utf8CharCount(m_pInputText);
}

const char* GXTextFieldTTF::getString() { return m_pInputText.c_str(); }

void GXTextFieldTTF::setPlaceHolder(const char* text) {
    m_pPlaceHolder = text != nullptr ? text : "";
    if (m_pInputText.empty()) showString(m_pPlaceHolder);
}

void GXTextFieldTTF::setSecureTextEntry(bool value) {
    if (m_bSecureTextEntry == value) return;
    m_bSecureTextEntry = value;
    // Copied out because getString points into the string that setString assigns. Setting the same
    // text again redraws it in the new mode.
    const std::string text = getString();
    setString(text.c_str());
}

void GXTextFieldTTF::draw() {
    if (m_pDelegate != nullptr && m_pDelegate->onDraw(this)) return;
    if (!m_pInputText.empty()) {
        GXLabelTTF::draw();
        return;
    }
    // The label holds the placeholder now, so its colour is swapped in for this draw and the
    // field's own colour put back.
    const _gxColorRGB colour = getColor();
    setColor(m_ColorSpaceHolder);
    GXLabelTTF::draw();
    setColor(colour);
}

}  // namespace gx
