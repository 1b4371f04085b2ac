/*
 * Lets the user unbind Sina Weibo or Tencent Weibo from a fixed two-row table. A row's button is
 * active while the user defaults mark that service as bound; a tap goes to logoutSina() or
 * logoutTenXun(), which fetch the application delegate's client and pass it to unbind(). That
 * method cancels the authorisation, disables the button and stores the new state. Row numbers 0
 * and 1 link kRows, m_cells and the two logout methods, so their order must stay the same.
 */
#include "account/manage/AuthorViewController.h"

#include "account/manage/AuthorCell.h"
#include "core/session/FileHelperAPI.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/SinaWeibo.h"
#include "platform/services/TencentWeibo.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "shell/AppDelegate.h"
#include "shell/ShellSettingsKeys.h"

using namespace platform::ui;

namespace {

struct Row {
    const char* image;
    const char* name;
    const char* key;
};
// Row 0 is Sina and row 1 Tencent; unbind() and the choice of button action rely on this order.
constexpr Row kRows[2] = {{"sns_icon_1.png", "新浪微博", settings::kCancelSina},
                          {"sns_icon_2.png", "腾讯微博", settings::kCancelTen}};

// The stored flag says whether the binding was cancelled, so "NO" means still bound. "YES" or any
// other value counts as not bound.
bool bound(const char* key) { return platform::UserDefaults::standard().stringForKey(key) == "NO"; }

// The picture and the ability to tap change together: an active button shows "lockBtn.png", an
// inactive one "unlockBtn.png" and takes no taps.
void showButton(Button& button, bool active) {
    button.setUserInteractionEnabled(active);
    button.setEnabled(active);
    button.setImageForState(Image::imageNamed(active ? "lockBtn.png" : "unlockBtn.png"), ControlStates::Normal);
}

}  // namespace

std::shared_ptr<AuthorViewController> AuthorViewController::self() {
    return std::static_pointer_cast<AuthorViewController>(shared_from_this());
}

void AuthorViewController::loadView() { setView(View::make(Screen::mainScreen().bounds())); }

void AuthorViewController::viewDidLoad() {
    // A modal screen covers the whole window; the bar starts below the status bar.
    const Rect frame = Screen::mainScreen().applicationFrame();
    // The title and back button use coordinates inside this bar. With a status bar of 20 the bar
    // covers y 20 to 64 and the table starts at 64.
    m_navView = View::make({0, frame.origin.y, frame.size.width, 44});
    m_navView->setBackgroundColor(Color::colorWithPatternImage(Image::imageNamed("customNavigationBar")));
    view()->addSubview(m_navView);
    // Leaving 60 free on both sides keeps the title centred and clear of the back button, which is
    // 44 wide.
    m_labView = Label::make({60, 0, frame.size.width - 120, 44});
    m_labView->setTextAlignment(TextAlignment::Center);
    m_labView->setFont(Font::boldSystemFontOfSize(20));
    m_labView->setTextColor(Color::whiteColor());
    m_labView->setShadowColor(FileHelperAPI::colorWithHexString1("#316294"));
    m_labView->setShadowOffset({1, 1});
    m_labView->setText("账号解绑");
    m_navView->addSubview(m_labView);
    auto back = Button::make({0, 0, 44, 44});
    back->setImageForState(Image::imageNamed("back.png"), ControlStates::Normal);
    back->setTitleColorForState(Color::whiteColor(), ControlStates::Normal);
    back->setTitleColorForState(Color{1, 1, 1, 0.8}, ControlStates::Highlighted);
    std::weak_ptr<AuthorViewController> weak = self();
    back->addAction(
        [weak](const auto&) {
            if (auto screen = weak.lock()) screen->backAction();
        },
        ControlEvent::TouchUpInside);
    back->beWayBack();
    m_navView->addSubview(back);

    m_authorTableView = TableView::make({0, frame.origin.y + 44, frame.size.width, frame.size.height});
    m_authorTableView->setBackgroundColor(Color::whiteColor());  // a plain table's own white, under the footer too
    m_authorTableView->setScrollEnabled(false);
    m_authorTableView->setAllowsSelection(false);
    m_authorTableView->setSeparatorColor(FileHelperAPI::colorWithHexString1("bfbfbf"));
    m_authorTableView->setTableFooterView(View::make({0, 0, frame.size.width, frame.size.height - 139}));
    m_authorTableView->setDataSource(self());
    m_authorTableView->setDelegate(self());
    view()->addSubview(m_authorTableView);
}

