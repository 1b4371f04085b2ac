/*
 * Shows two search pages side by side in a paging scroll view, switched by two buttons or by a
 * swipe. loadView() makes the views; viewDidLoad() wires them, sizes the scroll view and then adds
 * the child screens. Button taps and finished swipes both end in showPage(), which brings the
 * buttons, mark, dots and offset into line with m_currentPage. The handlers hold the screen weakly
 * and act only while it is alive.
 */
#include "debate/search/FNMyCollectionViewController.h"

#include "core/session/FileHelperAPI.h"
#include "core/session/UserStatus.h"
#include "debate/search/SearchTitleViewController.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/views/Screen.h"
#include "platform/ui/views/View.h"
#include "shell/IRecentVisitView.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellTexts.h"
#include "shell/common/NavigationItemMargin.h"
#include "shell/common/ViewControllerCustom.h"

#include <algorithm>
#include <cmath>

using namespace platform::ui;

namespace {

// Each button takes 160 points, so the pair spans 320.
constexpr double kHalf = 160;
// Where the paging view starts on a 640 × 1136 screen (from system 7.0; 20 points higher before).
constexpr double kPagingY = 11;
constexpr double kPagingYBefore7 = -9;
constexpr double kDotsHeight = 20;
constexpr const char* kDotColor = "#c9cbcf";

Color hex(const char* text) { return FileHelperAPI::colorWithHexString1(text); }

}  // namespace

std::shared_ptr<FNMyCollectionViewController> FNMyCollectionViewController::make() {
    return std::make_shared<FNMyCollectionViewController>();
}

FNMyCollectionViewController::FNMyCollectionViewController() = default;

FNMyCollectionViewController::~FNMyCollectionViewController() = default;

void FNMyCollectionViewController::loadView() {
    ViewController::loadView();
    // The parts the layout provides: the two page buttons with the mark below them, the
    // paging view under them and the dots at the bottom. The view is made as large as the
    // screen and then placed below the bar: the pages follow it, so that they end, with the
    // dots below them, where the screen ends.
    auto root = view();
    m_couponButton = Button::make({0, 0, kHalf, kButtonHeight});
    m_couponButton->setTitleForState(kRoomPageTitle, ControlStates::Normal);
    m_groupbuyButton = Button::make({kHalf, 0, kHalf, kButtonHeight});
    m_groupbuyButton->setTitleForState(kTopicPageTitle, ControlStates::Normal);
    m_slidLabel = View::make({0, kButtonHeight, kHalf, 1});
    // The extra point leaves room for the mark, which is one point high and sits right under the
    // buttons.
    auto pages =
        View::make({0, kButtonHeight + 1, root->bounds().size.width, root->bounds().size.height - kButtonHeight - 1});
    pages->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    m_nibScrollView = ScrollView::make(pages->bounds());
    m_nibScrollView->setAutoresizingMask(View::FlexibleHeight);
    pages->addSubview(m_nibScrollView);
    m_pageControl =
        PageControl::make({0, pages->bounds().size.height - kDotsHeight, pages->bounds().size.width, kDotsHeight});
    // The flexible top margin keeps the dots at the bottom edge when the container's height
    // changes.
    m_pageControl->setAutoresizingMask(View::FlexibleWidth | View::FlexibleTopMargin);
    pages->addSubview(m_pageControl);
    // The container goes in first, so the buttons and the mark lie above it. That matters because
    // the scroll view does not clip its pages and may start above the container's top.
    root->addSubview(pages);
    root->addSubview(m_couponButton);
    root->addSubview(m_groupbuyButton);
    root->addSubview(m_slidLabel);
}

void FNMyCollectionViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // The page buttons are laid out from the top of the view: it goes below the bar, as under
    // the debate hall's opaque bar that pushes it.
    custom::SetSubViewExternNone(*this);
    view()->setBackgroundColor(custom::setViewControlBackGroundColor(*this));
    std::weak_ptr<ViewController> weak = weak_from_this();
    // weak_from_this() is typed as the base class, so the handlers share this cast. Once the
    // screen is gone it gives null, and they do nothing.
    auto me = [weak] { return std::static_pointer_cast<FNMyCollectionViewController>(weak.lock()); };
    navigationItem().setLeftBarButtonItem(
        custom::leftBarItemSyleButtonWithTitleTargetAction(*this, "", nullptr, [me](const std::shared_ptr<Control>&) {
            if (auto self = me()) self->backAction();
        }));
    auto recent = custom::leftLoginSyleButtonWithTitleTargetAction(*this, texts::kRecentVisits, nullptr,
                                                                   [me](const std::shared_ptr<Control>&) {
                                                                       if (auto self = me()) self->rightBtnAction();
                                                                   });
    margin::setRightBarButtonItem(navigationItem(), recent);
    custom::customTitle(*this, kTitle);

    m_couponButton->addAction(
        [me](const std::shared_ptr<Control>&) {
            if (auto self = me()) self->couponButtonAction();
        },
        ControlEvent::TouchUpInside);
    m_groupbuyButton->addAction(
        [me](const std::shared_ptr<Control>&) {
            if (auto self = me()) self->groupbuyButtonAction();
        },
        ControlEvent::TouchUpInside);
    addBasicView();
    initScrollView();
    createAllEmptyPagesForScrollView();

    // A tap on the pages puts away any keyboard left open by a search field.
    auto tap = TapGestureRecognizer::make([me](const std::shared_ptr<GestureRecognizer>&) {
        if (auto self = me()) self->SingleTap();
    });
    // The pages' own taps (tiles, history rows) still arrive.
    tap->setCancelsTouchesInView(false);
    m_nibScrollView->addGestureRecognizer(tap);
}

// One flag sets both the title and the background colour, so callers pass opposite flags to the
// two buttons to light just one.
void FNMyCollectionViewController::paint(Button& button, bool selected) {
    button.setTitleColorForState(hex(selected ? kSelectedTitle : kTitleColor), ControlStates::Normal);
    button.setBackgroundColor(hex(selected ? kSelectedBackground : kBackground));
}

void FNMyCollectionViewController::addBasicView() {
    m_slidLabel->setBackgroundColor(hex(kMarkColor));
    paint(*m_couponButton, true);
    paint(*m_groupbuyButton, false);
    m_couponButton->setShowsTouchWhenHighlighted(true);
    m_groupbuyButton->setShowsTouchWhenHighlighted(true);
}

void FNMyCollectionViewController::initScrollView() {
    // Compares the screen mode's size, so only a 640 × 1136 mode gets the special frame; others
    // keep the one from loadView().
    if (Screen::mainScreen().currentModeSize() == Size{640, 1136}) {
        // Down to the dots, whatever the view's height is now: the pages follow it.
        const double y = Device::currentDevice().systemVersionNumber() >= 7.0 ? kPagingY : kPagingYBefore7;
        // The scroll view and the dots share a container, so their y values can be subtracted.
        // With the dots at 480, a start at 11 gives a height of 469, and a start at -9 gives 489.
        const double height = m_pageControl->frame().origin.y - y;
        m_nibScrollView->setFrame({0, y, kPageWidth, height});
    }
    m_nibScrollView->setPagingEnabled(true);
    m_nibScrollView->setClipsToBounds(false);
    m_nibScrollView->setShowsHorizontalScrollIndicator(false);
    m_nibScrollView->setShowsVerticalScrollIndicator(false);
    m_nibScrollView->setScrollsToTop(false);
    // The delegate call is how a finished swipe reaches scrollViewDidEndDecelerating().
    // shared_from_this() needs the shared ownership that make() gives.
    m_nibScrollView->setDelegate(std::static_pointer_cast<FNMyCollectionViewController>(shared_from_this()));
    // As wide as two pages and no higher than the paging view (it moves sideways only).
    const double width = m_nibScrollView->frame().size.width;
    m_nibScrollView->setContentSize({width * 2, 0});
    m_nibScrollView->setContentOffset({0, 0});
    m_currentPage = 0;
    // Dots that show on their white: the shown page's in the mark's colour.
    m_pageControl->setNumberOfPages(2);
    m_pageControl->setCurrentPage(0);
    m_pageControl->setBackgroundColor(Color::whiteColor());
    m_pageControl->setPageIndicatorTintColor(hex(kDotColor));
    m_pageControl->setCurrentPageIndicatorTintColor(hex(kMarkColor));
}

void FNMyCollectionViewController::createAllEmptyPagesForScrollView() {
    // Read only after initScrollView() has settled the frame; from then on the autoresizing masks
    // keep the pages at the scroll view's height.
    const double height = m_nibScrollView->frame().size.height;
    m_searchRoomVC = ScreenRegistry::makeViewController("SearchRoom");
    // The registry may have no such screen. The first page is then blank, and the second keeps its
    // place to the right.
    if (m_searchRoomVC) {
        addChildViewController(m_searchRoomVC);
        m_searchRoomVC->view()->setFrame({0, 0, kPageWidth, height});
        m_searchRoomVC->view()->setAutoresizingMask(View::FlexibleHeight);
        m_nibScrollView->addSubview(m_searchRoomVC->view());
    }
    m_searchTitleVC = SearchTitleViewController::make();
    addChildViewController(m_searchTitleVC);
    m_searchTitleVC->view()->setFrame({kPageWidth, 0, kPageWidth, height});
    m_searchTitleVC->view()->setAutoresizingMask(View::FlexibleHeight);
    m_nibScrollView->addSubview(m_searchTitleVC->view());
}

