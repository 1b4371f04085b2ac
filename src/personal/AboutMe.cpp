/*
 * Builds the about page, with logo, name, version and three buttons, and runs its version check. A
 * check goes from the button to a web request, whose reply is reduced to a version text or a
 * failure text and ends in an alert. The installed version is read when the view loads and every
 * comparison uses it; a reply that is not newer is remembered, so later taps are answered without
 * the network. The progress view put up with the request is taken down on both the success and the
 * failure path.
 */
#include "personal/AboutMe.h"

#include "core/CoreTexts.h"
#include "core/session/ServiceRoots.h"
#include "core/util/Additions.h"
#include "core/util/OutsideAddress.h"
#include "core/web/CheckVersion.h"
#include "core/web/InterWebView.h"
#include "core/web/PRequest.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Value.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "shell/ShellTexts.h"
#include "shell/common/ViewControllerCustom.h"

#include <fmt/format.h>

using namespace platform::ui;

namespace {
// A missing key gives an empty text, so the labels then show only their fixed part, such as "V".
std::string bundleText(const char* key) { return Additions::localizedString(key).value_or(std::string()); }
}  // namespace

std::shared_ptr<AboutMe> AboutMe::make() { return std::make_shared<AboutMe>(); }

std::shared_ptr<AboutMe> AboutMe::self() { return std::static_pointer_cast<AboutMe>(shared_from_this()); }

// Creates and places the views only; viewDidLoad fills in texts and actions and relies on all six
// existing.
void AboutMe::loadView() {
    auto root = View::make(Screen::mainScreen().bounds());
    m_logoImage = ImageView::make({110, 30, 100, 100});
    m_appNameText = Label::make({20, 140, 280, 24});
    m_versionText = Label::make({20, 168, 280, 24});
    m_callservie = Button::make({20, 210, 280, 40});
    m_homeWeb = Button::make({20, 260, 280, 40});
    m_checkButton = Button::make({20, 310, 280, 40});
    // The list's element type is spelled out because the views have different classes and cannot
    // be deduced to one.
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{m_logoImage, m_appNameText, m_versionText,
                                                                      m_callservie, m_homeWeb, m_checkButton})
        root->addSubview(v);
    // The buttons' titles would be white (the buttons' default) on the white page: dark titles
    // in white, outlined boxes on a light grey page.
    root->setBackgroundColor(Color(0.953, 0.953, 0.965, 1));
    for (const auto& b : {m_callservie, m_homeWeb, m_checkButton}) {
        b->setBackgroundColor(Color::whiteColor());
        b->setTitleColorForState(Color(0.2, 0.2, 0.2, 1), ControlStates::Normal);
        b->setCornerRadius(6);
        b->setBorderWidth(1);
        b->setBorderColor(Color(0.867, 0.867, 0.882, 1));
    }
    setView(root);
}

void AboutMe::viewDidLoad() {
    custom::SetSubViewExternNone(*this);
    custom::customTitle(*this, texts::kAboutUs);
    // Pushed by the more tab, which hides both bars: the way back. From the side menu the page is
    // the root of its own stack and has the menu button instead.
    custom::backBarItemWhenPushed(*this);
    m_logoImage->setImage(Image::imageNamed("about_corvina_logo.png"));
    m_appNameText->setText(bundleText("CFBundleDisplayName") + " iphone版");
    // Kept without the "V", the same form in which parserUpdateJsonData hands over the server's
    // version, so the two can be compared.
    m_curVer = bundleText("CFBundleShortVersionString");
    m_versionText->setText("V" + m_curVer);
    m_callservie->setTitleForState(kServicePhone, ControlStates::Normal);
    m_homeWeb->setTitleForState(kHomePage, ControlStates::Normal);
    m_checkButton->setTitleForState("检查更新", ControlStates::Normal);
    std::weak_ptr<AboutMe> weak = self();
    // Turns a member function into a button action. The screen is held weakly: it owns the
    // buttons, and a strong reference in their actions would keep it alive in a cycle.
    auto on = [weak](void (AboutMe::*action)()) {
        return [weak, action](const auto&) {
            if (auto screen = weak.lock()) ((*screen).*action)();
        };
    };
    m_callservie->addAction(on(&AboutMe::callService), ControlEvent::TouchUpInside);
    m_homeWeb->addAction(on(&AboutMe::visitHomeWeb), ControlEvent::TouchUpInside);
    m_checkButton->addAction(on(&AboutMe::checkNewVersion), ControlEvent::TouchUpInside);
}

void AboutMe::callService() {
    // The system asks before it dials; where there is no dialler, the person is told so.
    OutsideAddress::open(std::string("tel://") + kServicePhone);
}

