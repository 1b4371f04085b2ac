/*
 * Runs a Sina Weibo login for the account and shows its state in a two-row table. viewDidLoad()
 * creates the client, gives it back any stored authorisation and only then builds the table, whose
 * second row asks the client whether it is valid. A tap on that row starts the login; the outcome
 * arrives in one of the sinaweibo delegate methods, and a success is stored under the same key
 * that viewDidLoad() reads.
 */
#include "account/manage/AccountBindingViewController.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "shell/AppDelegate.h"
#include "shell/ShellSettingsKeys.h"
#include "shell/common/ViewControllerCustom.h"

using namespace platform::ui;
using platform::Value;

// shared_from_this() yields a base class pointer; the cast back lets the screen be handed out as
// the table's data source and delegate and as the login's delegate.
std::shared_ptr<AccountBindingViewController> AccountBindingViewController::self() {
    return std::static_pointer_cast<AccountBindingViewController>(shared_from_this());
}

void AccountBindingViewController::loadView() { setView(View::make(Screen::mainScreen().bounds())); }

void AccountBindingViewController::viewDidLoad() {
    custom::customTitle(*this, "帐号绑定");
    std::weak_ptr<AccountBindingViewController> weak = self();
    navigationItem().setLeftBarButtonItem(
        custom::leftBarItemSyleButtonWithTitleTargetAction(*this, "", nullptr, [weak](const auto&) {
            if (auto screen = weak.lock()) screen->backAction();
        }));
    // The client is made before the table because the Weibo row's text depends on it.
    m_sinaweibo = std::make_shared<platform::services::SinaWeibo>(
        kAppKey, kAppSecret, AppDelegate::redirectAddresses().secondSinaWeibo,
        std::static_pointer_cast<platform::services::SinaWeiboDelegate>(self()));
    const Value saved = platform::UserDefaults::standard().objectForKey(settings::kBindingSinaWeiboAuthData);
    // The three keys are restored together or not at all, so a partly stored dictionary leaves the
    // client as it was created. The stored refresh token is not among the keys required here.
    if (saved.isDictionary() && saved.contains("AccessTokenKey") && saved.contains("ExpirationDateKey") &&
        saved.contains("UserIDKey")) {
        m_sinaweibo->setAccessToken(saved["AccessTokenKey"].stringValue());
        // The date is optional even when its key is present; a value that is not a date leaves the
        // expiry unset.
        if (auto date = saved["ExpirationDateKey"].dateValue()) m_sinaweibo->setExpirationDate(*date);
        m_sinaweibo->setUserID(saved["UserIDKey"].stringValue());
    }
    m_tableView = TableView::make(view()->bounds(), TableViewStyle::Grouped);
    m_tableView->setBackgroundColor(Color::clearColor());
    m_tableView->setBackgroundView(nullptr);
    m_tableView->setSectionHeaderHeight(50);
    m_tableView->setDataSource(self());
    m_tableView->setDelegate(self());
    view()->addSubview(m_tableView);
}

int AccountBindingViewController::tableViewNumberOfRowsInSection(TableView&, int) { return 2; }

std::shared_ptr<TableViewCell> AccountBindingViewController::tableViewCellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    // A recycled cell may come from the other row, so the picture and text are set again on each
    // call.
    auto cell = tableView.dequeueReusableCellWithIdentifier("Cell");
    if (!cell) cell = TableViewCell::make(TableViewCellStyle::Default, "Cell");
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    // The rows' texts set their states apart with blanks: in the cells' usual bold 20 points
    // the state runs past the row's end.
    cell->textLabel()->setFont(Font::boldSystemFontOfSize(16));
    if (indexPath.row == 0) {
        cell->imageView()->setImage(Image::imageNamed("icon_QQ.png"));
        cell->textLabel()->setText("QQ帐号                 未绑定");
    } else {
        cell->imageView()->setImage(Image::imageNamed("icon_SINA.png"));
        // The state is asked from the client at this moment, so the row changes only when the
        // table asks for its cell again, as after reloadData().
        cell->textLabel()->setText(m_sinaweibo && m_sinaweibo->isAuthValid() ? "新浪微博帐号        已绑定"
                                                                             : "新浪微博帐号        未绑定");
    }
    return cell;
}

namespace {

// The alert has no delegate, so its single button just closes it and nothing here waits for the
// answer.
void say(const std::string& message) {
    AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles("提示", message, nullptr, "确定")->show();
}

}  // namespace

void AccountBindingViewController::tableViewDidSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
    // Row 1 is the Weibo row. logIn() reports back through the delegate methods below, so the
    // row's text is not touched here.
    if (indexPath.row == 1) {
        m_sinaweibo->logIn();
        return;
    }
    tableView.deselectRowAtIndexPathAnimated(indexPath, true);
    // The service binds no QQ account: the row says so rather than doing nothing.
    platform::log("AccountBinding: QQ binding is not available");
    say(kNoQQBinding);
}

void AccountBindingViewController::sinaweiboDidLogIn(platform::services::SinaWeibo& weibo) {
    // The tokens are secrets: the log says only that they came.
    platform::logf("sinaweiboDidLogIn userID = {}, token and refresh token received", weibo.userID());
    // Stored first, then the table reloads and the Weibo row picks up the client's new state.
    storeAuthData();
    if (m_tableView) m_tableView->reloadData();
}

// Cancelling is the user's own choice, so it is logged without an alert and the stored
// authorisation stays as it is.
void AccountBindingViewController::sinaweiboLogInDidCancel(platform::services::SinaWeibo&) {
    platform::log("sinaweiboLogInDidCancel");
}

void AccountBindingViewController::sinaweiboLogInDidFailWithError(platform::services::SinaWeibo&,
                                                                  const std::string& error) {
    platform::logf("sinaweiboLogInDidFailWithError = {}", error);
    // A service that is not available gets its own message; any other error is reported as a
    // failed binding, with the detail only in the log.
    say(error == platform::services::SinaWeibo::kNotAvailable ? kNoSinaWeibo : kSinaWeiboFailed);
}

// These key names must match the ones viewDidLoad() checks, or a stored login would not be
// restored. Each call replaces the whole dictionary, so nothing of an earlier login remains in it.
void AccountBindingViewController::storeAuthData() {
    auto& defaults = platform::UserDefaults::standard();
    defaults.setObjectForKey(Value::dictionary({{"AccessTokenKey", Value(m_sinaweibo->accessToken())},
                                                {"ExpirationDateKey", Value(m_sinaweibo->expirationDate())},
                                                {"UserIDKey", Value(m_sinaweibo->userID())},
                                                {"refresh_token", Value(m_sinaweibo->refreshToken())}}),
                             settings::kBindingSinaWeiboAuthData);
    defaults.synchronize();
}

// Clears only the stored copy; m_sinaweibo keeps the token it holds in memory.
void AccountBindingViewController::removeAuthData() {
    platform::UserDefaults::standard().removeObjectForKey(settings::kBindingSinaWeiboAuthData);
}

void AccountBindingViewController::backAction() { custom::backAction(*this); }
