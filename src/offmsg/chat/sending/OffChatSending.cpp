// The conversation's input bar and sending: the bar, the emoticon keyboard, the send step and
// the receipts.
#include "offmsg/chat/sending/OffChatSending.h"

#include "core/login/OffChatSocketManager.h"
#include "core/models/BriskoChatMessage.h"
#include "core/offchat/OffChatFaceCodes.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "offmsg/chat/OffChatViewController.h"
#include "offmsg/views/EmotionKeyBoardView.h"
#include "offmsg/views/OffChatFaicalView.h"
#include "offmsg/views/OffChatPictures.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/text/Font.h"
#include "shell/ShellTexts.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

using namespace platform::ui;

namespace {

constexpr double kBarHeight = OffChatViewController::kBarHeight;
// Height of the text view for one line and the floor of its growth. relayoutInput adds 10 points
// around it, so the lowest bar it lays out is 44 points.
constexpr double kTextHeight = 34;
// Ceiling of the growth: with taller content the text view stays at 88 points and the bar at 98.
constexpr double kTallestText = 88;

void alert(const std::string& title, const std::string& message, const std::string& button) {
    AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(title, message, nullptr, button)->show();
}

// The sending part of the conversation behind a weak share of it, holding the screen (none once
// it has gone).
std::shared_ptr<OffChatSending> sendingOf(const std::weak_ptr<ViewController>& weak) {
    // The cast is unchecked, so the weak share must be one of a conversation screen.
    auto screen = std::static_pointer_cast<OffChatViewController>(weak.lock());
    // The result points at the sending part but counts the screen, so the screen stays alive for
    // as long as a button's action uses it.
    return screen ? std::shared_ptr<OffChatSending>(screen, &screen->sending()) : nullptr;
}

}  // namespace

OffChatSending::OffChatSending(OffChatViewController& screen) : m_screen(screen) {}

OffChatSending::~OffChatSending() = default;

// An aliasing share: it points at this object as the wanted interface and counts the screen,
// because this part has no count of its own. The screen must already be held by a shared pointer
// when this runs.
template <typename Delegate>
std::shared_ptr<Delegate> OffChatSending::delegateOf() {
    // The text view and the emoticon keyboard ask this part while the screen lives.
    return std::shared_ptr<Delegate>(m_screen.shared_from_this(), static_cast<Delegate*>(this));
}

// The comparison is with the whole replacement, so a pasted text with a break inside, such as
// "a\nb", goes through.
bool OffChatSending::textViewShouldChangeTextInRangeReplacementText(TextView&, Range range, const std::string& text) {
    // The return key inserts nothing, unless it replaces exactly one character.
    return text != "\n" || range.length == 1;
}

void OffChatSending::textViewDidBeginEditing(TextView&) { m_screen.setEditingMode(false); }

void OffChatSending::textViewDidChange(TextView&) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_screen.setEditingMode(false);
    relayoutInput(true);
}

// The height is stored before the layout, which reads it. Without a bar it is kept all the same,
// and the layout at the end of buildInputBar applies it.
void OffChatSending::setKeyBoardHeight(double height) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_keyBoardHeight = height;
    relayoutInput(false);
}

