/*
 * Shows the colour bars in pages and turns a tap on one into a kSendColourBar notification. The
 * person button holds the addressee in its title and tag, which a kUpdateSelectPersonColourBar
 * notification changes. A tap copies both and hands them to a detached thread, which checks the
 * sign-in, the waiting time of the user's level and the addressee, then posts either the bar's
 * data or a DESC text saying why it was refused. The time of the last accepted send lies in
 * m_sendState under its mutex, because several such threads may run at once. Views have to be made
 * through initWithFrame, and items appear only once setcoclorItems has found some.
 */
#include "room/bars/ColorBarView.h"

#include "core/config/ColourBar.h"
#include "core/session/FileHelperAPI.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "room/input/InputBarParts.h"
#include "room/road/RoomNotifications.h"
#include "shell/ShellTexts.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <exception>
#include <thread>

namespace ui = platform::ui;

namespace {

// Two pages of eight give room for 16 bars; entries of the list beyond that are not shown.
constexpr int kPages = 2;
constexpr int kPerPage = 8;
constexpr double kPageHeight = 150;

// Seconds a user must wait between two bars, indexed by level: level 3 waits 80 and level 10 waits
// 5. A level outside 0 to 10, negative ones included, gets 3, which also keeps the index inside
// the table.
long intervalForLevel(int level) {
    static constexpr long kSeconds[] = {120, 120, 100, 80, 60, 40, 20, 15, 10, 8, 5};
    return level >= 0 && level <= 10 ? kSeconds[level] : 3;
}

// The data travels as the notification's info and its object stays empty. It runs on the sending
// thread, so it must not touch views.
void postColourBar(platform::Value info) {
    platform::NotificationCenter::defaultCenter().post(notification::kSendColourBar, std::any(), std::move(info));
}

}  // namespace

// Items -----------------------------------------------------------------------------------------

std::shared_ptr<ColorBarItem> ColorBarItem::initWithFrame(const ui::Rect& frame) {
    auto item = std::make_shared<ColorBarItem>(frame);
    // Kept out of the constructor because build() calls shared_from_this(), which works only once
    // a shared_ptr owns the item.
    item->build();
    return item;
}

void ColorBarItem::build() {
    // This picture and the title below are placeholders until fill() sets those of a real bar.
    m_imageView = ui::ImageView::initWithImage(ui::Image::imageNamed("logingirl2.jpg"));
    m_imageView->setFrame(ui::Rect{12, 5, 40, 40});
    addSubview(m_imageView);
    m_nameLable = ui::Label::make(ui::Rect{0, 50, 64, 20});
    m_nameLable->setText("啪啪啪");
    m_nameLable->setTextColor(ui::Color::whiteColor());
    m_nameLable->setBackgroundColor(ui::Color::clearColor());
    m_nameLable->setFont(ui::Font::systemFontOfSize(16));
    m_nameLable->setTextAlignment(ui::TextAlignment::Center);
    addSubview(m_nameLable);
    m_btnSelected = ui::Button::buttonWithType(ui::Button::Type::Custom);
    m_btnSelected->setFrame(ui::Rect{0, 0, 64, 60});
    m_btnSelected->setBackgroundColor(ui::Color::clearColor());
    // The item owns the button and the button owns this action, so a strong capture would be a
    // cycle and the item would never be freed.
    std::weak_ptr<ColorBarItem> weak = std::static_pointer_cast<ColorBarItem>(shared_from_this());
    m_btnSelected->addTarget(
        nullptr,
        [weak](const std::shared_ptr<ui::Control>& sender) {
            auto s = weak.lock();
            if (!s || !sender) return;
            if (auto d = s->delegate()) d->selectedColorBar(sender->tag());
        },
        ui::ControlEvent::TouchUpInside);
    // Added last so that the clear button lies over the picture and takes the taps.
    addSubview(m_btnSelected);
}

// The position is the index in the whole list, not on the page, and travels as the button's tag:
// the second item of the second page carries 9.
void ColorBarItem::fill(const ColourBar& bar, int position) {
    m_nameLable->setText(bar.title);
    m_imageView->setImage(ui::Image::imageNamed(bar.imageName));
    m_btnSelected->setTag(position);
}

// Picker ----------------------------------------------------------------------------------------

std::shared_ptr<ColorBarView> ColorBarView::initWithFrame(const ui::Rect& frame) {
    auto picker = std::make_shared<ColorBarView>(frame);
    picker->build();
    return picker;
}

ColorBarView::ColorBarView(const ui::Rect& frame) : View(frame) {}

// The observer is registered under this address, so it has to go before the address can be used by
// another object.
ColorBarView::~ColorBarView() { platform::NotificationCenter::defaultCenter().removeObserversOf(this); }

