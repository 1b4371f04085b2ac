/*
 * Builds the panel of a dialog in code, reacts to its buttons and text fields, and hands the
 * resulting choices to blocks supplied from outside. Control starts at initWithFrame, which builds
 * the views and registers for look-up answers; showPopView then puts the dialog in the key window.
 * A number typed or preset goes through lookUp to the search block, and the answer comes back as a
 * notification, hops to the main queue and fills in the nickname. Sending needs both the number
 * and the nickname, so these two optionals are the state that the receiver methods share. All ways
 * of closing go through hidePopView, whose m_hiding reference keeps the dialog alive and blocks
 * repeats until the shrink animation reports its end.
 */
#include "worldprops/BKWorldPropsView.h"

#include "core/session/FileHelperAPI.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/composites/PopoverMenu.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/text/Utf16.h"
#include "platform/ui/views/Image.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellTexts.h"
#include "shell/views/LGUIPlaceHolderTextView.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <climits>

using namespace platform::ui;

namespace {

// Names for delayed calls on the main run loop. A reminder's pending hide can be cancelled by its
// name without touching a pending fade.
constexpr const char* kReminderHide = "reminderLabelHidden";
constexpr const char* kFade = "fade";

Color hex(const char* text) { return FileHelperAPI::colorWithHexString1(text); }

// All captions share a clear background and the 12-point system font, so only frame, text, colour
// and alignment vary.
std::shared_ptr<Label> label(const Rect& frame, const std::string& text, const char* colour,
                             TextAlignment alignment = TextAlignment::Left) {
    auto l = Label::make(frame);
    l->setBackgroundColor(Color::clearColor());
    l->setFont(Font::systemFontOfSize(12));
    l->setTextColor(hex(colour));
    l->setTextAlignment(alignment);
    l->setText(text);
    return l;
}

std::shared_ptr<ImageView> imageView(const Rect& frame, const char* name) {
    auto view = ImageView::make(frame);
    view->setImage(Image::imageNamed(name));
    return view;
}

// The integer value of a text as the phone reads it: blanks, a sign and the leading
// digits; saturated at the int range.
int intValue(const std::string& text) {
    // Clamping comes before the narrowing cast, so a number too long for an int cannot wrap round
    // to some other user's number: "99999999999" becomes INT_MAX, which textFieldDidEndEditing
    // refuses.
    return static_cast<int>(std::clamp<int64_t>(platform::leadingInteger(text), INT_MIN, INT_MAX));
}

}  // namespace

// The order matters: the first entry is the platform chosen at the start and by
// setViewToSendUserId, and the popover's rows follow the same order through m_platformArray.
const std::vector<BKWorldPropsView::Platform>& BKWorldPropsView::platforms() {
    static const std::vector<Platform> table = {
        {"Vemora", "01"}, {"Zentor", "02"}, {"Pelmira", "03"}, {"Quorrel", "09"}, {"Dravik", "11"}};
    return table;
}

// Creation takes two steps because build calls shared_from_this, which works only once a
// shared_ptr owns the object; the constructor alone leaves the dialog without any views.
std::shared_ptr<BKWorldPropsView> BKWorldPropsView::initWithFrame(const Rect& frame) {
    auto view = std::make_shared<BKWorldPropsView>(frame);
    view->build();
    return view;
}

// Both registrations use this object's address or token, so they are withdrawn before the object
// goes. The destructor cannot run during the closing animation, since m_hiding then holds a
// reference to the dialog itself.
BKWorldPropsView::~BKWorldPropsView() {
    platform::NotificationCenter::defaultCenter().removeObserver(m_observer);
    platform::RunLoop::main().cancelPerforms(this);
}