// Rebuilds the bar from nothing and then puts the kept state back on it: the emoticon keyboard,
// the send permission and the keyboard's height. The subviews are added from back to front, so the
// cover must come last to lie over the buttons and the text view.
void OffChatSending::buildInputBar() {
    CORVINA_ASSERT_MAIN_THREAD();
    // The previous bar has to leave the screen first, or two bars would lie on each other.
    if (m_toolbarView) m_toolbarView->removeFromSuperview();
    const Size size = m_screen.view()->bounds().size;
    m_toolbarView = View::make({{0, size.height - kBarHeight}, {size.width, kBarHeight}});
    m_toolbarView->setBackgroundColor(Color::colorWithWhiteAlpha(0.95, 1));

    m_faceButton = Button::make({{5, 7}, {35, 30}});
    m_faceButton->setImageForState(offchatpictures::named("offchatFace"), ControlStates::Normal);
    // The actions hold the screen weakly. The screen reaches the buttons through this part, so a
    // strong capture would close a circle and keep them all alive.
    std::weak_ptr<ViewController> weak = m_screen.weak_from_this();
    m_faceButton->addAction(
        [weak](const auto&) {
            if (auto s = sendingOf(weak)) s->showPhraseInfo();
        },
        ControlEvent::TouchUpInside);
    m_toolbarView->addSubview(m_faceButton);

    m_inputTextView = TextView::make({{45, 5}, {220, kTextHeight}});
    m_inputTextView->setFont(Font::systemFontOfSize(15));
    // A white box with a grey border on the grey bar, the send button blue with a white title.
    m_inputTextView->setBackgroundColor(Color::whiteColor());
    m_inputTextView->setBorderWidth(1);
    m_inputTextView->setBorderColor(Color::colorWithWhiteAlpha(0.78, 1));
    m_inputTextView->setCornerRadius(5);
    m_inputTextView->setText({});
    m_inputTextView->setDelegate(delegateOf<TextViewDelegate>());
    // A new text view knows nothing of the emoticon keyboard, so it gets it back while the face
    // mode is on.
    if (m_isFacial && m_emotionKeyBoardView) m_inputTextView->setInputView(m_emotionKeyBoardView);
    m_toolbarView->addSubview(m_inputTextView);

    m_sendButton = Button::make({{270, 7}, {45, 30}});
    m_sendButton->setTitleForState("发送", ControlStates::Normal);
    m_sendButton->setTitleColorForState(Color::whiteColor(), ControlStates::Normal);
    m_sendButton->titleLabel()->setFont(Font::systemFontOfSize(15));
    // The parsed colour is dereferenced unchecked, so this literal has to stay a well-formed
    // colour.
    m_sendButton->setBackgroundColor(*Color::fromHexString("#3D82C9"));
    m_sendButton->setCornerRadius(5);
    m_sendButton->addAction(
        [weak](const auto&) {
            if (auto s = sendingOf(weak)) s->sendMessage_Click();
        },
        ControlEvent::TouchUpInside);
    m_toolbarView->addSubview(m_sendButton);

    // The transparent cover over the whole bar. While it is shown it takes the taps meant for the
    // controls below and answers them with the offline alert.
    m_unablebtn = Button::make({{0, 0}, {size.width, kBarHeight}});
    m_unablebtn->setBackgroundColor(Color::clearColor());
    m_unablebtn->addAction(
        [weak](const auto&) {
            if (auto s = sendingOf(weak)) s->unableBtnAction();
        },
        ControlEvent::TouchUpInside);
    m_toolbarView->addSubview(m_unablebtn);
    m_screen.view()->addSubview(m_toolbarView);
    // Both calls need the finished views: setSendEnabled tests the cover alone before it uses the
    // send and face buttons, and relayoutInput resizes the cover too.
    setSendEnabled(m_sendEnabled);
    relayoutInput(false);
}

// Works upwards from the keyboard's top edge. With a view 460 high, a keyboard of 216 and content
// of 52, the bottom is 244, the bar is 62 high and starts at 182, and the table gets the 182
// points above it.
void OffChatSending::relayoutInput(bool scroll) {
    // The keyboard's height can be set before a bar exists; then there is nothing to lay out yet.
    if (!m_toolbarView || !m_inputTextView) return;
    const Size size = m_screen.view()->bounds().size;
    const double content = m_inputTextView->contentSize().height;
    // Content of 20 gives 34, content of 52 stays 52, and content of 120 gives 88.
    const double text = content <= kTallestText ? std::max(content, kTextHeight) : kTallestText;
    const double bar = text + 10;
    const double bottom = size.height - m_keyBoardHeight;
    m_toolbarView->setFrame({{0, bottom - bar}, {size.width, bar}});
    // Just the height changes. The top of 5 set in buildInputBar stays, so the 10 extra points of
    // the bar leave 5 above and 5 below.
    Rect textFrame = m_inputTextView->frame();
    textFrame.size.height = text;
    m_inputTextView->setFrame(textFrame);
    // The cover follows the bar's height, or part of a grown bar could be touched while sending is
    // off.
    m_unablebtn->setFrame({{0, 0}, {size.width, bar}});
    m_screen.tableView()->setFrame({{0, 0}, {size.width, bottom - bar}});
    if (scroll && m_screen.wholeChatArray().size() >= 2) {
        m_screen.tableView()->reloadData();
        m_screen.scrollToLast(true);
    }
}

// Shrinks the bar to one line while its bottom edge stays where it is. The edge comes from the
// bar's present frame, not from the keyboard's height: a bar at 182 with height 62 keeps its
// bottom at 244. The text is not measured, so the result suits an input that has been emptied.
void OffChatSending::resetInputBar() {
    if (!m_toolbarView || !m_inputTextView) return;
    const Rect bar = m_toolbarView->frame();
    const double bottom = bar.origin.y + bar.size.height;
    m_toolbarView->setFrame({{0, bottom - kBarHeight}, {bar.size.width, kBarHeight}});
    Rect textFrame = m_inputTextView->frame();
    textFrame.size.height = kTextHeight;
    m_inputTextView->setFrame(textFrame);
    m_unablebtn->setFrame({{0, 0}, {bar.size.width, kBarHeight}});
    m_screen.tableView()->setFrame({{0, 0}, {bar.size.width, bottom - kBarHeight}});
}