void AboutMe::visitHomeWeb() {
    auto web = InterWebView::initWithNibNameBundle();
    web->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController()) navigation->pushViewControllerAnimated(web, true);
    // Title and address are set 300 ms after the push. Only a weak reference waits, so if the page
    // is gone by then, or was never pushed because there is no navigation controller, nothing is
    // loaded.
    std::weak_ptr<InterWebView> weak = web;
    platform::dispatch::after(std::chrono::milliseconds(300), platform::dispatch::mainQueue(), [weak] {
        if (auto page = weak.lock()) {
            page->setCustomTitle("官方网站");
            page->loadInterWeb(kHomePage);
        }
    });
}

void AboutMe::checkNewVersion() {
    // m_lastVer is set only to a version that was not newer than the installed one. A repeated tap
    // therefore shows the up-to-date alert again through isNewVersion and stops here; after a
    // newer version was found, each tap asks the server afresh.
    if (m_lastVer && !isNewVersion(m_lastVer)) return;
    // An earlier check is disconnected before its request is replaced.
    if (m_prRequest) m_prRequest->disconnect();
    m_prRequest = PRequest::requestWithURLHttpMethodParamsPostDataTypeHttpHeaderFieldsDelegate(
        ServiceRoots::webRoot() + kVersionPath, "POST", platform::Value::dictionary({}), PRequest::kPostDataForm, {},
        self());
    m_prRequest->connect();
    custom::addProgressingViewToNavigationViewWithMessage(*this, "检查中，请稍后...");
}

// More than a comparison: it also shows the matching alert, so call it only where the person
// should see the result. Without a version it returns true and shows nothing, which callers read
// as "not known to be current".
bool AboutMe::isNewVersion(const std::optional<std::string>& latest) {
    if (!latest) return true;
    // Equal versions count as current: installed 2.0 against 2.0 compares as 0 and gives false.
    if (CheckVersion::compareNumerically(m_curVer, *latest) >= 0) {
        AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(texts::kUpdateTitle,
                                                                                  "已经是最新版本了", nullptr, "确定")
            ->show();
        return false;
    }
    // This alert has the screen as delegate because its answer matters; the plain notices pass
    // null.
    auto alert = AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
        texts::kUpdateTitle, fmt::format(texts::kNewVersionPattern, *latest), self(), texts::kUpdateLater,
        {texts::kUpdateNow});
    alert->setTag(kUpdateAlertTag);
    alert->show();
    return true;
}

void AboutMe::alertViewClickedButtonAtIndex(AlertView& alert, int index) {
    // Tags from 200 up belong to the shared controller helpers. The test comes first, so the
    // update alert's tag must stay below 200 to reach its own branch.
    if (alert.tag() >= 200) {
        custom::alertViewClickedButtonAtIndex(*this, alert, index);
        return;
    }
    // Index 1 is the update button, the one after the cancel button; choosing later just closes
    // the alert.
    if (alert.tag() == kUpdateAlertTag && index == 1) OutsideAddress::open(CheckVersion::downloadUrl());
}

void AboutMe::requestDidFailWithError(PRequest&, const std::string& error) { getAppNewVersionFailWithError(error); }

void AboutMe::requestDidFinishLoadingWithResult(PRequest& request, const std::string& data) {
    parserUpdateJsonData(request.takeReply(data));
}

// Accepts only a successful reply whose data is a text starting with "V" or "v": "V2.1" is passed
// on as "2.1". A reply that is no object counts as a failed request, while any other object is
// passed on as the failure text.
void AboutMe::parserUpdateJsonData(const ReplyEnvelope& reply) {
    if (!reply.isObject()) {
        getAppNewVersionFailWithError("parse error");
        return;
    }
    const auto& data = reply.root()["data"];
    if (reply.isSuccess() && data.isString()) {
        const std::string text = data.string();
        if (!text.empty() && (text[0] == 'V' || text[0] == 'v')) {
            getAppNewVersionFinishWithResult(text.substr(1));
            return;
        }
    }
    getAppNewVersionFinishWithResult(kFailureText);
}

void AboutMe::getAppNewVersionFailWithError(const std::string& error) {
    platform::logf("version check failed: {}", error);
    // The progress view goes before the alert appears, here and in the success path.
    custom::removeProgressingView1(*this);
    AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
        "检查更新", "获取版本信息失败，请稍后再试！", nullptr, "确定")
        ->show();
}

void AboutMe::getAppNewVersionFinishWithResult(const std::string& result) {
    custom::removeProgressingView1(*this);
    // The failure text travels in place of a version, so it has to be sorted out before the
    // comparison.
    if (result == kFailureText) {
        AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
            "检查更新", "获取版本信息失败，请稍后再试！", nullptr, "确定")
            ->show();
        return;
    }
    // A newer version is not remembered, so the next tap fetches it again and can offer the update
    // once more.
    if (!isNewVersion(result)) m_lastVer = result;
}
