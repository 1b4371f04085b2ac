/*
 * Builds the chat bar and turns what is typed in it into a message notification. The addressee
 * arrives as a notification and is kept in the picker button's tag and title; picked faces go into
 * the text field and into two lists that later turn them into codes. The send button and the
 * Return key share one path, which checks the text against sign-in, pace, level and repetition.
 * Both a message and a refusal leave through the same notification, after the shared send flag is
 * set, and only a sent message empties the field.
 */
#include "room/input/ChatToolView.h"

#include "core/session/FileHelperAPI.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "room/html/MessageUtil.h"
#include "room/input/ComboBoxView.h"
#include "room/input/InputBarParts.h"
#include "room/road/RoomNotifications.h"
#include "shell/AppDelegate.h"
#include "shell/ShellTexts.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>

namespace ui = platform::ui;

namespace {

constexpr const char* kGrey = "<font style=\"color:#7d899f;font-size:12px;\">{}</font>";
constexpr const char* kGreyTall = "<font style=\"color:#7d899f;font-size:12px;line-height:20px;\">{}</font>";

// Empty text counts as blank too, since all_of is true for an empty range. Only ASCII white space
// is tested, so a full-width space counts as content.
bool blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// Why the signed-in user may not send a message with `faces` faces and `length` characters to
// `toId` (privately or not); nothing when they may. Higher levels and replays only have a bound
// on faces; visitors have tighter ones, publicly and privately.
std::optional<std::string> refusalByLevel(const UserStatus& status, const std::string& me, const std::string& toId,
                                          bool isPrivate, int faces, size_t length) {
    using Map = UserStatus::RoomUserMap;
    const int ownLevel = status.roomUser(Map::OnlineUsers, me)["USER_POPEDOM_LEVEL"].intValue();
    const int targetLevel = status.roomUser(Map::OnlineUsers, toId)["USER_POPEDOM_LEVEL"].intValue();
    // One of these three conditions is enough to lift the visitor limits, whether the message is
    // private or not. Ten faces still pass here and eleven are refused.
    if (ownLevel > 10 || targetLevel == 36 || status.b_Replay()) {
        if (faces > 10) return "表情数不能超过10个...";
    } else if (!isPrivate) {
        if (ownLevel <= 3 && status.m_bBlockSysInfo() != 0)
            return fmt::format(kGrey, "1-3级游客在房间里不能公聊，被管理员暂时屏蔽了，升级vip，无限制发言！...");
        if (faces >= 2) return "游客发送公聊时，表情数不能超过1个，升级vip，无限制发言...";
        // The length is that of the text with face codes in it, so one face gets 12 units more: 5
        // characters pass and 6 do not without a face, 17 pass and 18 do not with one. The private
        // limits below follow the same pattern, 10 and 22.
        if ((faces == 0 && length >= 6) || (faces == 1 && length > 17))
            return fmt::format(kGrey, "游客发送公聊时，最多能发送5个字符，升级vip，无限制发言！...");
    } else {
        if (status.m_nVisitorPrivate() == 0)
            return fmt::format(kGrey, "房间里游客不能私聊，被管理员屏蔽了，升级vip，无限制发言！");
        if (faces >= 3) return fmt::format(kGreyTall, "游客发送悄悄话时，表情数不能超过2个，升级vip，无限制发言...");
        if ((faces == 0 && length >= 11) || (faces == 1 && length > 22))
            return fmt::format(kGreyTall, "游客发送悄悄话时，最多能发送10个字符，升级vip，无限制发言！...");
    }
    return std::nullopt;
}

}  // namespace

// Building is a separate step because it calls shared_from_this, which works only once a
// shared_ptr owns the bar; in the constructor it would throw.
std::shared_ptr<ChatToolView> ChatToolView::initWithFrame(const ui::Rect& frame,
                                                          std::shared_ptr<std::atomic<bool>> shouldSend) {
    auto bar = std::make_shared<ChatToolView>(frame, std::move(shouldSend));
    bar->build();
    return bar;
}