// The flag is stored before the test for the views, so a value set before the bar exists is
// applied when buildInputBar calls this again.
void OffChatSending::setSendEnabled(bool enabled) {
    m_sendEnabled = enabled;
    if (!m_unablebtn) return;
    m_sendButton->setUserInteractionEnabled(enabled);
    m_faceButton->setUserInteractionEnabled(enabled);
    // The cover is visible exactly while sending is off.
    m_unablebtn->setHidden(enabled);
}

void OffChatSending::unableBtnAction() { alert("无法发送消息", "该用户已经离线", "确定"); }

// Switches between the emoticon keyboard and the ordinary one. The button shows the picture of the
// keyboard the next tap would bring.
void OffChatSending::showPhraseInfo() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_isFacial = !m_isFacial;
    if (m_isFacial) {
        // Made at the first use and kept afterwards, also when buildInputBar replaces the bar
        // around it.
        if (!m_emotionKeyBoardView) {
            m_emotionKeyBoardView = EmotionKeyBoardView::initWithFrame({{0, 0}, {320, 216}});
            m_emotionKeyBoardView->setDelegate(delegateOf<EmotionKeyBoardViewDelegate>());
        }
        m_inputTextView->setInputView(m_emotionKeyBoardView);
        m_faceButton->setImageForState(offchatpictures::named("offchatKeyboard"), ControlStates::Normal);
    } else {
        m_inputTextView->setInputView(nullptr);
        m_faceButton->setImageForState(offchatpictures::named("offchatFace"), ControlStates::Normal);
    }
    // Brings the chosen keyboard up even if the text view was not being edited.
    m_inputTextView->becomeFirstResponder();
}

void OffChatSending::emotionKeyBoardEmotion(EmotionKeyBoardView&, const std::string& emotion) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!m_inputTextView) return;
    // The text is set from code here, so the layout is asked for directly instead of being left to
    // textViewDidChange.
    m_inputTextView->setText(m_inputTextView->text() + emotion);
    relayoutInput(true);
}

// ---- sending ------------------------------------------------------------------------------

void OffChatSending::sendMessage_Click() {
    CORVINA_ASSERT_MAIN_THREAD();
    auto& manager = OffChatSocketManager::shareManager();
    // A stamp equal to the interval is still refused. sendMassage sets the stamp back to 0, which
    // starts the wait again. This refusal and the one for length return before the input is
    // cleared, so the text stays there to be sent later.
    if (!UserStatus::getGlobalUserStatus()->isVIP() && manager.talkStamp() <= OffChatViewController::kTalkInterval) {
        Toast::showText("游客发言间隔6秒，无限制发言需升级到VIP");
        return;
    }
    m_screen.setEditingMode(false);
    const std::string text = m_inputTextView ? m_inputTextView->text() : std::string();
    // The length is counted in UTF-16 units, so a character outside the basic plane counts as two,
    // and a picked face counts by the string it added. A text of exactly kMaxLength passes.
    if (platform::utf16Length(text) > OffChatViewController::kMaxLength) {
        Toast::showText("您一次最多只能发送30个字哦");
        return;
    }
    // Emptied before the send step, whose resetInputBar gives the bar the height of an empty
    // input.
    if (m_inputTextView) m_inputTextView->setText({});
    sendMassage(text);
}

void OffChatSending::showOfflineAlert() { alert(texts::kSendFailed, "您已经离线", "取消"); }

// The row is found by message.Id, so storeOutgoing must have run for this message before.
void OffChatSending::storeSendState(BriskoChatMessage& message, int stored) {
    PDataBase store;
    store.open();
    store.updateChatMessageSendStateByIdUserIdSetFromSex(message.Id, m_screen.userId(), stored);
    store.close();
}

// The order matters: the checks come first, then the bubble and the stored row, then the list, and
// the channel last. The message is therefore already visible and stored as sending when the
// channel takes or refuses it.
void OffChatSending::sendMassage(const std::string& text) {
    CORVINA_ASSERT_MAIN_THREAD();
    auto& manager = OffChatSocketManager::shareManager();
    // Reset ahead of the checks, so an attempt that ends in an alert restarts a guest's wait as
    // well.
    manager.setTalkStamp(0);
    if (text.empty()) {
        alert("发送失败！", "发送的内容不能为空！", "确定");
        return;
    }
    const auto& buddy = m_screen.buddy();
    if (!buddy) return;
    auto message = outgoingMessage(text, *buddy);
    // Tested before anything is stored or appended, so a message tried without a connection leaves
    // neither a row nor a bubble.
    if (!manager.isConnected()) {
        showOfflineAlert();
        resetInputBar();
        return;
    }
    // 0 marks an own message, and onReceipt looks for it; the conversation list gives arrivals 1.
    message->fromType = 0;
    // The bubble and the row are made before the content is turned into the server's form below,
    // so both are built from the text as it was typed.
    auto bubble = m_screen.bubbleFor(*message, true);
    storeOutgoing(*message, *buddy);
    m_screen.append(message, bubble);
    message->messageContent = OffChatFaceCodes::toServerForm(message->messageContent);
    m_screen.tableView()->reloadData();
    // After a refusal deliver has already marked the message, reloaded the table and shown the
    // alert.
    if (!deliver(*message)) return;
    resetInputBar();
    m_screen.scrollToLast(true);
}