namespace {

// A button action that calls a method of the dialog while it lives.
Control::Action methodAction(const std::weak_ptr<BKWorldPropsView>& weak, void (BKWorldPropsView::*method)()) {
    // The button belongs to the dialog's view tree, so a strong capture would form a cycle and
    // keep the dialog alive for good. The locked pointer keeps the dialog alive until the called
    // method returns.
    return [weak, method](const std::shared_ptr<Control>&) {
        if (auto me = weak.lock()) ((*me).*method)();
    };
}

}  // namespace

// layOutPanel has to come first: it creates m_popView, to which the other steps add their views,
// and fills m_platformArray, whose first name layOutPlatformChoice shows.
void BKWorldPropsView::build() {
    auto self = std::static_pointer_cast<BKWorldPropsView>(shared_from_this());
    std::weak_ptr<BKWorldPropsView> weak = self;
    layOutPanel();
    layOutPlatformChoice();
    layOutReceiver(self);
    layOutMessage(self);
    layOutProps();
    layOutPriceAndSend();

    // The look-up state.
    m_toUserShowLabel = label({72, 60, 200, 15}, "", "#ff0000");
    m_toUserShowLabel->setHidden(true);
    m_popView->addSubview(m_toUserShowLabel);

    // The look-up answers. The observer runs on the posting thread: it only reads the
    // answer and hands it to the main queue, holding the dialog weakly.
    m_observer = platform::NotificationCenter::defaultCenter().addObserver(
        notification::kSearchPlatformUser, this, [weak](const platform::Notification& n) { receiveAnswer(weak, n); });
}

Control::Action BKWorldPropsView::buttonAction(void (BKWorldPropsView::*method)()) {
    return methodAction(std::static_pointer_cast<BKWorldPropsView>(shared_from_this()), method);
}

// The button is added to the panel at once, so the order of calls is also the order of the
// subviews.
std::shared_ptr<Button> BKWorldPropsView::addButton(const Rect& frame, const char* image,
                                                    void (BKWorldPropsView::*method)()) {
    auto b = Button::make(frame);
    b->setImageForState(Image::imageNamed(image), ControlStates::Normal);
    b->addAction(buttonAction(method), ControlEvent::TouchUpInside);
    m_popView->addSubview(b);
    return b;
}

// The names, the backdrop and the panel.
void BKWorldPropsView::layOutPanel() {
    for (const auto& p : platforms()) m_platformArray.emplace_back(p.name);
    setBackgroundColor(Color::clearColor());
    auto backdrop = View::make(bounds());
    backdrop->setBackgroundColor(Color::blackColor());
    // The backdrop is a sibling of the panel, not its parent, so its half transparency does not
    // reach the panel.
    backdrop->setAlpha(0.5);
    addSubview(backdrop);
    m_popView = View::make({20, 50, 280, 345});
    m_popView->setBackgroundColor(Color::colorWithPatternImage(Image::imageNamed("worldPropsBg.png")));
    addSubview(m_popView);
}

// Close, the platform choice.
void BKWorldPropsView::layOutPlatformChoice() {
    m_closeButton = addButton({247, -4, 40, 40}, "voteclose.png", &BKWorldPropsView::closeBtnClick);
    m_closeButton->beWayBack();
    m_popView->addSubview(label({10, 15, 60, 15}, "选择平台:", "#000000"));
    m_platformButton =
        addButton({70, 12, 140, 21}, "worldPropsTextFieldBg.png", &BKWorldPropsView::chooseplatformBtnAction);
    // The arrow sits flush with the right end of the platform button: 189 + 21 = 210 = 70 + 140.
    m_popView->addSubview(imageView({189, 12, 21, 21}, "worldPropsDown.png"));
    // This label is the only record of the chosen platform; getToSendPlatformId reads its text
    // back.
    m_platformLabel = label({72, 15, 60, 15}, m_platformArray.front(), "#000000");
    m_popView->addSubview(m_platformLabel);
}

