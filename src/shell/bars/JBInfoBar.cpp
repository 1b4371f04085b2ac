#include "shell/bars/JBInfoBar.h"

#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/WebImageView.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Image.h"
#include "shell/ShellNotifications.h"

using namespace platform::ui;

std::shared_ptr<JBInfoBar> JBInfoBar::initWithFrame(const Rect& frame) {
    auto bar = std::make_shared<JBInfoBar>(frame);
    bar->setUp();
    return bar;
}

JBInfoBar::JBInfoBar(const Rect& frame) : SlidingRoomBar(frame) {}

void JBInfoBar::setUp() {
    const Rect f = frame();
    m_iconImgView = WebImageView::make({10, 4, 42, 42});
    m_iconImgView->setImage(Image::imageNamed("ic_message_default.png"));
    addSubview(m_iconImgView);
    m_inforLabel = Label::make({60, (f.size.height - 40) / 2, 250, 40});
    m_inforLabel->setTextAlignment(TextAlignment::Left);
    m_inforLabel->setFont(Font::systemFontOfSize(14));
    m_inforLabel->setTextColor(Color::colorWithWhiteAlpha(0.95, 1));
    m_inforLabel->setBackgroundColor(Color::clearColor());
    m_inforLabel->setNumberOfLines(2);
    m_inforLabel->setLineBreakMode(LineBreakMode::TruncatingTail);
    m_inforLabel->setText("Welcome");
    addSubview(m_inforLabel);
}

void JBInfoBar::setMessage(const std::optional<std::string>& message) {
    if (message) m_inforLabel->setText(*message);
}

void JBInfoBar::showBarWithMessageIconURLRoomID(const std::optional<std::string>& message,
                                                const std::optional<std::string>& iconURL, int roomID) {
    setMessage(message);
    m_roomID = roomID;
    if (iconURL) m_iconImgView->setImageWithURLPlaceholderImage(*iconURL, Image::imageNamed("ic_message_default.png"));
    m_iconImgView->setFrame({10, 4, 42, 42});
    slideIn();
}

void JBInfoBar::hideBarWithMessage(const std::optional<std::string>& message) {
    setMessage(message);
    if (!m_isHidden) moveTo(m_hiddenCP, kSlowHideSeconds, true);
}

void JBInfoBar::hideBarAtOnce() {
    if (!m_isHidden) moveTo(m_hiddenCP, 0, true);
}

void JBInfoBar::touchesBegan(const Touches&) {
    // The room is posted before the bar hides (which forgets it).
    postRoom(notification::kEnterInviteRoom);
    hideBarAtOnce();
}