// A missing flag is replaced by a private one that starts false, so the send path can dereference
// m_shouldSend without a test.
ChatToolView::ChatToolView(const ui::Rect& frame, std::shared_ptr<std::atomic<bool>> shouldSend)
    : View(frame), m_shouldSend(shouldSend ? std::move(shouldSend) : std::make_shared<std::atomic<bool>>(false)) {}

ChatToolView::~ChatToolView() { platform::NotificationCenter::defaultCenter().removeObserversOf(this); }

// Observing comes last, because the handlers write to the addressee button and the text field that
// the two rows create.
void ChatToolView::build() {
    const double width = ui::Screen::mainScreen().bounds().size.width;
    setBackgroundColor(FileHelperAPI::colorWithHexString1("#414141"));
    buildAddresseeRow(width);
    buildTypingRow(width);
    observeInputs();
}

// Whom the user talks to, the private switch and the close button.
void ChatToolView::buildAddresseeRow(double width) {
    auto self = std::static_pointer_cast<ChatToolView>(shared_from_this());
    m_youLabel = InputBarParts::whiteLabel("您正在对", ui::Rect{5, 10, 70, 20});
    addSubview(m_youLabel);
    m_peopleSelectBtn = InputBarParts::imageButton("combox.png", ui::Rect{75, 5, 118, 30});
    InputBarParts::showEveryone(*m_peopleSelectBtn);
    m_peopleSelectBtn->setTitleColorForState(ui::Color::blackColor(), ui::ControlStates::Normal);
    // The press only asks the delegate for the person picker. The choice comes back separately, as
    // the notification that updatePeopleNameOfChatTool handles.
    m_peopleSelectBtn->addTarget(nullptr, InputBarParts::delegateAction(self, &ChatToolViewDelegate::creatPeopleView),
                                 ui::ControlEvent::TouchUpInside);
    addSubview(m_peopleSelectBtn);
    // The switch's circle is its image, at its own size in the middle of the 33-point button: as
    // the background it was stretched over the first character of "悄悄话" beside it.
    m_privateBtn = ui::Button::buttonWithType(ui::Button::Type::Custom);
    m_privateBtn->setFrame(ui::Rect{205, 2, 33, 33});
    // Needs m_privateBtn to exist already, since it sets the button's image along with the flag.
    setPrivate(false);
    m_privateBtn->addTarget(nullptr, InputBarParts::barAction(self, &ChatToolView::privatebtnPressed),
                            ui::ControlEvent::TouchUpInside);
    addSubview(m_privateBtn);
    m_privateLabel = InputBarParts::whiteLabel("悄悄话", ui::Rect{235, 10, 60, 18});
    addSubview(m_privateLabel);
    m_closeBtn = InputBarParts::imageButton("close_btn.png", ui::Rect{285, 2, 33, 33});
    m_closeBtn->addTarget(nullptr, InputBarParts::delegateAction(self, &ChatToolViewDelegate::faceDown),
                          ui::ControlEvent::TouchUpInside);
    m_closeBtn->beWayBack();  // Escape closes the raised bar
    addSubview(m_closeBtn);
    InputBarParts::addDivider(*this, 37, width);
}

// The face button, the text field and the send button.
void ChatToolView::buildTypingRow(double width) {
    auto self = std::static_pointer_cast<ChatToolView>(shared_from_this());
    m_faceBtn = InputBarParts::imageButton("face.png", ui::Rect{10, 42, 33, 33});
    m_faceBtn->addTarget(nullptr, InputBarParts::delegateAction(self, &ChatToolViewDelegate::faceShow),
                         ui::ControlEvent::TouchUpInside);
    addSubview(m_faceBtn);
    m_textfield = InputBarParts::addTypingField(
        *this, ui::Rect{55, 43, 190, 28}, "输入聊天内容",
        std::shared_ptr<ui::TextFieldDelegate>(self, static_cast<ui::TextFieldDelegate*>(this)));
    m_sendBtn = InputBarParts::imageButton("send.png", ui::Rect{255, 42, 57, 30});
    m_sendBtn->addTarget(nullptr, InputBarParts::barAction(self, &ChatToolView::clickSendMessageButton),
                         ui::ControlEvent::TouchUpInside);
    addSubview(m_sendBtn);
    InputBarParts::addDivider(*this, 76, width);
}