// The receiver.
void BKWorldPropsView::layOutReceiver(const std::shared_ptr<BKWorldPropsView>& self) {
    m_popView->addSubview(label({10, 40, 60, 15}, "赠送对象:", "#000000"));
    m_popView->addSubview(label({10, 80, 80, 15}, "添加赠言:", "#888888"));
    m_popView->addSubview(imageView({70, 37, 140, 21}, "worldPropsTextFieldBg.png"));
    m_userIdxTextField = TextField::make({72, 40, 136, 15});
    m_userIdxTextField->setDelegate(std::static_pointer_cast<TextFieldDelegate>(self));
    m_userIdxTextField->setFont(Font::systemFontOfSize(12));
    m_userIdxTextField->setBorderStyle(TextField::BorderStyle::None);
    m_userIdxTextField->setClearButtonMode(TextField::ViewMode::WhileEditing);
    m_userIdxTextField->setTextColor(hex("#000000"));
    m_userIdxTextField->setTextAlignment(TextAlignment::Left);
    m_userIdxTextField->setReturnKeyType(ReturnKeyType::Done);
    m_userIdxTextField->setPlaceholder("请输入用户的idx");
    // This keyboard offers more than digits; the delegate's change check is what keeps other
    // characters out of the field.
    m_userIdxTextField->setKeyboardType(KeyboardType::NumbersAndPunctuation);
    m_popView->addSubview(m_userIdxTextField);
}

// The message.
void BKWorldPropsView::layOutMessage(const std::shared_ptr<BKWorldPropsView>& self) {
    // The message starts empty, so the counter starts at the full allowance of 20;
    // textViewDidChange rewrites it after each change.
    m_leftNumerLabel = label({190, 80, 80, 15}, fmt::format("还剩{}个字", kMaxUnits), "#888888", TextAlignment::Right);
    m_popView->addSubview(m_leftNumerLabel);
    m_popView->addSubview(imageView({10, 100, 260, 61}, "worldPropsTextViewBg.png"));
    m_inputTextView = LGUIPlaceHolderTextView::initWithFrame({10, 100, 260, 61});
    m_inputTextView->setBackgroundColor(Color::clearColor());
    m_inputTextView->setDelegate(std::static_pointer_cast<TextViewDelegate>(self));
    m_inputTextView->setReturnKeyType(ReturnKeyType::Done);
    m_inputTextView->setFont(Font::systemFontOfSize(12));
    m_inputTextView->setTextAlignment(TextAlignment::Left);
    m_popView->addSubview(m_inputTextView);
}

// The props and the tick.
void BKWorldPropsView::layOutProps() {
    m_shipButton = addButton({50, 170, 90, 45}, "worldPropsShip.png", &BKWorldPropsView::worldPropsShipBtnAction);
    m_popView->addSubview(label({70, 220, 60, 15}, texts::kSpacecraft, "#000000", TextAlignment::Center));
    m_missilesButton =
        addButton({150, 170, 90, 45}, "worldPropsMissiles.png", &BKWorldPropsView::worldPropsMissilesBtnAction);
    m_popView->addSubview(label({170, 220, 60, 15}, texts::kMissile, "#000000", TextAlignment::Center));
    // The tick starts at the spacecraft, in step with the initial m_worldPropsType of 0.
    m_chosenIconImageView = imageView({55, 218, 15, 15}, "agreeRegistRule_selecte.png");
    m_popView->addSubview(m_chosenIconImageView);
}

