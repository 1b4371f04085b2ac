/*
 * Runs the gift picker from catalogue to send request. make() lays out the fixed controls and
 * registers two observers; setGiftItem() later adds the tab strip and one page of cells per
 * category, once the session has both lists. A tab tap switches the visible page, while a cell tap
 * reaches selectedGift() with the gift's catalogue position. The chosen person and count live in
 * the tag and titles of their buttons, so these are the state a send is built from. Sending is
 * decided on a background queue, which posts either a request or a notice.
 */
#include "room/gifts/GiftView.h"

#include "core/config/BaseConfig.h"
#include "core/config/Gift.h"
#include "core/config/GiftHead.h"
#include "core/session/FileHelperAPI.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/views/Image.h"
#include "room/input/InputBarParts.h"
#include "room/road/RoomNotifications.h"
#include "shell/AppDelegate.h"
#include "shell/ShellTexts.h"
#include "shell/views/WDActionSheet.h"

#include <fmt/format.h>

#include <cmath>
#include <exception>

namespace ui = platform::ui;

namespace {

constexpr int kColumns = 5;

// The data travels as the notification's info and the object stays empty, unlike the two
// notifications observed here, whose handlers read the object.
void post(const char* name, platform::Value info) {
    platform::NotificationCenter::defaultCenter().post(name, std::any(), std::move(info));
}

// Drops the fraction towards zero instead of rounding, so 12.9 shows as "12".
std::string wholeNumberText(const platform::Value& v) {
    return std::to_string(static_cast<long long>(std::trunc(v.doubleValue())));
}

}  // namespace

// Built in two steps because build() and observe() call shared_from_this(), which works only once
// a shared_ptr owns the view; the constructor alone gives a picker without controls or observers.
std::shared_ptr<GiftView> GiftView::make(const ui::Rect& frame, std::shared_ptr<std::atomic<bool>> shouldSend) {
    auto view = std::make_shared<GiftView>(frame, std::move(shouldSend));
    view->build();
    view->observe();
    return view;
}

// Without a flag from the caller the view makes its own, so selectedGift() can store to it without
// a null check.
GiftView::GiftView(const ui::Rect& frame, std::shared_ptr<std::atomic<bool>> shouldSend)
    : View(frame), m_shouldSend(shouldSend ? std::move(shouldSend) : std::make_shared<std::atomic<bool>>(false)) {}

// The observers were registered under this raw pointer, so they are removed before the address can
// be reused by another object.
GiftView::~GiftView() {
    auto& center = platform::NotificationCenter::defaultCenter();
    center.removeObserversOf(this, notification::kUpdateSelectPersonGift);
    center.removeObserversOf(this, notification::kUpdateUserCash);
}

