/*
 * Lays out the common input strip and runs the typed text from emoticon taps to sending or
 * refusal. Taps arrive as notifications and become tokens in the field, with their codes kept
 * beside them; content() swaps the codes in when a derived bar's send() needs the text. The send
 * button and the keyboard's send key both end in that same send(). A derived class calls build()
 * once a shared_ptr owns the bar, and reads content() before clearAfterPost() empties the lists it
 * depends on.
 */
#include "room/input/RoomInputBar.h"

#include "core/session/FileHelperAPI.h"
#include "platform/foundation/Value.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "room/input/InputBarParts.h"
#include "room/road/RoomNotifications.h"

#include <fmt/format.h>

#include <algorithm>

namespace ui = platform::ui;

// A null flag is replaced by a private one, so m_shouldSend can be dereferenced everywhere without
// a test.
RoomInputBar::RoomInputBar(const ui::Rect& frame, std::shared_ptr<std::atomic<bool>> shouldSend)
    : View(frame), m_shouldSend(shouldSend ? std::move(shouldSend) : std::make_shared<std::atomic<bool>>(false)) {}

// The observer is registered under this raw address, so it has to go before the address can be
// reused.
RoomInputBar::~RoomInputBar() { platform::NotificationCenter::defaultCenter().removeObserversOf(this); }

void RoomInputBar::build(const std::string& labelText, const ui::Rect& labelFrame) {
    const double width = ui::Screen::mainScreen().bounds().size.width;
    setBackgroundColor(FileHelperAPI::colorWithHexString1("#414141"));
    auto self = std::static_pointer_cast<RoomInputBar>(shared_from_this());
    std::weak_ptr<RoomInputBar> weak = self;

    m_label = ui::Label::make(labelFrame);
    m_label->setText(labelText);
    m_label->setTextColor(ui::Color::whiteColor());
    m_label->setBackgroundColor(ui::Color::clearColor());
    m_label->setFont(ui::Font::systemFontOfSize(16));
    addSubview(m_label);
    m_closeBtn = InputBarParts::imageButton("close_btn.png", ui::Rect{285, 2, 33, 33});
    // The action holds the bar weakly, and the member pointers passed here and below reach the
    // derived class's overrides where the method is virtual.
    m_closeBtn->addTarget(nullptr, InputBarParts::barAction(self, &RoomInputBar::closePressed),
                          ui::ControlEvent::TouchUpInside);
    m_closeBtn->beWayBack();  // Escape closes the raised bar
    addSubview(m_closeBtn);
    InputBarParts::addDivider(*this, 37, width);
    m_faceBtn = InputBarParts::imageButton("face.png", ui::Rect{210, 42, 33, 33});
    m_faceBtn->addTarget(nullptr, InputBarParts::barAction(self, &RoomInputBar::faceShow),
                         ui::ControlEvent::TouchUpInside);
    addSubview(m_faceBtn);
    m_textfield = InputBarParts::addTypingField(
        *this, ui::Rect{11, 43, 190, 28}, "输入文字",
        std::shared_ptr<ui::TextFieldDelegate>(self, static_cast<ui::TextFieldDelegate*>(this)));
    m_sendBtn = InputBarParts::imageButton("send.png", ui::Rect{255, 42, 57, 30});
    m_sendBtn->addTarget(nullptr, InputBarParts::barAction(self, &RoomInputBar::clickSendMessageButton),
                         ui::ControlEvent::TouchUpInside);
    addSubview(m_sendBtn);
    // Two points thick, so it ends at 78, the bottom of the strip; the divider at 37 separates the
    // label row from the typing row.
    InputBarParts::addDivider(*this, 76, width);

    // A strong capture would keep the bar alive through the notification centre, and the
    // destructor that removes the observer would never run.
    platform::NotificationCenter::defaultCenter().addObserver(notification::kFaceBtnPressed, this,
                                                              [weak](const platform::Notification& n) {
                                                                  if (auto s = weak.lock()) s->upTextFieldText(n);
                                                              });
}

void RoomInputBar::upTextFieldText(const platform::Notification& notification) {
    // One tap reaches every bar that observes the notification, so the position decides who takes
    // it: a bar at y = 380 still does, one at 381 does not.
    if (frame().origin.y > 380) return;
    // A payload that is not a std::string yields a null pointer and is ignored.
    if (const auto* picked = notification.objectAs<std::string>())
        InputBarParts::appendFace(*m_textfield, *picked, m_facesFn, m_facesHk);
}

bool RoomInputBar::textFieldShouldReturn(ui::TextField&) {
    send();
    return true;
}

// Emoticon pairs left in the lists do no harm to the next text, as they act only where their token
// appears again.
void RoomInputBar::closePressed() {
    m_textfield->setText("");
    down();
}

std::string RoomInputBar::content() const {
    return InputBarParts::withFaceCodes(m_textfield->text(), m_facesFn, m_facesHk);
}

// The typed text and its emoticon lists are kept, so the user can change the line and send it
// again. The flag goes up before the post so that it is already set when observers run.
void RoomInputBar::refuse(const std::string& text) {
    const std::string desc = fmt::format("<font style=\"color:#7d899f;font-size:12px;\">{}</font>", text);
    *m_shouldSend = true;
    m_textfield->resignFirstResponder();
    platform::NotificationCenter::defaultCenter().post(notification::kSendPublicChatMessage, std::any(),
                                                       platform::Value::dictionary({{"DESC", desc}}));
}

// The lists describe tokens in the text, so all three are emptied together.
void RoomInputBar::clearAfterPost() {
    m_textfield->setText("");
    m_facesFn.clear();
    m_facesHk.clear();
}