// The price, recharge and send.
void BKWorldPropsView::layOutPriceAndSend() {
    m_popView->addSubview(label({10, 250, 180, 15}, "单个世界道具费用为：100万币", "#000000"));
    // The line has the recharge button's x and width (210, 50) and lies at y 264, inside the
    // button's span of 247 to 267, so the title looks like an underlined link.
    auto underline = View::make({210, 264, 50, 1});
    underline->setBackgroundColor(hex("#007aff"));
    m_popView->addSubview(underline);
    m_rechargeButton = Button::make({210, 247, 50, 20});
    m_rechargeButton->setTitleForState("点击充值", ControlStates::Normal);
    m_rechargeButton->setTitleColorForState(hex("#007aff"), ControlStates::Normal);
    m_rechargeButton->titleLabel()->setFont(Font::boldSystemFontOfSize(12));
    m_rechargeButton->addAction(buttonAction(&BKWorldPropsView::rechargeBtnAction), ControlEvent::TouchUpInside);
    m_popView->addSubview(m_rechargeButton);
    m_sendButton = addButton({74.5, 291, 125, 44}, "worldPropsSend.png", &BKWorldPropsView::sendBtnAction);
    // The picture is a bare orange bar: it goes behind the caption that says what it does.
    m_sendButton->setImageForState(nullptr, ControlStates::Normal);
    m_sendButton->setBackgroundImageForState(Image::imageNamed("worldPropsSend.png"), ControlStates::Normal);
    m_sendButton->setTitleForState("赠送", ControlStates::Normal);
    m_sendButton->setTitleColorForState(hex("#ffffff"), ControlStates::Normal);
    m_sendButton->titleLabel()->setFont(Font::boldSystemFontOfSize(17));
}

// Showing and hiding -----------------------------------------------------------------------

void BKWorldPropsView::showPopView() {
    auto self = shared_from_this();
    // One is subtracted for the local `self`, so the log shows the references held elsewhere.
    platform::logf("worldPropsView retainCount = {}", self.use_count() - 1);
    auto window = Application::sharedApplication().keyWindow();
    // Without a key window the dialog is not attached and no animation starts.
    if (!window) {
        platform::log("BKWorldPropsView: no key window to show in");
        return;
    }
    window->addSubview(self);
    platform::logf("worldPropsView retainCount = {}", self.use_count() - 1);
    auto grow = Animation::animationWithKeyPath("transform.scale");
    grow->setFromValue(0.0);
    grow->setToValue(1.0);
    grow->setDuration(kAnimationDuration);
    // The first control point's 1.7 lies above the end value, so the panel grows to about 1.08
    // times its size before it settles at 1.
    grow->setTimingFunctionWithControlPoints(0.5, 1.7, 0.6, 0.85);
    m_popView->addAnimationForKey(grow, kAnimationKey);
}

void BKWorldPropsView::hidePopView() {
    if (m_hiding) return;  // already closing: one close block
    // From here the dialog owns itself, so it survives to the end of the animation even if its
    // other owners let go. animationDidStopFinished breaks this cycle.
    m_hiding = std::static_pointer_cast<BKWorldPropsView>(shared_from_this());
    std::weak_ptr<View> weak = weak_from_this();
    // The fade is due at 0.38 s, just before the 0.4 s shrink ends. The animation does not set the
    // panel's own scale, so without the fade the panel could show at full size between the end of
    // the animation and its removal.
    platform::RunLoop::main().performAfter(
        platform::secondsToNanos(kFadeDelay),
        [weak] {
            if (auto me = weak.lock()) me->setAlpha(0);
        },
        this, kFade);
    auto shrink = Animation::animationWithKeyPath("transform.scale");
    shrink->setFromValue(1.0);
    shrink->setToValue(0.0);
    shrink->setDuration(kAnimationDuration);
    // The curve dips below zero first, by about 0.08 halfway along its parameter, so the panel
    // swells to about 1.08 before it shrinks, mirroring the way it appeared.
    shrink->setTimingFunctionWithControlPoints(0.4, 0.15, 0.5, -0.7);
    shrink->setDelegate(std::static_pointer_cast<AnimationDelegate>(m_hiding));
    m_popView->addAnimationForKey(shrink, kAnimationKey);
}