void FNMyCollectionViewController::takeKeyboards() {
    // The first page may be missing, and a page whose view is not loaded has no keyboard to put
    // away.
    if (m_searchRoomVC && m_searchRoomVC->isViewLoaded()) m_searchRoomVC->view()->endEditing(true);
    if (m_searchTitleVC && m_searchTitleVC->isViewLoaded()) m_searchTitleVC->view()->endEditing(true);
}

// `page` is 0 or 1. The state, dots and button colours change at once, while the mark and the
// pages slide.
void FNMyCollectionViewController::showPage(int page) {
    takeKeyboards();
    // The dots follow a page button's page as they follow a swipe's.
    m_currentPage = page;
    m_pageControl->setCurrentPage(page);
    paint(*m_couponButton, page == 0);
    paint(*m_groupbuyButton, page != 0);
    // With halves of 160 the first mark covers 0 to 160. The second starts at 159 and is 161 wide,
    // so it overlaps the middle by a point and still ends at 320.
    const Rect mark = page == 0 ? Rect{0, kButtonHeight, kHalf, 1} : Rect{kHalf - 1, kButtonHeight, kHalf + 1, 1};
    const double width = m_nibScrollView->frame().size.width;
    // The animation block captures the two views themselves, so it does not depend on the screen
    // staying alive.
    auto slid = m_slidLabel;
    auto scroll = m_nibScrollView;
    View::animateWithDurationAnimations(kSwitchSeconds, [slid, scroll, mark, page, width] {
        slid->setFrame(mark);
        scroll->setContentOffset({page == 0 ? 0 : width, 0});
    });
}

void FNMyCollectionViewController::couponButtonAction() { showPage(0); }

void FNMyCollectionViewController::groupbuyButtonAction() { showPage(1); }

// Runs the button action of the page in m_currentPage, so a swipe gets the same treatment as a
// tap.
void FNMyCollectionViewController::btnActionShow() {
    if (m_currentPage == 0)
        couponButtonAction();
    else
        groupbuyButtonAction();
}

void FNMyCollectionViewController::scrollViewDidEndDecelerating(ScrollView& scrollView) {
    const double width = scrollView.frame().size.width;
    // A view without width would make the division below meaningless.
    if (width <= 0) return;
    // Rounds to the nearest page. At width 320, offset 100 gives floor(-0.19) + 1 = 0, and offset
    // 200 gives floor(0.13) + 1 = 1. The clamp covers offsets beyond the ends: -200 would give -1
    // and becomes 0.
    const int page =
        std::clamp(static_cast<int>(std::floor((scrollView.contentOffset().x - width / 2) / width)) + 1, 0, 1);
    m_pageControl->setCurrentPage(page);
    // Must be set before btnActionShow(), which picks the page from it.
    m_currentPage = page;
    m_pageControlUsed = false;
    btnActionShow();
}

void FNMyCollectionViewController::SingleTap() { takeKeyboards(); }

void FNMyCollectionViewController::rightBtnAction() {
    auto status = UserStatus::getGlobalUserStatus();
    // Recent visits need a signed-in user; anyone else gets a toast and stays here.
    if (!status->isLogin()) {
        Toast::showText(texts::kNotSignedIn);
        return;
    }
    status->setIsGotoLastVistView(true);
    auto screen = ScreenRegistry::makeViewController("RecentVisitView");
    auto recent = screenInterface<IRecentVisitView>(screen, "IRecentVisitView");
    // Nothing is pushed unless the screen offers this interface, and the lines below rely on that.
    if (!recent) return;
    // The handler ends up in the screen's own navigation item, so a strong pointer would make the
    // screen keep itself alive.
    std::weak_ptr<ViewController> weak = screen;
    screen->navigationItem().setLeftBarButtonItem(custom::leftBarItemSyleButtonWithTitleTargetAction(
        *screen, "", nullptr, [weak](const std::shared_ptr<Control>&) {
            if (auto s = weak.lock()) custom::backAction(*s);
        }));
    recent->updateView();
    if (auto navigation = navigationController()) navigation->pushViewControllerAnimated(screen, true);
}

void FNMyCollectionViewController::backAction() {
    // Set outside an animation block, so the first page is back in place before the screen is
    // left.
    m_nibScrollView->setContentOffset({0, 0});
    custom::backAction(*this);
}
