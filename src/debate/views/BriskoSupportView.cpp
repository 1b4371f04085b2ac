/*
 * Implements voting with props and buying them, each view turning touches into a tag for its
 * owner's handler. In the support panel, notifications deliver the number of props held, showHeld
 * displays and stores it, and btnAction checks the stored number before it lets a vote through.
 * The panel sends no vote itself and does not lower the number on a touch. In the exchange dialog,
 * each edit of the field recomputes the cost, and a button reports its tag together with the
 * number in the field. The factories create the object first and build its views afterwards,
 * because the button callbacks need a weak pointer to an object already owned by a shared_ptr.
 */
#include "debate/views/BriskoSupportView.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/http/Reachability.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/text/TextMetrics.h"
#include "platform/ui/views/Image.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellTexts.h"
#include "shell/common/ColorHex.h"

#include <algorithm>

#include <fmt/format.h>

using namespace platform::ui;

// ---- BKButton -----------------------------------------------------------------------------------

std::shared_ptr<BKButton> BKButton::make(const Rect& frame) {
    auto button = std::make_shared<BKButton>(frame);
    button->m_underline = View::make();
    // Touches that land on the line go through to the button instead of stopping at this child
    // view.
    button->m_underline->setUserInteractionEnabled(false);
    button->addSubview(button->m_underline);
    return button;
}

void BKButton::setUnderlinedTitle(const std::string& title) {
    setTitleForState(title, ControlStates::Normal);
    // Lays out at once, so the line fits the new title without waiting for the next layout pass.
    layoutSubviews();
}

void BKButton::layoutSubviews() {
    Button::layoutSubviews();
    // The underline is added by make after construction, so a layout before that finds none.
    if (!m_underline) return;
    const std::string title = currentTitle();
    const Font font = titleLabel()->font();
    const double width = std::min(TextMetrics::sizeWithFont(title, font).width, bounds().width());
    const double centre = bounds().width() / 2;
    m_underline->setFrame({centre - width / 2, bounds().height() - 1.5, width, 1});
    // Follows the current title colour but is drawn opaque, even if that colour is translucent.
    m_underline->setBackgroundColor(currentTitleColor().colorWithAlphaComponent(1));
}

// ---- BriskoSupportView ----------------------------------------------------------------------------

namespace {
// Under the vote buttons (60 to 91): each side's avatar and user label, then the props line.
constexpr double kUserRowY = 105;
// The avatars are 45 high and end at 150, which leaves 10 points above this line.
constexpr double kPropLineY = 160;
}  // namespace

// With no observers the held count stays 0 until setPropCount is called, and with no handler a
// touch that passes the checks in btnAction has no further effect.
std::shared_ptr<BriskoSupportView> BriskoSupportView::initWithFrame(const Rect& frame) {
    auto panel = std::make_shared<BriskoSupportView>(frame);
    panel->build();
    return panel;
}

std::shared_ptr<BriskoSupportView> BriskoSupportView::initWithFrameSupportHandler(const Rect& frame,
                                                                                  SupportHandler handler) {
    auto panel = std::make_shared<BriskoSupportView>(frame);
    panel->m_handler = std::move(handler);
    // Both callbacks hold the panel weakly; a strong capture would keep it alive through its own
    // registration, and the destructor that removes the observers would not run.
    std::weak_ptr<View> weak = panel;
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(notification::kBriskoCoinBagInfo, panel.get(), [weak](const platform::Notification& n) {
        if (auto self = std::static_pointer_cast<BriskoSupportView>(weak.lock())) self->showHeld(n.userInfo["bagNum"]);
    });
    // Answers an exchange: pCount carries the new holding, as bagNum does in the notification
    // above, and pVoteResult the outcome.
    center.addObserver(notification::kBriskoCoinBag, panel.get(), [weak](const platform::Notification& n) {
        auto self = std::static_pointer_cast<BriskoSupportView>(weak.lock());
        if (!self) return;
        platform::logf("BriskoSupportView: coin bag nNum {}", n.userInfo["nNum"].intValue());
        self->showHeld(n.userInfo["pCount"]);
        // -1 reports too few coins and 1 a completed purchase; other results update the count
        // without a message.
        const int result = n.userInfo["pVoteResult"].intValue();
        if (result == -1)
            Toast::showText("购买失败,币不足");
        else if (result == 1)
            Toast::showText("购买成功");
    });
    panel->m_observing = true;
    panel->build();
    return panel;
}