void BKWorldPropsView::animationDidStopFinished(Animation& animation, bool) {
    // Only the shrink, with its target of 0, closes the dialog; the growing animation ends at 1.
    // The finished flag is ignored, so an interrupted shrink still completes the close.
    if (!m_hiding || animation.keyPath() != "transform.scale" || animation.toValue() != AnimationValue(0.0)) return;
    // Moving the reference out ends the closing state, so a second call returns at the guard. The
    // local copy keeps `this` valid through the close block, which may drop the owner's reference,
    // and through the removal from the superview.
    auto keep = std::move(m_hiding);
    if (m_closeBlock) m_closeBlock();
    platform::RunLoop::main().cancelPerforms(this);
    removeFromSuperview();
}

// Receiver --------------------------------------------------------------------------------

void BKWorldPropsView::forgetReceiver() {
    // With both the number and the nickname gone, sendBtnAction refuses to send until another
    // look-up succeeds.
    m_toUserShowLabel->setHidden(true);
    m_toUserShowLabel->setText("");
    m_toSendNickName.reset();
    m_toSendUserId.reset();
}

// Requires m_toSendUserId to be set, since it is dereferenced unchecked; both callers assign it
// just before. The platform label must also be current, because the code sent along is derived
// from it.
void BKWorldPropsView::lookUp() {
    m_toUserShowLabel->setHidden(false);
    m_toUserShowLabel->setText(kSearching);
    if (m_searchUserBlock) m_searchUserBlock(*m_toSendUserId, getToSendPlatformId());
}

std::string BKWorldPropsView::getToSendPlatformId() const {
    // Matching is by displayed name: a label reading "Quorrel" gives "09".
    for (const auto& p : platforms())
        if (m_platformLabel->text() == p.name) return p.code;
    return "01";
}

void BKWorldPropsView::chooseplatformBtnAction() {
    const Rect f = m_platformButton->frame();
    std::weak_ptr<BKWorldPropsView> weak = std::static_pointer_cast<BKWorldPropsView>(shared_from_this());
    // The popover points at the middle of the button's lower edge: for the frame {70, 12, 140, 21}
    // that is (140, 33), in the panel's coordinates.
    PopoverMenu::showInViewFromPoint(m_popView, {f.origin.x + f.width() * 0.5, f.origin.y + f.height()},
                                     m_platformArray, [weak](int row) {
                                         auto me = weak.lock();
                                         // The dialog may have gone while the menu was open, and
                                         // the row is checked before it is used as an index.
                                         if (!me || row < 0 || row >= static_cast<int>(me->m_platformArray.size()))
                                             return;
                                         me->m_platformLabel->setText(me->m_platformArray[static_cast<size_t>(row)]);
                                         // A number belongs to one platform, so a new choice
                                         // discards the number typed and the receiver found for
                                         // the old one.
                                         me->m_userIdxTextField->setText("");
                                         me->forgetReceiver();
                                     });
}

// Number, field and platform are set before lookUp, which reads the number and the platform. The
// field matters too: answer drops any reply whose number differs from the field's.
void BKWorldPropsView::setViewToSendUserId(const std::string& userId) {
    m_toSendUserId = userId;
    m_userIdxTextField->setText(userId);
    m_platformLabel->setText(platforms().front().name);
    lookUp();
}

bool BKWorldPropsView::textFieldShouldChangeCharactersInRangeReplacementString(TextField&, Range,
                                                                               const std::string& replacement) {
    // One character that is not a digit refuses the whole replacement, so pasting "12a" inserts
    // nothing. A deletion has an empty replacement and passes.
    for (const char c : replacement)
        if (c < '0' || c > '9') return false;
    return true;
}

// Dropping the receiver as soon as editing starts means an earlier look-up's nickname cannot be
// sent with a number that is being changed.
void BKWorldPropsView::textFieldDidBeginEditing(TextField&) { forgetReceiver(); }

bool BKWorldPropsView::textFieldShouldReturn(TextField& field) {
    // Giving up the focus ends the edit, and it is textFieldDidEndEditing that starts the look-up.
    field.resignFirstResponder();
    return true;
}