void GiftView::build() {
    setBackgroundColor(ui::Color::colorWithPatternImage(ui::Image::imageNamed("giftViewBG.png")));
    std::weak_ptr<GiftView> weak = std::static_pointer_cast<GiftView>(shared_from_this());
    const auto label = [&](const ui::Rect& frame) {
        auto l = ui::Label::make(frame);
        l->setBackgroundColor(ui::Color::clearColor());
        l->setTextColor(ui::Color::whiteColor());
        l->setFont(ui::Font::systemFontOfSize(12));
        l->setTextAlignment(ui::TextAlignment::Left);
        l->setText("0");
        addSubview(l);
        return l;
    };
    m_goldLabel = label(ui::Rect{48, 322, 150, 15});
    m_scoreLabel = label(ui::Rect{172, 322, 150, 15});

    // The view owns the button and the button owns its handler, so the handler holds the view
    // weakly and passes it to the action by reference for the length of the call.
    const auto button = [&](const ui::Rect& frame, std::function<void(GiftView&)> action) {
        auto b = ui::Button::buttonWithType(ui::Button::Type::Custom);
        b->setFrame(frame);
        b->setShowsTouchWhenHighlighted(true);
        b->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStates::Normal);
        b->titleLabel()->setFont(ui::Font::systemFontOfSize(12));
        b->addTarget(
            nullptr,
            [weak, action = std::move(action)](const std::shared_ptr<ui::Control>&) {
                if (auto s = weak.lock()) action(*s);
            },
            ui::ControlEvent::TouchUpInside);
        addSubview(b);
        return b;
    };
    m_rechargeBtn = button(ui::Rect{260, 315, 40, 30}, [](GiftView& s) {
        if (auto d = s.m_delegate.lock()) d->pushTorechargeView();
    });
    m_rechargeBtn->setBackgroundColor(ui::Color::clearColor());
    m_peopleSelectBtn = button(ui::Rect{50, 360, 100, 30}, [](GiftView& s) {
        if (auto d = s.m_delegate.lock()) d->creatPeopleViewFromGiftView();
    });
    // Tag 0 means nobody in particular is chosen. selectedGift() requires a tag above 0 for
    // ordinary gifts, so a tap before a person is picked is normally answered with a notice.
    m_peopleSelectBtn->setTag(0);
    m_peopleSelectBtn->setTitleForState("所有人", ui::ControlStates::Normal);
    m_numBtn = button(ui::Rect{200, 360, 100, 30}, [](GiftView& s) { s.selectGiftCount(); });
    m_numBtn->setTitleForState("1", ui::ControlStates::Normal);
    m_closeBtn = button(ui::Rect{290, 0, 33, 33}, [](GiftView& s) {
        if (auto d = s.m_delegate.lock()) d->giftDownFromGiftView();
    });
    m_closeBtn->setShowsTouchWhenHighlighted(false);
    m_closeBtn->beWayBack();  // Escape closes the raised picker
    m_closeBtn->setBackgroundImageForState(ui::Image::imageNamed("voteclose.png"), ui::ControlStates::Normal);
}

void GiftView::observe() {
    auto& center = platform::NotificationCenter::defaultCenter();
    std::weak_ptr<GiftView> weak = std::static_pointer_cast<GiftView>(shared_from_this());
    // The view is touched on the main thread only, whichever thread posts.
    const auto onMain = [](std::weak_ptr<GiftView> w, platform::Notification n,
                           void (GiftView::*handler)(const platform::Notification&)) {
        if (platform::RunLoop::isMainThread()) {
            if (auto s = w.lock()) ((*s).*handler)(n);
            return;
        }
        platform::RunLoop::main().perform([w = std::move(w), n = std::move(n), handler] {
            if (auto s = w.lock()) ((*s).*handler)(n);
        });
    };
    center.addObserver(notification::kUpdateSelectPersonGift, this, [weak, onMain](const platform::Notification& n) {
        onMain(weak, n, &GiftView::updatePeopleNameOfGift);
    });
    center.addObserver(notification::kUpdateUserCash, this,
                       [weak, onMain](const platform::Notification& n) { onMain(weak, n, &GiftView::updateUserCash); });
}