// The rows come before the observer, whose handler writes to m_peopleSelectBtn.
void ColorBarView::build() {
    const double width = ui::Screen::mainScreen().bounds().size.width;
    setBackgroundColor(FileHelperAPI::colorWithHexString1("#414141"));
    buildAddresseeRow(width);
    buildPages(width);
    // Held weakly, or the notification centre would keep the picker alive and the destructor that
    // unregisters it would never run.
    std::weak_ptr<ColorBarView> weak = std::static_pointer_cast<ColorBarView>(shared_from_this());
    platform::NotificationCenter::defaultCenter().addObserver(notification::kUpdateSelectPersonColourBar, this,
                                                              [weak](const platform::Notification& n) {
                                                                  if (auto s = weak.lock())
                                                                      s->updatePeopleNameOfColourBar(n);
                                                              });
}

// Whom the colour bar goes to, and the close button.
void ColorBarView::buildAddresseeRow(double width) {
    auto self = std::static_pointer_cast<ColorBarView>(shared_from_this());
    m_clabel = InputBarParts::whiteLabel("您正在对", ui::Rect{5, 10, 70, 20});
    addSubview(m_clabel);
    m_peopleSelectBtn = InputBarParts::imageButton("combox.png", ui::Rect{75, 5, 118, 30});
    m_peopleSelectBtn->setTitleForState("所有人", ui::ControlStates::Normal);
    m_peopleSelectBtn->setTitleColorForState(ui::Color::blackColor(), ui::ControlStates::Normal);
    m_peopleSelectBtn->addTarget(
        nullptr, InputBarParts::delegateAction(self, &ColorBarViewDelegate::creatPeopleViewFromColorView),
        ui::ControlEvent::TouchUpInside);
    addSubview(m_peopleSelectBtn);
    m_closeBtn = InputBarParts::imageButton("close_btn.png", ui::Rect{285, 2, 33, 33});
    m_closeBtn->addTarget(nullptr, InputBarParts::delegateAction(self, &ColorBarViewDelegate::colorDownFromColorView),
                          ui::ControlEvent::TouchUpInside);
    m_closeBtn->beWayBack();  // Escape closes the raised picker
    addSubview(m_closeBtn);
    InputBarParts::addDivider(*this, 37, width);
}

// The paged colour bars and their page dots.
void ColorBarView::buildPages(double width) {
    auto self = std::static_pointer_cast<ColorBarView>(shared_from_this());
    m_colorScroll = ui::ScrollView::make(ui::Rect{0, 39, width, kPageHeight});
    m_colorScroll->setTag(101);
    m_colorScroll->setPagingEnabled(true);
    m_colorScroll->setClipsToBounds(true);
    m_colorScroll->setShowsHorizontalScrollIndicator(false);
    m_colorScroll->setScrollsToTop(false);
    // An aliasing share: it counts as a share of the picker but points at its ScrollViewDelegate
    // base.
    m_colorScroll->setDelegate(
        std::shared_ptr<ui::ScrollViewDelegate>(self, static_cast<ui::ScrollViewDelegate*>(this)));
    addSubview(m_colorScroll);
    // Placed from the bottom edge of the picker's own frame, so the dots follow its height.
    m_pageControl = ui::PageControl::make(ui::Rect{0, frame().size.height - 16, width, 16});
    m_pageControl->setBackgroundColor(ui::Color::clearColor());
    m_pageControl->setNumberOfPages(kPages);
    m_pageControl->setCurrentPage(0);
    addSubview(m_pageControl);
}

long ColorBarView::lastSendColorBarTime() const {
    // The sending threads write this time, so even a plain read takes the lock.
    std::lock_guard lock(m_sendState->mutex);
    return m_sendState->lastSendColorBarTime;
}

void ColorBarView::setcoclorItems() { setColourBarItems(UserStatus::getGlobalUserStatus()->colourBars()); }

void ColorBarView::setColourBarItems(const std::vector<std::shared_ptr<ColourBar>>& bars) {
    // An empty list leaves the items already shown in place instead of clearing the picker.
    if (bars.empty()) {
        platform::log("彩条数据为空...");
        return;
    }
    const double width = ui::Screen::mainScreen().bounds().size.width;
    // Old pages must leave the scroll view first; clearing the vector alone would leave them there
    // under the new ones.
    for (const auto& page : m_pages) page->removeFromSuperview();
    m_pages.clear();
    m_items.clear();
    m_colorScroll->setContentSize(ui::Size{width * kPages, kPageHeight});
    // The picker holds its items, so they get only a weak reference back to it.
    std::weak_ptr<ColorBarItemDelegate> me = std::shared_ptr<ColorBarItemDelegate>(
        std::static_pointer_cast<ColorBarView>(shared_from_this()), static_cast<ColorBarItemDelegate*>(this));
    for (int p = 0; p < kPages; ++p) {
        auto page = ui::View::make(ui::Rect{p * width, 0, width, kPageHeight});
        page->setBackgroundColor(FileHelperAPI::colorWithHexString1("#414141"));
        for (int i = 0; i < kPerPage; ++i) {
            const int position = p * kPerPage + i;
            // The list has ended. The page is still added, so with five bars the second page
            // exists but is empty.
            if (position >= static_cast<int>(bars.size())) break;
            // A null entry leaves a gap in the grid, so the positions of the bars after it still
            // match the list.
            if (!bars[static_cast<size_t>(position)]) continue;
            // Four columns of 80 and two rows of 65: item 6 stands in column 2, row 1, at (160,
            // 65). Both rows take 130 of the page's 150.
            auto item = ColorBarItem::initWithFrame(ui::Rect{(i % 4) * 80.0, (i / 4) * 65.0, 80, 65});
            item->fill(*bars[static_cast<size_t>(position)], position);
            item->setDelegate(me);
            page->addSubview(item);
            m_items.push_back(item);
        }
        m_colorScroll->addSubview(page);
        m_pages.push_back(page);
    }
}