// The chosen addressee and the chosen face come as notifications.
void ChatToolView::observeInputs() {
    // The handlers hold the bar weakly: a strong pointer kept in the notification center would
    // stop the destructor from running, and the destructor is what removes these observers.
    std::weak_ptr<ChatToolView> weak = std::static_pointer_cast<ChatToolView>(shared_from_this());
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(notification::kUpdateSelectPersonChatTool, this, [weak](const platform::Notification& n) {
        if (auto s = weak.lock()) s->updatePeopleNameOfChatTool(n);
    });
    center.addObserver(notification::kFaceBtnPressed, this, [weak](const platform::Notification& n) {
        if (auto s = weak.lock()) s->upTextFieldText(n);
    });
}

void ChatToolView::updatePeopleNameOfChatTool(const platform::Notification& notification) {
    try {
        const auto* id = notification.objectAs<std::string>();
        if (id == nullptr) return;
        // "-1" stands for everyone, the same value the send path uses. It returns before the
        // report notification, since there is no single person to record.
        if (*id == "-1") {
            InputBarParts::showEveryone(*m_peopleSelectBtn);
            return;
        }
        const platform::Value entry =
            UserStatus::getGlobalUserStatus()->roomUser(UserStatus::RoomUserMap::OnlineUsers, *id);
        // Someone who is not in the online map, or whose entry lacks the id or name, leaves the
        // button on the previous addressee. The report notification goes out all the same, with an
        // empty value if no entry was found.
        if (entry.isDictionary() && entry.contains("USER_ID") && entry.contains("USER_NAME"))
            InputBarParts::showPerson(*m_peopleSelectBtn, entry);
        platform::NotificationCenter::defaultCenter().post(notification::kRecordReportPerson,
                                                           entry.isDictionary() ? entry : platform::Value());
    } catch (const std::exception&) {
        platform::log("update chat person failed...");
    }
}

void ChatToolView::upTextFieldText(const platform::Notification& notification) {
    // A face is taken only while the bar's top is at 380 or above: at 350 it is added, at 490 it
    // is dropped.
    if (frame().origin.y > 380) return;
    if (const auto* picked = notification.objectAs<std::string>())
        InputBarParts::appendFace(*m_textfield, *picked, m_facesFn, m_facesHk);
}

void ChatToolView::setPrivate(bool on) {
    m_isPrivateMessage = on;
    m_privateBtn->setImageForState(ui::Image::imageNamed(on ? "select_btn.png" : "unselect_btn.png"),
                                   ui::ControlStates::Normal);
}

void ChatToolView::privatebtnPressed() { setPrivate(!m_isPrivateMessage); }

void ChatToolView::autoPrivateMessage() {
    if (!m_isPrivateMessage) setPrivate(true);
}

void ChatToolView::clickSendMessageButton() { sendNotificationOfChatMessageOnThread(); }

bool ChatToolView::textFieldShouldReturn(ui::TextField&) {
    sendNotificationOfChatMessageOnThread();
    return true;
}

// A refusal carries only DESC, which tells it from a message. Because noteSent is not called, the
// typed text stays in the field and the waiting time does not start again.
void ChatToolView::refuse(const std::string& desc) {
    *m_shouldSend = true;
    platform::NotificationCenter::defaultCenter().post(notification::kSendPublicChatMessage, std::any(),
                                                       platform::Value::dictionary({{"DESC", desc}}));
}