int AuthorViewController::tableViewNumberOfRowsInSection(TableView&, int) { return 2; }

std::shared_ptr<TableViewCell> AuthorViewController::tableViewCellForRowAtIndexPath(TableView& tableView,
                                                                                    const IndexPath& indexPath) {
    // Checked before indexing kRows and m_cells, which have entries for rows 0 and 1.
    if (indexPath.row < 0 || indexPath.row > 1) return nullptr;
    // Two fixed rows: each keeps its own cell, made (with its action) once.
    const Row& row = kRows[indexPath.row];
    auto& cell = m_cells[indexPath.row];
    if (!cell) {
        cell = AuthorCell::initWithStyleReuseIdentifier(TableViewCellStyle::Default, kCellIdentifier);
        std::weak_ptr<AuthorViewController> weak = self();
        // The action is picked once, when the cell is made. Attaching it on each request would
        // make one tap run it several times.
        void (AuthorViewController::*action)() =
            indexPath.row == 0 ? &AuthorViewController::logoutSina : &AuthorViewController::logoutTenXun;
        cell->authorBtn()->addAction(
            [weak, action](const auto&) {
                if (auto screen = weak.lock()) ((*screen).*action)();
            },
            ControlEvent::TouchUpInside);
    }
    (void)tableView;
    cell->platImageView()->setImage(Image::imageNamed(row.image));
    cell->platDesc()->setText(row.name);
    // Set again on each request from the stored flag, not from the client's own validity, so a
    // reload shows what unbind() last wrote.
    showButton(*cell->authorBtn(), bound(row.key));
    return cell;
}

// Also returns null for a valid row whose cell the table has not asked for yet.
std::shared_ptr<AuthorCell> AuthorViewController::cellAt(int row) const {
    return row == 0 || row == 1 ? m_cells[row] : nullptr;
}

// The row must be 0 or 1, as it is not checked here. Either sign of a binding is enough: with an
// invalid client but a stored "NO", cancel still runs and the flag becomes "YES". With neither,
// nothing changes.
void AuthorViewController::unbind(int row, bool clientValid, const std::function<void()>& cancel) {
    const char* key = kRows[row].key;
    if (!clientValid && !bound(key)) return;
    cancel();
    // The cell may not exist yet; when it is made later, its button takes its state from the flag
    // stored below.
    if (auto cell = m_cells[row]) showButton(*cell->authorBtn(), false);
    auto& defaults = platform::UserDefaults::standard();
    // "YES" makes bound() false, so the button stays inactive when the row is shown again.
    defaults.setObjectForKey(platform::Value("YES"), key);
    defaults.synchronize();
}

void AuthorViewController::logoutSina() {
    auto app = AppDelegate::shared();
    auto client = app ? app->sinaweib() : nullptr;
    // Without an application delegate or client the validity is false, but a stored "NO" still
    // lets unbind() go on, so the lambda checks the client again before logging out.
    unbind(0, client && client->isAuthValid(), [client] {
        if (client) client->logOut();
    });
}

// Works like logoutSina(), but for row 1 and with cancelAuth() as the Tencent client's way to drop
// its authorisation.
void AuthorViewController::logoutTenXun() {
    auto app = AppDelegate::shared();
    auto client = app ? app->tenXWb() : nullptr;
    unbind(1, client && client->isAuthValid(), [client] {
        if (client) client->cancelAuth();
    });
}

// The screen is shown modally, so it is dismissed rather than popped from a navigation stack.
void AuthorViewController::backAction() { dismissViewControllerAnimatedCompletion(true); }