std::shared_ptr<BriskoChatMessage> OffChatSending::outgoingMessage(const std::string& text,
                                                                   const OffMsgListItem& buddy) const {
    auto message = std::make_shared<BriskoChatMessage>();
    message->showType = 1;
    message->messageContent = text;
    message->userName = UserStatus::getGlobalUserStatus()->nickname().value_or("");
    message->fromId = static_cast<int32_t>(m_screen.userId());
    message->fromsex = 1;
    message->toUserName = buddy.strFromNickName;
    message->toId = static_cast<int32_t>(buddy.fromUid);
    message->tosex = buddy.fromSex;
    message->roomName = buddy.roomName;
    message->roomidx = buddy.roomid;
    // The states of an own message: 1 is still sending, 0 delivered, 2 failed. onReceipt considers
    // messages in state 1 and moves them to 0 or 2.
    message->sendType = 1;
    // This string is also what a receipt is matched by, so it must be made with the same format as
    // in onReceipt.
    message->date = platform::formatDate(platform::Clock::current().wall(), OffChatViewController::kDateFormat);
    return message;
}

void OffChatSending::storeOutgoing(BriskoChatMessage& message, const OffMsgListItem& buddy) {
    PDataBase store;
    store.open();
    // The 1 marks the row as an own message; the list screen passes 0 for received ones. In the
    // next place, where a received message stores its fromsex, an own message stores its send
    // state, which storeSendState updates later.
    const int64_t row =
        store
            .insertChatMessageSetFromoIdSetIsSelfSetFromSexSetTosexSetContentSetTimeSetRoomIDSetIconURLSetFromNickNameSetToNickName(
                m_screen.userId(), buddy.fromUid, 1, OffChatViewController::kSendingStored, buddy.fromSex,
                message.messageContent, message.date, buddy.roomid, std::string(), message.userName,
                buddy.strFromNickName);
    store.close();
    message.Id = static_cast<int32_t>(row);  // so that deleting it reaches its stored row
}

// Never connects here, on the main thread: a channel lost since the send began refuses the
// message like any other refusal (the offline tab and the automatic login connect it again).
bool OffChatSending::deliver(BriskoChatMessage& message) {
    auto& manager = OffChatSocketManager::shareManager();
    // -1 is the refusal. Other results count as handed over, and the message stays in state 1
    // until its receipt comes.
    if (manager.sendChatMessage(message) == -1) {
        // Refused: failed at once rather than left sending.
        message.sendType = 2;
        storeSendState(message, OffChatViewController::kFailedStored);
        m_screen.tableView()->reloadData();
        showOfflineAlert();
        return false;
    }
    return true;
}

void OffChatSending::onReceipt(const platform::Value& receipt) {
    CORVINA_ASSERT_MAIN_THREAD();
    // The serial number is read as seconds since the epoch and turned into a date string, the key
    // to the message. Text without leading digits gives 0.
    const int64_t serial = std::strtoll(receipt["nSerialNumber"].stringValue().c_str(), nullptr, 10);
    const std::string date = platform::formatDate(platform::DateFormatter::Date(std::chrono::seconds(serial)),
                                                  OffChatViewController::kDateFormat);
    // The newest message of that date that is still sending.
    const auto& messages = m_screen.wholeChatArray();
    // Searched from the newest back. If two messages share a date, the first receipt settles the
    // newer one; that one is then no longer in state 1, so the next receipt reaches the older one.
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        auto& message = **it;
        if (message.date != date || message.fromType != 0 || message.sendType != 1) continue;
        // Just the text "1" means delivered; other texts mark the message failed.
        const bool delivered = receipt["nRet"].stringValue() == "1";
        message.sendType = delivered ? 0 : 2;
        storeSendState(message,
                       delivered ? OffChatViewController::kDeliveredStored : OffChatViewController::kFailedStored);
        break;
    }
    if (const auto& table = m_screen.tableView()) table->reloadData();
}