void ChatToolView::sendNotificationOfChatMessageOnThread() {
    const std::string text = m_textfield->text();
    // These two words open the log view instead of being sent, and they work before the sign-in
    // check.
    if (text == "showLog" || text == "showlog") {
        if (auto app = AppDelegate::shared()) app->initShowLogView();
        ui::Toast::showText("已开启日志信息输出，手指向右滑动显示");
        return;
    }
    const auto status = UserStatus::getGlobalUserStatus();
    if (!status->isLogin()) return refuse(texts::kNotSignedIn);
    if (blank(text)) return refuse(fmt::format(kGrey, "不能发送空消息..."));
    if (text == "111") return refuse(fmt::format(kGrey, "前后两句的聊天内容不能相同..."));

    // content gets the face codes and is what is counted and sent; text stays as typed, for the
    // repetition check.
    std::string content = text;
    content = InputBarParts::withFaceCodes(std::move(content), m_facesFn, m_facesHk);
    const int faces = MessageUtil::getCountOfFaceFromMessageContent(content);
    const long now = static_cast<long>(
        std::chrono::duration_cast<std::chrono::seconds>(platform::Clock::current().wall().time_since_epoch()).count());

    // Up to level 10, six seconds must pass between messages. After a send at second 100, second
    // 105 is refused with 6 - 5 = 1 second left, and second 106 passes.
    if (status->level() <= 10 && now - m_lastSendTime <= 5)
        return refuse(fmt::format(kGreyTall, fmt::format("离下次发送聊天消息还剩{}秒!", 6 - (now - m_lastSendTime))));

    std::string toId = std::to_string(m_peopleSelectBtn->tag());
    const std::string toName = m_peopleSelectBtn->titleForState(ui::ControlStates::Normal);
    bool isPrivate = false;
    const std::string me = status->userid().value_or("");
    // A tag below 1 means everyone. isPrivate then stays false even with the private switch on, so
    // a message to the whole room never goes out marked private.
    if (m_peopleSelectBtn->tag() < 1) {
        toId = "-1";
    } else if (toId == me) {
        return refuse(fmt::format(kGreyTall, "不能给自己发消息..."));
    } else {
        isPrivate = m_isPrivateMessage;
    }

    if (const auto refusal = refusalByLevel(*status, me, toId, isPrivate, faces, platform::utf16Length(content)))
        return refuse(*refusal);
    // Only the latest message is compared, found by its send time, so the same text may be sent
    // again after a different one.
    if (m_lastSendTime >= 1 && m_lastSendDic[std::to_string(m_lastSendTime)].stringValue() == text &&
        m_lastSendDic.contains(std::to_string(m_lastSendTime)))
        return refuse(fmt::format(kGrey, "前后两句的聊天内容不能相同!"));

    *m_shouldSend = true;
    platform::NotificationCenter::defaultCenter().post(
        notification::kSendPublicChatMessage, std::any(),
        platform::Value::dictionary({{"TO_USER_ID", toId},
                                     {"TO_USER_NAME", toName},
                                     {"CHAT_MESSAGE_CONTENT", content},
                                     {"IS_PRIVATE_MESSAGE", isPrivate ? "1" : "0"},
                                     {"IS_MY_WORD", "1"}}));
    // Comes after the post and takes the typed text, not the coded content, because the next
    // repetition check compares typed text.
    noteSent(text, now);
}

// The text sent at `now` is kept (with the one before) against sending it twice, and the field
// empties.
void ChatToolView::noteSent(const std::string& text, long now) {
    m_lastSendTime = now;
    m_lastSendMessage = text;
    // Keeps the record at two entries at most: sends at 100 and 106 are both held, and one at 112
    // clears them and stands alone.
    if (m_lastSendDic.dictionaryValue().size() >= 2) m_lastSendDic = platform::Value(platform::Value::Dictionary{});
    m_lastSendDic.set(std::to_string(now), text);
    m_textfield->setText("");
    // The face lists belong to the text just cleared; left filled, they would be applied to the
    // next message as well.
    m_facesFn.clear();
    m_facesHk.clear();
}