void BKWorldPropsView::textFieldDidEndEditing(TextField& field) {
    const std::string text = field.text();
    if (text.empty()) return;
    const int value = intValue(text);
    // Zero covers texts such as "000", and INT_MAX stands for a number out of range, so 2147483647
    // itself is refused as well. No search is started for either.
    if (value == 0 || value == INT_MAX) {
        m_toUserShowLabel->setHidden(false);
        m_toUserShowLabel->setText(kWrongId);
        return;
    }
    m_toSendUserId = text;
    lookUp();
}

void BKWorldPropsView::searchPlatformUser(const platform::Notification& notification) {
    receiveAnswer(std::static_pointer_cast<BKWorldPropsView>(shared_from_this()), notification);
}

void BKWorldPropsView::receiveAnswer(const std::weak_ptr<BKWorldPropsView>& weak, const platform::Notification& n) {
    // On the posting thread: only the answer is read here; the dialog is touched on the
    // main queue, and only while it still exists.
    const auto& info = n.userInfo;
    // The values are copied out here because the queued block runs later, when the notification
    // may no longer exist.
    const int nRet = info.get("nRet").intValue();
    const int nIdx = info.get("nIdx").intValue();
    const std::string nick = info.contains("sNickName") ? info.get("sNickName").stringValue() : std::string();
    platform::logf("nRet = {}, nIdx = {}, sNickName = {}", nRet, nIdx, nick);
    platform::dispatch::async(platform::dispatch::mainQueue(), [weak, nRet, nIdx, nick] {
        if (auto me = weak.lock()) me->answer(nRet, nIdx, nick);
    });
}

void BKWorldPropsView::answer(int nRet, int nIdx, const std::string& nick) {
    // Numbers, not texts: "0123" in the field is user 123.
    if (intValue(m_userIdxTextField->text()) != nIdx) return;  // for an older entry
    m_toUserShowLabel->setHidden(false);
    if (nRet != 0) {
        m_toUserShowLabel->setText(kWrongId);
        return;
    }
    m_toUserShowLabel->setText(fmt::format("{}({})", nick, nIdx));
    // Setting the nickname is what unlocks sending, so it happens only after a successful answer.
    m_toSendNickName = nick;
}

// Message ---------------------------------------------------------------------------------

