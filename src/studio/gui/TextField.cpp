/*
 * A text input widget in two layers. UIGXTextField, the renderer, is its own input delegate: it
 * enforces the maximum length and the password marks, and its callbacks merely raise flags.
 * TextField polls those flags in its per-frame update, clears them and reports them to the
 * listener, so events arrive on the next update and not from inside the input callback. Lengths
 * are counted in UTF-8 characters, not bytes. setText is the common path for replacing text, and
 * changes of maximum length, password mode or mark run the present text through it again.
 */
#include "studio/gui/TextField.h"

#include <cstring>

namespace gx::ui {

namespace {

constexpr int kRendererZ = -1;
constexpr int kRendererTag = -1;

// UTF-8 continuation bytes have the form 10xxxxxx; every other byte starts a character. For the
// bytes C3 A9 (é), C3 masks to C0 and counts as a start, A9 masks to 80 and does not.
bool isLeadByte(unsigned char byte) { return (byte & 0xC0) != 0x80; }

int charCount(const char* text, size_t length) {
    int count = 0;
    for (size_t i = 0; i < length; ++i) {
        if (isLeadByte(static_cast<unsigned char>(text[i]))) ++count;
    }
    return count;
}

int charCount(const std::string& text) { return charCount(text.data(), text.size()); }

// The byte length of the first `characters` whole UTF-8 characters of the text (all of it
// when it has fewer): a character's continuation bytes stay with it.
size_t prefixOfCharacters(const char* text, size_t length, int characters) {
    // Zero or a negative count keeps nothing.
    if (characters <= 0) return 0;
    int seen = 0;
    for (size_t i = 0; i < length; ++i) {
        if (isLeadByte(static_cast<unsigned char>(text[i]))) {
            // Stops at the start of the first character too many. For the bytes 61 C3 A9 62 and
            // two characters, the loop passes 61 and C3, skips A9 and returns 3 at byte 62, so é
            // stays whole.
            if (seen == characters) return i;
            ++seen;
        }
    }
    return length;
}

}  // namespace

// ---- The renderer ----

UIGXTextField* UIGXTextField::create(const char* placeholder, const char* fontName, float fontSize) {
    auto* field = new UIGXTextField();
    // On failure the object is not yet in the autorelease pool, so it is deleted directly; after
    // autorelease that would free it twice.
    if (!field->initWithString("", fontName, fontSize)) {
        delete field;
        return nullptr;
    }
    field->autorelease();
    field->setDelegate(field);
    if (placeholder != nullptr) field->setPlaceHolder(placeholder);
    return field;
}

void UIGXTextField::onEnter() {
    GXTextFieldTTF::onEnter();
    // Makes the field its own delegate again on each entry. Without it the callbacks below would
    // not run, and TextField::update would find no flags to report.
    setDelegate(this);
}

void UIGXTextField::setPasswordStyleText(const char* styleText) {
    // Accepts one printable ASCII character other than space, codes 33 to 126. Anything else, such
    // as a bullet that takes three bytes in UTF-8, is ignored and the former mark stays.
    if (styleText == nullptr || std::strlen(styleText) != 1) return;
    const auto byte = static_cast<unsigned char>(styleText[0]);
    if (byte < 33 || byte > 126) return;
    m_strPasswordStyleText = styleText;
}

void UIGXTextField::setPasswordText(const char* text) {
    // One mark for each character, not each byte: "aé" is three bytes but shows two marks. With a
    // maximum of 3, five characters show three marks.
    int count = charCount(text != nullptr ? std::string(text) : std::string());
    if (m_bMaxLengthEnabled && count > m_nMaxLength) count = m_nMaxLength;
    std::string shown;
    for (int i = 0; i < count; ++i) shown += m_strPasswordStyleText;
    showString(shown);
}

void UIGXTextField::insertText(const char* text, int length) {
    // Null text or a negative length becomes an empty insertion. After this a length of 1 implies
    // that text is not null, so the newline test may read its first byte.
    if (text == nullptr || length < 0) length = 0;
    const bool newline = length == 1 && text[0] == '\n';
    // A lone newline passes even when the field is full.
    if (!newline && m_bMaxLengthEnabled) {
        const int current = charCount(m_pInputText);
        if (current >= m_nMaxLength) {
            if (m_bPasswordEnabled) setPasswordText(m_pInputText.c_str());
            return;
        }
        // With a maximum of 5 and 3 characters present there is room for 2: of "éab", four bytes,
        // the first three are kept, which is é and a.
        const int room = m_nMaxLength - current;
        // Whole characters only, never past the maximum.
        length = static_cast<int>(prefixOfCharacters(text, static_cast<size_t>(length), room));
    }
    // The cut piece is copied so that it ends in a terminating zero at its new length, which the
    // caller's buffer need not do.
    const std::string insert(text != nullptr ? text : "", static_cast<size_t>(length));
    GXTextFieldTTF::insertText(insert.c_str(), length);
    // The marks are drawn again after the base has taken in the text, from the whole input and not
    // just the new piece.
    if (m_bPasswordEnabled && getCharCount() > 0) setPasswordText(m_pInputText.c_str());
}

void UIGXTextField::deleteBackward() {
    GXTextFieldTTF::deleteBackward();
    // Once the last character is gone the base's own display stands, instead of a row of no marks.
    if (m_bPasswordEnabled && getCharCount() > 0) setPasswordText(m_pInputText.c_str());
}

bool UIGXTextField::onTextFieldAttachWithIME(GXTextFieldTTF*) {
    m_bAttachWithIME = true;
    return false;
}

bool UIGXTextField::onTextFieldDetachWithIME(GXTextFieldTTF*) {
    m_bDetachWithIME = true;
    return false;
}

bool UIGXTextField::onTextFieldInsertText(GXTextFieldTTF*, const char* text, int length) {
    // A newline is let through without raising the flag, so it is not reported as inserted text.
    if (length == 1 && text != nullptr && text[0] == '\n') return false;
    // Nothing goes in at the maximum, and nothing is reported.
    if (m_bMaxLengthEnabled && getCharCount() >= m_nMaxLength) return true;
    // A flag and not a counter: several insertions between two updates reach the listener as one
    // event.
    m_bInsertText = true;
    return false;
}

bool UIGXTextField::onTextFieldDeleteBackward(GXTextFieldTTF*, const char*, int) {
    m_bDeleteBackward = true;
    return false;
}

bool UIGXTextField::onDraw(GXTextFieldTTF*) { return false; }

// ---- The widget ----

TextField* TextField::create() {
    return gxCreateWith(new TextField(), [](TextField* field) { return field->init(); });
}

bool TextField::init() {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    return true;
}

void TextField::createRenderer() {
    m_pTextFieldRenderer = UIGXTextField::create("input words here", "Thonburi", 20);
    addNode(m_pTextFieldRenderer, kRendererZ, kRendererTag);
}

void TextField::onEnter() {
    Widget::onEnter();
    // Without the per-frame update the renderer's flags would never turn into listener events.
    scheduleUpdate();
}

bool TextField::onTouchBegan(GXTouch* touch, GXEvent* event) {
    const bool pass = Widget::onTouchBegan(touch, event);
    // Input opens as soon as the touch lands, without waiting for the finger to lift. The base
    // call has to come first, because m_bHitted is read after it.
    if (m_bHitted && m_pTextFieldRenderer != nullptr) m_pTextFieldRenderer->attachWithIME();
    return pass;
}

void TextField::didNotSelectSelf() {
    if (m_pTextFieldRenderer != nullptr) m_pTextFieldRenderer->detachWithIME();
}

void TextField::setText(const std::string& text) {
    size_t kept = text.size();
    if (m_pTextFieldRenderer->isMaxLengthEnabled()) {
        // Whole characters up to the maximum; the text replaces the current one.
        kept = prefixOfCharacters(text.data(), text.size(), m_pTextFieldRenderer->getMaxLength());
    }
    const std::string value = text.substr(0, kept);
    if (m_pTextFieldRenderer->isPasswordEnabled()) {
        m_pTextFieldRenderer->setPasswordText(value.c_str());
        // insertText adds to what is there and counts it against the maximum, so the old text has
        // to be cleared first. It then stores the plain text and draws the marks.
        m_pTextFieldRenderer->setString("");
        m_pTextFieldRenderer->insertText(value.c_str(), static_cast<int>(value.size()));
    } else {
        m_pTextFieldRenderer->setString(value.c_str());
    }
    // The content may have another extent now, so the widget's size or the renderer's scale is
    // worked out again.
    textfieldRendererScaleChangedWithSize();
}

const char* TextField::getStringValue() { return m_pTextFieldRenderer->getString(); }

void TextField::setPlaceHolder(const std::string& placeholder) {
    m_pTextFieldRenderer->setPlaceHolder(placeholder.c_str());
    textfieldRendererScaleChangedWithSize();
}

const char* TextField::getPlaceHolder() { return m_pTextFieldRenderer->getPlaceHolder(); }

void TextField::setFontSize(int size) {
    m_pTextFieldRenderer->setFontSize(static_cast<float>(size));
    textfieldRendererScaleChangedWithSize();
}

void TextField::setFontName(const std::string& name) {
    m_pTextFieldRenderer->setFontName(name.c_str());
    textfieldRendererScaleChangedWithSize();
}

void TextField::setTouchSize(const GXSize& size) {
    m_fTouchWidth = size.width;
    m_fTouchHeight = size.height;
}

GXSize TextField::getTouchSize() const { return GXSize(m_fTouchWidth, m_fTouchHeight); }

void TextField::setMaxLengthEnabled(bool enabled) { m_pTextFieldRenderer->setMaxLengthEnabled(enabled); }

bool TextField::isMaxLengthEnabled() { return m_pTextFieldRenderer->isMaxLengthEnabled(); }

void TextField::setMaxLength(int length) {
    m_pTextFieldRenderer->setMaxLength(length);
    // Trims the present text to the new maximum if the limit is enabled. The argument is copied
    // into a temporary string, so it outlives the clearing inside setText.
    setText(m_pTextFieldRenderer->getString());
}

int TextField::getMaxLength() { return m_pTextFieldRenderer->getMaxLength(); }

void TextField::setPasswordEnabled(bool enabled) {
    m_pTextFieldRenderer->setPasswordEnabled(enabled);
    // Runs the text through setText again, so it changes between plain and masked display at once.
    setText(m_pTextFieldRenderer->getString());
}

bool TextField::isPasswordEnabled() { return m_pTextFieldRenderer->isPasswordEnabled(); }

void TextField::setPasswordStyleText(const char* styleText) {
    m_pTextFieldRenderer->setPasswordStyleText(styleText);
    // Kept as given, even if the renderer refused it; copyOwnProperties hands it to the clone,
    // where it meets the same check.
    m_strPasswordStyleText = styleText != nullptr ? styleText : "";
    setText(m_pTextFieldRenderer->getString());
}

void TextField::setTextAreaSize(const GXSize& size) { m_pTextFieldRenderer->setDimensions(size); }

void TextField::setTextHorizontalAlignment(GXTextAlignment alignment) {
    m_pTextFieldRenderer->setHorizontalAlignment(alignment);
}

void TextField::setTextVerticalAlignment(GXVerticalTextAlignment alignment) {
    m_pTextFieldRenderer->setVerticalAlignment(alignment);
}

void TextField::addEventListenerTextField(GXObject* target, SEL_TextFieldEvent selector) {
    m_pTextFieldEventListener = target;
    m_pfnTextFieldEventSelector = selector;
}

void TextField::reportTextFieldEvent(TextFiledEventType event) {
    if (m_pTextFieldEventListener != nullptr && m_pfnTextFieldEventSelector != nullptr) {
        (m_pTextFieldEventListener->*m_pfnTextFieldEventSelector)(this, event);
    }
}

void TextField::update(float) {
    // The listener may drop the widget; it stays alive until the frame's pool drains.
    retain();
    if (m_pTextFieldRenderer->getAttachWithIME()) {
        // Each flag is cleared before its report. If the listener causes the same event again, the
        // newly raised flag survives and is reported on the next update.
        m_pTextFieldRenderer->setAttachWithIME(false);
        reportTextFieldEvent(TEXTFIELD_EVENT_ATTACH_WITH_IME);
    }
    if (m_pTextFieldRenderer->getDetachWithIME()) {
        m_pTextFieldRenderer->setDetachWithIME(false);
        reportTextFieldEvent(TEXTFIELD_EVENT_DETACH_WITH_IME);
    }
    // The order of reports is fixed: an insertion is reported before a deletion from the same
    // frame, whichever came first.
    if (m_pTextFieldRenderer->getInsertText()) {
        m_pTextFieldRenderer->setInsertText(false);
        reportTextFieldEvent(TEXTFIELD_EVENT_INSERT_TEXT);
        // Fitted after the report, so that text the listener has changed is measured as well.
        textfieldRendererScaleChangedWithSize();
    }
    if (m_pTextFieldRenderer->getDeleteBackward()) {
        m_pTextFieldRenderer->setDeleteBackward(false);
        reportTextFieldEvent(TEXTFIELD_EVENT_DELETE_BACKWARD);
        textfieldRendererScaleChangedWithSize();
    }
    // Balances the retain above; a return added in between would leak a reference.
    autorelease();
}

void TextField::setAnchorPoint(const GXPoint& anchorPoint) {
    Widget::setAnchorPoint(anchorPoint);
    if (m_pTextFieldRenderer != nullptr) m_pTextFieldRenderer->setAnchorPoint(anchorPoint);
}

const GXSize& TextField::getContentSize() { return m_pTextFieldRenderer->getContentSize(); }

GXNode* TextField::getRendererNode() { return m_pTextFieldRenderer; }

std::string TextField::getDescription() const { return "TextField"; }

void TextField::onSizeChanged() {
    Widget::onSizeChanged();
    textfieldRendererScaleChangedWithSize();
}

void TextField::textfieldRendererScaleChangedWithSize() {
    if (m_pTextFieldRenderer == nullptr) return;
    if (m_bIgnoreSize) {
        // With no fixed dimensions the text determines its own extent, which becomes the widget's
        // size at scale 1.
        m_pTextFieldRenderer->setDimensions(GXSizeZero);
        m_pTextFieldRenderer->setScale(1.0f);
        m_size = m_pTextFieldRenderer->getContentSize();
        return;
    }
    // The dimensions are set before the content is measured, because the scale depends on the
    // result: a widget of 200 by 40 with content of 100 by 40 gets scale 2 across and 1 down.
    // Empty content keeps scale 1 and avoids a division by zero.
    m_pTextFieldRenderer->setDimensions(m_size);
    const GXSize& content = m_pTextFieldRenderer->getContentSize();
    if (content.width <= 0.0f || content.height <= 0.0f) {
        m_pTextFieldRenderer->setScale(1.0f);
        return;
    }
    m_pTextFieldRenderer->setScaleX(m_size.width / content.width);
    m_pTextFieldRenderer->setScaleY(m_size.height / content.height);
}

void TextField::applyColorToRenderer() { pushColorToNode(m_pTextFieldRenderer); }
void TextField::applyOpacityToRenderer() { pushOpacityToNode(m_pTextFieldRenderer); }
void TextField::applyColorAndOpacityToRenderer() { pushColorAndOpacityToNode(m_pTextFieldRenderer); }

Widget* TextField::newCloneInstance() { return TextField::create(); }

void TextField::copyOwnProperties(Widget* model) {
    auto* other = dynamic_cast<TextField*>(model);
    // A model that is null or not a TextField copies nothing.
    if (other == nullptr) return;
    UIGXTextField* renderer = other->m_pTextFieldRenderer;
    setText(renderer->getString());
    setPlaceHolder(renderer->getPlaceHolder());
    setFontSize(static_cast<int>(renderer->getFontSize()));
    setFontName(renderer->getFontName());
    // Enabling the limit does not trim by itself, so the text set above stays whole until
    // setMaxLength brings the model's maximum and applies it.
    setMaxLengthEnabled(renderer->isMaxLengthEnabled());
    setMaxLength(renderer->getMaxLength());
    setPasswordEnabled(renderer->isPasswordEnabled());
    setPasswordStyleText(other->m_strPasswordStyleText.c_str());
    // Copied last, so the flags end up as the model's whatever the setters above have raised. An
    // event still pending on the model is then pending on the clone too.
    m_pTextFieldRenderer->setAttachWithIME(renderer->getAttachWithIME());
    m_pTextFieldRenderer->setDetachWithIME(renderer->getDetachWithIME());
    m_pTextFieldRenderer->setInsertText(renderer->getInsertText());
    m_pTextFieldRenderer->setDeleteBackward(renderer->getDeleteBackward());
}

}  // namespace gx::ui