// Needs both the categories and the gifts. The early returns leave m_built false, so a call made
// before the catalogue has arrived does no harm and a later one can still build; after a
// successful build further calls change nothing, even if the catalogue does.
void GiftView::setGiftItem() {
    if (m_built) return;
    const auto status = UserStatus::getGlobalUserStatus();
    const auto gifts = status->gifts();
    const auto& heads = status->giftHeads();
    const auto config = status->baseConfig();
    const std::string root = config ? config->itemPicRootUrl.value_or("") : std::string();
    if (heads.empty()) {
        platform::log("礼物头数据为空...");
        return;
    }
    if (gifts.empty()) {
        platform::log("礼物数据为空...");
        return;
    }
    m_built = true;
    m_headView = GiftHeadView::initWithFrameGiftHeads(ui::Rect{5, 10, 300, 30}, heads);
    m_headView->setDelegate(std::static_pointer_cast<GiftView>(shared_from_this()));
    addSubview(m_headView);
    // Cells and tab strip get the view as a weak delegate, because the view owns them through its
    // subviews.
    const std::weak_ptr<GiftItemDelegate> me = std::static_pointer_cast<GiftView>(shared_from_this());
    for (size_t i = 0; i < heads.size(); ++i) {
        auto page = ui::ScrollView::make(ui::Rect{0, 50, 320, kPageHeight});
        page->setTag(static_cast<int>(i));
        page->setBackgroundColor(ui::Color::clearColor());
        page->setShowsHorizontalScrollIndicator(true);
        page->setShowsVerticalScrollIndicator(false);
        // A missing type reads as empty here and in the gift test below, so gifts without a type
        // land on the page of a category without one.
        const std::string type = heads[i] ? heads[i]->giftType.value_or("") : std::string();
        // Counts the cells placed on this page, apart from `position`, which counts through the
        // whole catalogue. The grid needs the first and the send needs the second, so the two must
        // not be swapped.
        int c = 0;
        for (size_t position = 0; position < gifts.size(); ++position) {
            const auto& gift = gifts[position];
            if (!gift || gift->type.value_or("") != type) continue;
            // Five 64-point columns fill the 320-point page. The eighth cell has c = 7, so it
            // stands in column 2 of row 1, at x = 128 and y = 85.
            auto item = GiftItem::make(ui::Rect{(c % kColumns) * GiftItem::kWidth, (c / kColumns) * GiftItem::kHeight,
                                                GiftItem::kWidth, GiftItem::kHeight},
                                       static_cast<int>(position), root + gift->picname.value_or(""),
                                       gift->itemname.value_or(""), gift->itemvalue.value_or(""));
            item->setDelegate(me);
            page->addSubview(item);
            ++c;
        }
        // Rounds up so that a part-filled row counts: 7 cells give (7 + 4) / 5 = 2 rows and 170
        // points, none give 0. Three rows make 255, exactly kPageHeight, so scrolling begins with
        // the sixteenth cell.
        const int rows = (c + kColumns - 1) / kColumns;
        page->setContentSize(ui::Size{320, rows * GiftItem::kHeight});
        // Matches the tab strip, which starts with its first tab selected and sends no switch for
        // it.
        page->setHidden(i != 0);
        addSubview(page);
    }
}

// Pages are found among the subviews instead of being kept in a list. The strip's inner scroll
// view is not a direct subview, so it is left out; a plain ScrollView added straight to the picker
// would be taken for a page and hidden or shown by its tag.
std::vector<std::shared_ptr<ui::ScrollView>> GiftView::pages() const {
    std::vector<std::shared_ptr<ui::ScrollView>> out;
    for (const auto& sub : subviews())
        if (sub->className() == "ScrollView")
            if (auto page = std::dynamic_pointer_cast<ui::ScrollView>(sub)) out.push_back(page);
    return out;
}

void GiftView::switchButtonClick(int position) {
    // Only direct subviews of exactly the scroll-view class are pages.
    for (const auto& page : pages()) page->setHidden(page->tag() != position);
}

// The sheet reports a row of m_numArray, and row 2 puts "38" on the count button. A row outside
// the list leaves the count as it was.
void GiftView::selectGiftCount() {
    std::weak_ptr<GiftView> weak = std::static_pointer_cast<GiftView>(shared_from_this());
    auto sheet = WDActionSheet::initWithArrayWithHandle(m_numArray, [weak](int row) {
        auto s = weak.lock();
        if (!s || row < 0 || row >= static_cast<int>(s->m_numArray.size())) return;
        s->m_numBtn->setTitleForState(s->m_numArray[static_cast<size_t>(row)], ui::ControlStates::Normal);
    });
    auto app = AppDelegate::shared();
    // Prefers the app's own window and falls back to the key window; with neither, the sheet is
    // not shown.
    std::shared_ptr<ui::View> window =
        app && app->window() ? app->window() : ui::Application::sharedApplication().keyWindow();
    if (window) sheet->showInView(window);
}