int BKWorldPropsView::convertToInt(const std::string& text) {
    int nonZero = 0;
    // Looks at the two bytes of a UTF-16 unit separately. An ASCII letter has one non-zero byte
    // and most Chinese characters have two, so letters cost about half a unit each.
    auto count = [&](char16_t unit) { nonZero += ((unit & 0xFF) != 0) + ((unit >> 8) != 0); };
    for (const auto& c : Utf16::decode(text)) {
        if (c.codePoint >= 0x10000) {
            // Code points beyond 16 bits are split into their surrogate pair by hand. U+1F600
            // gives D83D and DE00, which have three non-zero bytes, so alone it counts (3 + 1) / 2
            // = 2 units.
            const char32_t v = c.codePoint - 0x10000;
            count(static_cast<char16_t>(0xD800 + (v >> 10)));
            count(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            count(static_cast<char16_t>(c.codePoint));
        }
    }
    // Halves round up: three ASCII letters count as 2 units, and 40 of them just fit the limit of
    // 20, while 41 count as 21.
    return (nonZero + 1) / 2;
}

bool BKWorldPropsView::textViewShouldChangeTextInRangeReplacementText(TextView& view, Range, const std::string& text) {
    // The Done key arrives as a lone line break; it closes the keyboard and is not inserted.
    // Length is not limited here: a longer message can be typed, and sendBtnAction refuses it.
    if (text == "\n") {
        view.resignFirstResponder();
        return false;
    }
    return true;
}

void BKWorldPropsView::textViewDidChange(TextView& view) {
    const int units = convertToInt(view.text());
    // The counter stops at 0 for a message over the limit, so 25 units show 0 and not -5.
    m_leftNumerLabel->setText(fmt::format("还剩{}个字", units > kMaxUnits ? 0 : kMaxUnits - units));
}

// Reminder --------------------------------------------------------------------------------

void BKWorldPropsView::reminderLabelAppear(const std::string& text) {
    // The label is created by the first reminder and reused afterwards; until then it is null.
    if (!m_reminderLabel) {
        m_reminderLabel = label({50, 270, 180, 15}, "", "#ff0000", TextAlignment::Center);
        m_popView->addSubview(m_reminderLabel);
    }
    m_reminderLabel->setText(text);
    m_reminderLabel->setHidden(false);
    // Any earlier hide is cancelled so that each reminder gets its full time: one shown 2 s after
    // another stays until 5 s, where the old timer would have hidden it at 3 s.
    platform::RunLoop::main().cancelPerforms(this, kReminderHide);
    std::weak_ptr<BKWorldPropsView> weak = std::static_pointer_cast<BKWorldPropsView>(shared_from_this());
    platform::RunLoop::main().performAfter(
        platform::secondsToNanos(kReminderSeconds),
        [weak] {
            if (auto me = weak.lock()) me->reminderLabelHidden();
        },
        this, kReminderHide);
}

void BKWorldPropsView::reminderLabelHidden() {
    if (m_reminderLabel) m_reminderLabel->setHidden(true);
}

// Actions ---------------------------------------------------------------------------------

void BKWorldPropsView::worldPropsShipBtnAction() {
    // The type goes to the send block as it stands, so it and the tick's position have to change
    // together.
    m_worldPropsType = 0;
    m_chosenIconImageView->setFrame({55, 220, 15, 15});
}

void BKWorldPropsView::worldPropsMissilesBtnAction() {
    m_worldPropsType = 1;
    // The tick moves 100 points to the right, the same distance as between the two prop buttons
    // (50 and 150).
    m_chosenIconImageView->setFrame({155, 220, 15, 15});
}

void BKWorldPropsView::rechargeBtnAction() {
    platform::log("rechargeBtnAction");
    if (m_hiding) return;  // closing already
    // The recharge block runs at once, while the close block follows only when the shrink has
    // ended.
    if (m_rechargeBlock) m_rechargeBlock();
    hidePopView();
}

void BKWorldPropsView::closeBtnClick() {
    // Both inputs give up the focus, whichever has it, so the keyboard does not stay up over the
    // closing panel.
    m_userIdxTextField->resignFirstResponder();
    m_inputTextView->resignFirstResponder();
    hidePopView();
}

void BKWorldPropsView::sendBtnAction() {
    platform::log("sendBtnAction");
    if (m_hiding) return;  // closing already: a second tap must not send again
    auto status = UserStatus::getGlobalUserStatus();
    // A nickname without a receiver number (an answer that matched a number still being
    // typed) names nobody to send to.
    if (!m_toSendNickName || !m_toSendUserId) {
        reminderLabelAppear(kNoReceiver);
        return;
    }
    if (*m_toSendUserId == status->userid().value_or("")) {
        reminderLabelAppear(kNotToSelf);
        return;
    }
    const std::string text = m_inputTextView->text();
    if (convertToInt(text) > kMaxUnits) {
        reminderLabelAppear(kTooLong);
        return;
    }
    // A balance of exactly 1,000,000 is enough. The price is only compared here; this method does
    // not deduct it.
    if (status->userCash() < kPrice) {
        reminderLabelAppear(kNoCoins);
        return;
    }
    // The block gets everything it needs as arguments before the dialog starts to close;
    // hidePopView then sets m_hiding, which stops a second tap at the check above.
    if (m_sendBlock) m_sendBlock(getToSendPlatformId(), *m_toSendUserId, *m_toSendNickName, text, m_worldPropsType);
    hidePopView();
}