void ColorBarView::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    const double pageWidth = scrollView.frame().size.width;
    // Guards the division below.
    if (pageWidth <= 0) return;
    // Rounds to the nearest page. With a width of 320, offset 0 gives floor(-0.5) + 1 = 0 and
    // offset 320 gives floor(0.5) + 1 = 1.
    m_pageControl->setCurrentPage(
        static_cast<int>(std::floor((scrollView.contentOffset().x - pageWidth / 2) / pageWidth)) + 1);
}

// The notification's object is the user's id as a string, with "-1" for everyone; any other type
// of object is ignored. An exception from the lookup is logged and goes no further.
void ColorBarView::updatePeopleNameOfColourBar(const platform::Notification& notification) {
    try {
        const auto* id = notification.objectAs<std::string>();
        if (id == nullptr) return;
        if (*id == "-1") {
            InputBarParts::showEveryone(*m_peopleSelectBtn);
            return;
        }
        const platform::Value entry =
            UserStatus::getGlobalUserStatus()->roomUser(UserStatus::RoomUserMap::OnlineUsers, *id);
        // An id without a record still changes the button, so that the next bar goes to everyone.
        InputBarParts::showPerson(*m_peopleSelectBtn, entry);
    } catch (const std::exception&) {
        platform::log("update chat person failed...");
    }
}

// The button is read here, before the thread starts, because views belong to the main thread. The
// thread gets copies, so choosing someone else afterwards does not change a bar already tapped.
void ColorBarView::selectedColorBar(int position) {
    const int tag = m_peopleSelectBtn->tag();
    std::string name = m_peopleSelectBtn->titleForState(ui::ControlStates::Normal);
    std::weak_ptr<ColorBarView> weak = std::static_pointer_cast<ColorBarView>(shared_from_this());
    std::thread([weak, position, tag, name = std::move(name)] {
        // Holds the picker for the whole check; if it has already gone, nothing is sent.
        if (auto s = weak.lock()) {
            s->sendNotificationOfSelectedColourBarOnThread(std::to_string(position), tag, name);
            // Moves this share to the main thread, so that if it is the last one the view is
            // destroyed there and not on this worker.
            platform::RunLoop::main().perform([s = std::move(s)] {});
        }
    }).detach();
}

// Each refusal posts its own DESC text and returns, so one call posts exactly one notification.
void ColorBarView::sendNotificationOfSelectedColourBarOnThread(const std::string& position, int targetTag,
                                                               const std::string& targetName) {
    const auto status = UserStatus::getGlobalUserStatus();
    if (!status->isLogin()) return postColourBar(platform::Value::dictionary({{"DESC", texts::kNotSignedIn}}));
    const std::string me = status->userid().value_or("");
    const int level = status->roomUser(UserStatus::RoomUserMap::OnlineUsers, me)["USER_POPEDOM_LEVEL"].intValue();
    const long interval = intervalForLevel(level);
    // The button's tag is the addressee's id; anything below 1 means everyone.
    const std::string toId = targetTag < 1 ? std::string("-1") : std::to_string(targetTag);
    long wait = 0;
    {
        // The comparison and the store are under one lock, so two quick taps cannot both pass.
        // Posting happens after the lock is released, so an observer may call
        // lastSendColorBarTime() without a deadlock.
        std::lock_guard lock(m_sendState->mutex);
        const long now = static_cast<long>(
            std::chrono::duration_cast<std::chrono::seconds>(platform::Clock::current().wall().time_since_epoch())
                .count());
        // At level 4 the interval is 60: if the last bar went at 1000 and it is now 1045, since is
        // 45 and the wait is 15. At 1060 the bar passes. A refusal leaves the stored time alone,
        // so trying again does not lengthen the wait.
        const long since = now - m_sendState->lastSendColorBarTime;
        if (since < interval)
            wait = interval - since;
        else
            m_sendState->lastSendColorBarTime = now;
    }
    // A refusal has at least one second left, so zero can stand for permission.
    if (wait > 0)
        return postColourBar(platform::Value::dictionary({{"DESC", fmt::format("离下次发送彩条还剩{}秒!", wait)}}));
    if (toId == me)
        return postColourBar(platform::Value::dictionary(
            {{"DESC", "<font style=\"color:#7d899f;font-size:12px;\">不能给自己发彩条...</font>"}}));
    postColourBar(platform::Value::dictionary(
        {{"TO_USER_ID", toId}, {"TO_USER_NAME", targetName}, {"COLOUR_BAR_POSITION", position}}));
}