// A notification without a string object, or a user whose entry is absent or lacks an id or name,
// leaves the earlier choice in place and the handler uncalled. Exceptions end here with a log
// line, so they don't travel into the posting code or the run loop.
void GiftView::updatePeopleNameOfGift(const platform::Notification& notification) {
    try {
        const auto* id = notification.objectAs<std::string>();
        if (id == nullptr) return;
        if (*id == "-1") {
            InputBarParts::showEveryone(*m_peopleSelectBtn);
        } else {
            const platform::Value entry =
                UserStatus::getGlobalUserStatus()->roomUser(UserStatus::RoomUserMap::OnlineUsers, *id);
            if (!entry.isDictionary() || !entry.contains("USER_ID") || !entry.contains("USER_NAME")) return;
            InputBarParts::showPerson(*m_peopleSelectBtn, entry);
        }
        // Comes after the button has been updated, since the tag it passes on is read back from
        // the button.
        if (m_peopleSelectHandler) m_peopleSelectHandler(m_peopleSelectBtn->tag());
    } catch (const std::exception&) {
        platform::log("update chat person failed...");
    }
}

void GiftView::updateUserCash(const platform::Notification& notification) {
    const auto* values = notification.objectAs<platform::Value>();
    // Anything but an array of at least two entries is ignored, so both labels keep their last
    // values; entries past the second are not read.
    if (values == nullptr || !values->isArray() || values->arrayValue().size() < 2) return;
    m_goldLabel->setText(wholeNumberText(values->arrayValue()[0]));
    m_scoreLabel->setText(wholeNumberText(values->arrayValue()[1]));
}

void GiftView::selectedGift(int position) {
    // The controls are read here, on the main thread; the worker gets their values.
    const int targetId = m_peopleSelectBtn->tag();
    const std::string targetName = m_peopleSelectBtn->currentTitle();
    const std::string count = m_numBtn->currentTitle();
    // The flag is shared with the worker by its own pointer and the view is not captured, so the
    // picker may be destroyed while a send is still being decided.
    auto shouldSend = m_shouldSend;
    platform::dispatch::async(platform::dispatch::globalQueue(), [shouldSend, position, targetId, targetName, count] {
        const auto status = UserStatus::getGlobalUserStatus();
        const std::string positionText = std::to_string(position);
        // Checked first, so a signed-out user gets this notice whatever was tapped. It goes out on
        // kSendGift with a DESC entry in place of the request fields, whereas the target refusals
        // below use the chat notification.
        if (!status->isLogin()) {
            shouldSend->store(true);
            post(notification::kSendGift, platform::Value::dictionary({{"DESC", texts::kNotSignedIn}}));
            return;
        }
        const std::string target = std::to_string(targetId);
        const auto gifts = status->gifts();
        // The catalogue is read afresh here and may be shorter than when the cells were built; a
        // position it no longer has ends the tap with no post and the flag untouched.
        if (position < 0 || static_cast<size_t>(position) >= gifts.size()) return;
        const auto& gift = gifts[static_cast<size_t>(position)];
        // All four values are text, the count being the button's title as shown, such as "18".
        const platform::Value request = platform::Value::dictionary({{"TO_USER_ID", target},
                                                                     {"TO_USER_NAME", targetName},
                                                                     {"GIFT_POSITION", positionText},
                                                                     {"GIFT_NUM", count}});
        // A gift with this index skips the target check, so it can be sent with nobody chosen or
        // to the user himself.
        if (gift && gift->index.value_or("") == "2000") {
            shouldSend->store(true);
            post(notification::kSendGift, request);
            return;
        }
        const std::string me = status->userid().value_or("");
        // Ids are compared as text. For user "105", tag 105 is refused as a gift to oneself, tag 0
        // as having no target, and tag 230 is sent.
        if (targetId > 0 && target != me) {
            shouldSend->store(true);
            post(notification::kSendGift, request);
            return;
        }
        const char* text = targetId > 0 ? "不能给自己送礼物..." : "请选择送礼物的对象...";
        // The flag is raised for refusals too, and before the post in each branch, so whoever
        // handles the notification already finds it set.
        shouldSend->store(true);
        post(notification::kSendPublicChatMessage,
             platform::Value::dictionary(
                 {{"DESC", fmt::format("<font style=\"color:#7d899f;font-size:12px;\">{}</font>", text)}}));
    });
}
