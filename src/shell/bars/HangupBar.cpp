#include "shell/bars/HangupBar.h"

#include "core/session/FileHelperAPI.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/WebImageView.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Image.h"
#include "shell/ShellNotifications.h"

#include <fmt/format.h>

using namespace platform::ui;

std::shared_ptr<HangupBar> HangupBar::initWithFrame(const Rect& frame) {
    auto bar = std::make_shared<HangupBar>(frame);
    bar->setUp();
    std::weak_ptr<HangupBar> weak = bar;
    bar->m_outBtn->addAction(
        [weak](const auto&) {
            if (auto b = weak.lock()) b->closePressed();
        },
        ControlEvent::TouchUpInside);
    return bar;
}

HangupBar::HangupBar(const Rect& frame) : SlidingRoomBar(frame) {}

void HangupBar::setUp() {
    const Rect f = frame();
    m_iconImgView = WebImageView::make({10, 4, 50, 42});
    m_iconImgView->setImage(Image::imageNamed("ic_room_default.png"));
    addSubview(m_iconImgView);
    auto label = [&](double y, const Color& colour, const std::string& text) {
        auto l = Label::make({65, y, 200, 20});
        l->setTextAlignment(TextAlignment::Center);
        l->setFont(Font::systemFontOfSize(16));
        l->setNumberOfLines(1);
        l->setTextColor(colour);
        l->setBackgroundColor(Color::clearColor());
        l->setText(text);
        addSubview(l);
        return l;
    };
    m_inforLabel = label(5, FileHelperAPI::colorWithHexString1("#ffffff"), "Hangup:");
    m_statusLabel = label(25, FileHelperAPI::colorWithHexString1("#fc8000"), "挂机中...");
    m_outBtn = Button::make({f.size.width - 45, 5, 40, 40});
    m_outBtn->setImageForState(Image::imageNamed("exit_btn.png"), ControlStates::Normal);
    addSubview(m_outBtn);
}

void HangupBar::showHangupBarRoomNameRoomID(const std::optional<std::string>& iconURL, const std::string& roomName,
                                            int roomID) {
    m_inforLabel->setText(fmt::format("{}({})", roomID, roomName));
    m_roomID = roomID;
    if (iconURL) m_iconImgView->setImageWithURLPlaceholderImage(*iconURL, Image::imageNamed("ic_room_default.png"));
    m_iconImgView->setFrame({10, 4, 50, 42});
    slideIn();
}

void HangupBar::hideBarAtOnce() {
    if (m_isHidden) return;
    setCenter(m_hiddenCP);
    m_isHidden = true;
    m_roomID = 0;
}

void HangupBar::postAndHide(const char* name) {
    postRoom(name);
    hideBarAtOnce();
}

void HangupBar::closePressed() { postAndHide(notification::kQuitHangupRoom); }

void HangupBar::touchesBegan(const Touches&) { postAndHide(notification::kEnterHangupRoom); }