BriskoSupportView::~BriskoSupportView() {
    // Panels from initWithFrame registered nothing and leave the flag false.
    if (m_observing) platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

void BriskoSupportView::build() {
    setBackgroundColor(Color::whiteColor());
    // Added first so that it lies behind the titles and the vote buttons, which fall within its
    // span from y 20 to 105.
    auto background = ImageView::make({0, 20, 320, 85});
    background->setImage(Image::imageNamed("supportBgImage@2x.png"));
    addSubview(background);

    m_leftTitleLabel = addTitleLabel("6d94a9", 10);
    m_rightTitleLabel = addTitleLabel("a96d6d", 170);

    m_leftBtn = addActionButton(Button::make({20, 60, 130, 31}), 0);
    m_leftBtn->setBackgroundImageForState(Image::imageNamed("supportBlueImage@2x.png"), ControlStates::Normal);
    m_rightbtn = addActionButton(Button::make({170, 60, 130, 31}), 1);
    m_rightbtn->setBackgroundImageForState(Image::imageNamed("supportRedImage@2x.png"), ControlStates::Normal);

    // The x values repeat those of the vote buttons, so each avatar lines up with the left edge of
    // its side's button.
    buildSideUser(20, m_leftAvatar, m_leftUserLabel);
    buildSideUser(170, m_rightAvatar, m_rightUserLabel);
    buildPropLine();

    // Gets no frame here; it can be placed through upDirecView().
    m_upDirecView = Button::make();
    m_upDirecView->setBackgroundImageForState(Image::imageNamed("supportUpImage@2x.png"), ControlStates::Normal);
    m_upDirecView->setBackgroundColor(Color::clearColor());
    addActionButton(m_upDirecView, 4);
}

// A side's title over its vote button, in the side's colour.
std::shared_ptr<Label> BriskoSupportView::addTitleLabel(const char* colour, double x) {
    auto label = Label::make({x, 25, 140, 30});
    label->setTextColor(hexChangeFloat(colour));
    label->setFont(Font::systemFontOfSize(11));
    label->setNumberOfLines(0);
    label->setBackgroundColor(Color::clearColor());
    addSubview(label);
    return label;
}

// Adds `b`, reporting its touch as `tag` to btnAction.
std::shared_ptr<Button> BriskoSupportView::addActionButton(std::shared_ptr<Button> b, int tag) {
    // The callback carries its own copy of the tag, so changing the button's tag later does not
    // change what btnAction receives. The panel is held weakly because it owns the button.
    std::weak_ptr<View> weak = weak_from_this();
    b->setTag(tag);
    b->addAction(
        [weak, tag](const std::shared_ptr<Control>&) {
            if (auto self = std::static_pointer_cast<BriskoSupportView>(weak.lock())) self->btnAction(tag);
        },
        ControlEvent::TouchUpInside);
    addSubview(b);
    return b;
}

// The user's vote props and the link that tells how to get them.
void BriskoSupportView::buildPropLine() {
    m_propLabel = Label::make({20, kPropLineY, 200, 25});
    m_propLabel->setText("您拥有用于投票的幸运亲亲道具:");
    m_propLabel->setTextColor(hexChangeFloat("a3acb6"));
    m_propLabel->setFont(Font::systemFontOfSize(11));
    m_propLabel->setNumberOfLines(0);
    m_propLabel->setBackgroundColor(Color::clearColor());
    addSubview(m_propLabel);

    m_link = BKButton::make({220, kPropLineY, 77, 25});
    m_link->setTitleColorForState(hexChangeFloat("ff6600"), ControlStates::Normal);
    m_link->titleLabel()->setFont(Font::systemFontOfSize(12));
    m_link->setUnderlinedTitle("如何获取？");
    // The returned pointer is dropped, since m_link already holds the button under its own type,
    // which setUnderlinedTitle needs.
    addActionButton(m_link, 3);
}

// Writes the new views into the members passed by reference. The label starts 5 points right of
// the 45-point avatar and is centred on it: the avatar spans y 105 to 150, the label 115 to 140.
void BriskoSupportView::buildSideUser(double x, std::shared_ptr<ImageView>& avatar, std::shared_ptr<Label>& label) {
    avatar = ImageView::make({x, kUserRowY, 45, 45});
    avatar->setImage(Image::imageNamed("Icon"));
    avatar->setBackgroundColor(Color::clearColor());
    addSubview(avatar);
    label = Label::make({x + 50, kUserRowY + 10, 80, 25});
    label->setFont(Font::systemFontOfSize(14));
    label->setBackgroundColor(Color::clearColor());
    addSubview(label);
}

// Updates the text and the number that btnAction checks together, so the two agree. A positive
// count sent as a string is shown as received, and anything at or below zero counts as none: -2
// shows 0 and stores 0. setPropCount, by contrast, changes the number and leaves the text alone.
// Needs the label that build creates.
void BriskoSupportView::showHeld(const platform::Value& count) {
    const int held = count.intValue();
    const std::string text =
        held <= 0 ? std::string("0") : (count.isString() ? count.stringValue() : fmt::format("{}", held));
    m_propLabel->setText(fmt::format("您拥有用于投票的幸运亲亲道具:{}个", text));
    m_propCount = std::max(held, 0);
}

void BriskoSupportView::updateSupportInfoRedTitleBlueTitle(const std::optional<std::string>& red,
                                                           const std::optional<std::string>& blue) {
    // Red is the first parameter, but blue belongs on the left.
    m_leftTitleLabel->setText(fmt::format("蓝方：{}", blue.value_or("")));
    m_rightTitleLabel->setText(fmt::format("红方：{}", red.value_or("")));
}

void BriskoSupportView::btnAction(int tag) {
    // The link and the fold button work offline and without props. Every other tag counts as a
    // vote and needs a connection first, then at least one prop; if either is lacking, a toast
    // appears and the handler is not called. With no props held, tag 0 ends at the second check.
    if (tag != 3 && tag != 4) {
        if (!platform::Reachability::shared().connected()) {
            Toast::showText(texts::kNoConnection);
            return;
        }
        if (m_propCount < 1) {
            Toast::showText("＂亲亲＂不足，请参与发言！");
            return;
        }
    }
    // Keeps the panel alive should the handler drop its owner's last reference to it.
    auto keep = shared_from_this();
    if (m_handler) m_handler(tag);
}

// ---- BriskoPropView ---------------------------------------------------------------------------------

std::shared_ptr<BriskoPropView> BriskoPropView::initWithFrameSelectHandler(const Rect& frame, SelectHandler handler) {
    auto dialog = std::make_shared<BriskoPropView>(frame);
    dialog->m_handler = std::move(handler);
    dialog->build();
    // The delegate and the observer below both need the text field, which exists once build has
    // run.
    dialog->m_textField->setDelegate(dialog);
    std::weak_ptr<View> weak = dialog;
    // Passing the field as the sender limits the callback to edits of this dialog's field; typing
    // in other text fields does not reach it.
    platform::NotificationCenter::defaultCenter().addObserver(
        TextField::TextDidChangeNotification, static_cast<const void*>(dialog->m_textField.get()), dialog.get(),
        [weak](const platform::Notification&) {
            if (auto self = std::static_pointer_cast<BriskoPropView>(weak.lock())) self->textChanged();
        });
    return dialog;
}

BriskoPropView::~BriskoPropView() { platform::NotificationCenter::defaultCenter().removeObserversOf(this); }

// The background follows the dialog's frame, but the controls sit at fixed points and reach x 285
// and y 170, so a smaller frame would not enclose them.
void BriskoPropView::build() {
    auto background = ImageView::make({0, 0, frame().size.width, frame().size.height});
    background->setImage(Image::imageNamed("dh_bg"));
    addSubview(background);
    auto label = [this](const std::string& text, Rect at) {
        auto l = Label::make(at);
        l->setText(text);
        l->setBackgroundColor(Color::clearColor());
        addSubview(l);
        return l;
    };
    label("兑换幸运亲亲:", {20, 30, 110, 30});
    // Added before the field so that the picture lies behind the text. The field starts 5 points
    // further in and both end at x 195.
    auto box = ImageView::make({135, 30, 60, 30});
    box->setImage(Image::imageNamed("dh_textf"));
    addSubview(box);
    m_textField = TextField::make({140, 30, 55, 30});
    // Set before the observer exists, so textChanged does not run for it. The cost label below
    // therefore starts with the matching value by hand: 1 prop at 10 coins is 10.
    m_textField->setText("1");
    m_textField->setKeyboardType(KeyboardType::NumberPad);
    m_textField->setReturnKeyType(ReturnKeyType::Done);
    addSubview(m_textField);
    label("个", {200, 30, 20, 30});
    label("共花费:", {20, 80, 110, 30});
    m_countLabel = label("10", {135, 80, 60, 30});
    m_countLabel->setFont(Font::systemFontOfSize(24));
    m_countLabel->setTextAlignment(TextAlignment::Center);
    m_countLabel->setTextColor(hexChangeFloat("ff6600"));
    label("币", {200, 80, 20, 30});

    // The dialog owns its buttons, so their callbacks refer back to it weakly.
    std::weak_ptr<View> weak = weak_from_this();
    auto button = [this, weak](const char* picture, Rect at, int tag) {
        auto b = Button::make(at);
        b->setBackgroundImageForState(Image::imageNamed(picture), ControlStates::Normal);
        b->setTag(tag);
        b->addAction(
            [weak, tag](const std::shared_ptr<Control>&) {
                if (auto self = std::static_pointer_cast<BriskoPropView>(weak.lock())) self->btnAction(tag);
            },
            ControlEvent::TouchUpInside);
        addSubview(b);
        return b;
    };
    m_sure = button("dh_sure", {15, 134, 130, 36}, 1);
    m_cancel = button("dh_cancel", {155, 134, 130, 36}, 2);
}

bool BriskoPropView::textFieldShouldChangeCharactersInRangeReplacementString(TextField& /*field*/, Range range,
                                                                             const std::string& /*text*/) {
    return range.length < 6;
}

// Shows the cost at 10 coins each: 12 gives 120, and a field without a number gives 0. 10000 is
// still accepted and gives 100000. Above that a toast appears and the label keeps its last cost:
// going from 2000 to 20001 leaves 20000 on display. The limit is tested before the multiplication,
// which keeps large entries from overflowing it.
void BriskoPropView::textChanged() {
    const int value = platform::Value(m_textField->text()).intValue();
    if (value > 10000) {
        Toast::showText("您一次性最多只能兑换一万个亲亲");
        return;
    }
    m_countLabel->setText(fmt::format("{}", 10 * value));
}

void BriskoPropView::btnAction(int tag) {
    // Puts the keyboard away for either button, before the handler runs.
    m_textField->resignFirstResponder();
    // Read from the field itself, not worked back from the cost label. Cancel passes the number as
    // well, so the handler has to decide by the tag.
    const int count = platform::Value(m_textField->text()).intValue();
    // The handler may close and release the dialog; this reference holds it until the call has
    // returned.
    auto keep = shared_from_this();
    if (m_handler) m_handler(tag, count);
}
