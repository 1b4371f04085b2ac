/*
 * Shows a form for reporting a user and sends what was entered to the report service. The id and
 * name given beforehand are copied into labels on each appearance, while the chosen reason lives
 * in the title of its button. Sending reads the controls, checks the id and the reason, packs a
 * ReportData and starts the request in a later turn of the main run loop. The service answers
 * through the delegate methods: a result closes the form, an error leaves it open. The whole view
 * moves up while a text box is edited, and tapping the page, the return key or sending brings it
 * down again.
 */
#include "room/side/ReportViewController.h"

#include "core/models/ReportData.h"
#include "core/session/FileHelperAPI.h"
#include "core/session/UserStatus.h"
#include "core/web/ReportAPI.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/text/TextMetrics.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/views/WDActionSheet.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace ui = platform::ui;

namespace {

ui::Color hex(std::string_view text) { return FileHelperAPI::colorWithHexString1(text); }

// Used both to measure the captions and to draw them; with two different fonts the column width
// would no longer fit the text.
ui::Font formFont() { return ui::Font::systemFontOfSize(15); }

std::shared_ptr<ui::Label> label(const ui::Rect& frame, const std::string& text, const ui::Color& colour) {
    auto l = ui::Label::make(frame);
    l->setBackgroundColor(ui::Color::clearColor());
    l->setFont(formFont());
    l->setTextColor(colour);
    l->setText(text);
    return l;
}

// The captions, both forms', and the width of the widest: the caption column is that wide.
constexpr const char* kCaptions[] = {
    "用户ID:", "昵       称:", "举报内容:", "备       注:", "邮       箱:", "房间   ID:", "杠       题:"};

// Measures the captions of both forms, so the columns stay put when the history form swaps two of
// them. Rounding up keeps the widest from being cut: 69.3 becomes 70.
double captionWidth() {
    double widest = 0;
    for (const char* caption : kCaptions) widest = std::max(widest, ui::TextMetrics::widthOf(caption, formFont()));
    return std::ceil(widest);
}

}  // namespace

std::shared_ptr<ReportViewController> ReportViewController::make() { return std::make_shared<ReportViewController>(); }

ReportViewController::ReportViewController() = default;

ReportViewController::~ReportViewController() {
    // The boxes are null if the view was never loaded. Clearing their delegates keeps a box that
    // is still held elsewhere from calling into a destroyed controller.
    if (m_tvMarkContent) m_tvMarkContent->setDelegate({});
    if (m_tfEMailContent) m_tfEMailContent->setDelegate({});
    platform::RunLoop::main().cancelPerforms(this);
}

void ReportViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // The form rests below the bar (the keyboard shifts bring it back to y 64).
    custom::SetSubViewExternNone(*this);
    view()->setBackgroundColor(custom::setViewControlBackGroundColor(*this));
    custom::customTitle(*this, "举报");
    // The callbacks take the controller weakly, since it holds the controls that store them; a
    // strong reference would form a cycle and the screen would never be freed.
    std::weak_ptr<ReportViewController> weak = self();
    navigationItem().setLeftBarButtonItem(custom::leftBarItemSyleButtonWithTitleTargetAction(
        *this, "", nullptr, [weak](const std::shared_ptr<ui::Control>&) {
            if (auto s = weak.lock()) s->backAction();
        }));
    makeSendButton();
    // Has to come before the loop and the history captions below, which use the controls it
    // creates.
    buildForm();
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
             m_lblUserIdDesc, m_lblScreenNameDesc, m_lblReportDesc, m_lblMarkDesc, m_lblEMailDesc, m_lblUserIdContent,
             m_lblScreenNameContent, m_btnReportContent, m_tvMarkContent, m_tfEMailContent})
        view()->addSubview(v);
    view()->addGestureRecognizer(ui::TapGestureRecognizer::make([weak](const auto&) {
        if (auto s = weak.lock()) s->hideKeyBoard();
    }));

    // The rows of the reason sheet: selectReportType shows this list and turns the chosen row back
    // into its text, which is sent as the report type.
    m_reportTypeList = {"色情", "暴力", "骚扰", "谩骂", "广告", "欺诈", "反动", "政治", "其他"};
    // The history form differs from the plain one in two captions; its controls and its sending
    // are the same.
    if (m_isHistoryReport) {
        m_lblUserIdDesc->setText(kCaptions[5]);
        m_lblScreenNameDesc->setText(kCaptions[6]);
    }
}

// The bar's send button.
void ReportViewController::makeSendButton() {
    std::weak_ptr<ReportViewController> weak = self();
    m_sendButton = ui::Button::buttonWithType(ui::Button::Type::Custom);
    m_sendButton->setFrame(ui::Rect{0, 0, 49, 30});
    m_sendButton->setBackgroundImageForState(ui::Image::imageNamed("btn_title.png"), ui::ControlStates::Normal);
    m_sendButton->setTitleForState("发送", ui::ControlStates::Normal);
    m_sendButton->titleLabel()->setFont(ui::Font::systemFontOfSize(15));
    m_sendButton->addTarget(
        nullptr,
        [weak](const std::shared_ptr<ui::Control>&) {
            if (auto s = weak.lock()) s->sendReportContent();
        },
        ui::ControlEvent::TouchUpInside);
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::initWithCustomView(m_sendButton));
}

// The form: a caption column and a content column.
void ReportViewController::buildForm() {
    std::weak_ptr<ReportViewController> weak = self();
    const ui::Color caption = hex("#a5a5a5");
    const ui::Color content = hex("#474747");
    const double width = ui::Screen::mainScreen().bounds().size.width;
    const double captions = captionWidth();
    // With captions 70 wide the content column starts at 15 + 70 + 5 = 90, and on a screen 320
    // wide it is 320 - 90 - 15 = 215 wide, leaving a margin of 15 on both sides.
    const double x = 15 + captions + 5;  // the content column
    const double contentWidth = width - x - 15;
    m_lblUserIdDesc = label(ui::Rect{15, 20, captions, 30}, kCaptions[0], caption);
    m_lblScreenNameDesc = label(ui::Rect{15, 55, captions, 30}, kCaptions[1], caption);
    m_lblReportDesc = label(ui::Rect{15, 90, captions, 30}, kCaptions[2], caption);
    m_lblMarkDesc = label(ui::Rect{15, 125, captions, 30}, kCaptions[3], caption);
    m_lblEMailDesc = label(ui::Rect{15, 235, captions, 30}, kCaptions[4], caption);
    // Left empty here; viewWillAppear fills both labels from the stored id and name.
    m_lblUserIdContent = label(ui::Rect{x, 20, contentWidth, 30}, "", content);
    m_lblScreenNameContent = label(ui::Rect{x, 55, contentWidth, 30}, "", content);

    m_btnReportContent = ui::Button::buttonWithType(ui::Button::Type::Custom);
    m_btnReportContent->setFrame(ui::Rect{x, 90, contentWidth, 30});
    // The title doubles as the stored choice: sendReportContent compares it with kChooseTitle to
    // see whether a reason was picked. Another initial text here would be sent as a reason.
    m_btnReportContent->setTitleForState(kChooseTitle, ui::ControlStates::Normal);
    m_btnReportContent->setTitleColorForState(content, ui::ControlStates::Normal);
    m_btnReportContent->addTarget(
        nullptr,
        [weak](const std::shared_ptr<ui::Control>&) {
            if (auto s = weak.lock()) s->selectReportType();
        },
        ui::ControlEvent::TouchUpInside);
    buildInputs(x, contentWidth, content);
}

// The remark and the e-mail address: white boxes on the page.
void ReportViewController::buildInputs(double x, double contentWidth, const ui::Color& content) {
    // Rows are 30 high and 35 apart, but this box is 100 high: it ends at 225, and the e-mail row
    // starts at 235.
    m_tvMarkContent = ui::TextView::make(ui::Rect{x, 125, contentWidth, 100});
    m_tvMarkContent->setBackgroundColor(ui::Color::whiteColor());
    m_tvMarkContent->setTextColor(content);
    m_tvMarkContent->setCornerRadius(6);
    m_tvMarkContent->setMasksToBounds(true);
    // This shared_ptr constructor shares the ownership count of the controller while pointing at
    // its TextViewDelegate base, so no second owner of the object arises. The e-mail box does the
    // same with its own interface.
    m_tvMarkContent->setDelegate(
        std::shared_ptr<ui::TextViewDelegate>(self(), static_cast<ui::TextViewDelegate*>(this)));

    m_tfEMailContent = ui::TextField::make(ui::Rect{x, 235, contentWidth, 30});
    m_tfEMailContent->setBackgroundColor(ui::Color::whiteColor());
    m_tfEMailContent->setTextColor(content);
    m_tfEMailContent->setCornerRadius(6);
    m_tfEMailContent->setMasksToBounds(true);
    m_tfEMailContent->setText(" ");
    m_tfEMailContent->setReturnKeyType(ui::ReturnKeyType::Done);
    m_tfEMailContent->setDelegate(
        std::shared_ptr<ui::TextFieldDelegate>(self(), static_cast<ui::TextFieldDelegate*>(this)));
}

void ReportViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // The labels exist only after the view has loaded, hence the tests.
    if (m_lblUserIdContent) m_lblUserIdContent->setText(m_userId);
    if (m_lblScreenNameContent) m_lblScreenNameContent->setText(m_screenName);
}

void ReportViewController::selectReportType() {
    std::weak_ptr<ReportViewController> weak = self();
    // The sheet is kept in a member while it is shown. Its answer is ignored when the row is
    // outside the list: with nine reasons, 0 to 8 change the title, while -1 or 9 leave it as it
    // was.
    m_actionSheet = WDActionSheet::initWithArrayWithHandle(m_reportTypeList, [weak](int row) {
        auto s = weak.lock();
        if (!s || row < 0 || row >= static_cast<int>(s->m_reportTypeList.size())) return;
        s->m_btnReportContent->setTitleForState(s->m_reportTypeList[static_cast<size_t>(row)],
                                                ui::ControlStates::Normal);
    });
    // The sheet goes over the whole window where there is one, otherwise over the form itself.
    auto window = ui::Application::sharedApplication().keyWindow();
    m_actionSheet->showInView(window ? std::static_pointer_cast<ui::View>(window) : view());
}

void ReportViewController::shiftView(double y, double yBefore7) {
    // The caller gives the position twice because the resting place of the view differs before
    // system 7. Only the vertical position changes in effect: x is 0, the width is the screen's
    // and the height stays. The animation holds the view itself, so it does not depend on the
    // controller.
    const bool seven = ui::Device::currentDevice().systemVersionNumber() >= 7.0;
    const double width = ui::Screen::mainScreen().bounds().size.width;
    auto own = view();
    const ui::Rect frame{0, seven ? y : yBefore7, width, own->frame().size.height};
    ui::View::animateWithDurationAnimations(0.3, [own, frame] { own->setFrame(frame); });
}

// The phone's keyboard takes the form up to y (yBefore7); a lower keyboard takes it up only as
// far as it reaches, so the form ends on the keyboard, and one that takes no room (a desktop's)
// leaves it where it rests.
void ReportViewController::riseOverKeyboard(double y, double yBefore7) {
    // With y -80 and a resting y of 64, a keyboard 216 high gives max(-80, -152) = -80, one 100
    // high gives -36, and one of height 0 gives 64. A negative height is taken as 0, so the form
    // never sinks below its resting place.
    const double keyboard = std::max(ui::Keyboard::frame().size.height, 0.0);
    shiftView(std::max(y, kRestY - keyboard), std::max(yBefore7, kRestYBefore7 - keyboard));
}

void ReportViewController::resignFields() {
    if (m_tvMarkContent) m_tvMarkContent->resignFirstResponder();
    if (m_tfEMailContent) m_tfEMailContent->resignFirstResponder();
}

void ReportViewController::textViewDidBeginEditing(ui::TextView&) {
    platform::log("textViewDidBeginEditing...");
    // The remark box sits higher in the form than the e-mail box, so it needs 70 less lift than
    // the -150 and -210 used for that one.
    riseOverKeyboard(-80, -140);
}

// The form is not lowered here: moving from the remark to the e-mail box ends this edit too, and
// the form must stay up for the next one.
void ReportViewController::textViewDidEndEditing(ui::TextView&) { platform::log("textViewDidEndEditing..."); }

void ReportViewController::textFieldDidBeginEditing(ui::TextField&) {
    platform::log("textViewDidEndEditing...");
    riseOverKeyboard(-150, -210);
}

bool ReportViewController::textFieldShouldReturn(ui::TextField& field) {
    // Lowers the form as hideKeyBoard does, but gives up the focus of this field alone, the one
    // being edited.
    shiftView(kRestY, kRestYBefore7);
    field.resignFirstResponder();
    return true;
}

void ReportViewController::hideKeyBoard() {
    shiftView(kRestY, kRestYBefore7);
    resignFields();
}

void ReportViewController::sendReportContent() {
    // Covers the reading, the checks and the queuing; the queued block runs after this method has
    // returned, outside this handler.
    try {
        shiftView(kRestY, kRestYBefore7);
        resignFields();
        platform::log("sendReportContent...");
        // The labels are the source once the form is built; the stored values serve if it is not.
        const std::string reportedId = m_lblUserIdContent ? m_lblUserIdContent->text() : m_userId;
        const std::string reportedName = m_lblScreenNameContent ? m_lblScreenNameContent->text() : m_screenName;
        const std::string reason =
            m_btnReportContent ? m_btnReportContent->titleForState(ui::ControlStates::Normal) : kChooseTitle;
        const std::string remark = m_tvMarkContent ? m_tvMarkContent->text() : std::string();
        const std::string email = m_tfEMailContent ? m_tfEMailContent->text() : std::string();
        // An id needs at least two UTF-16 units, so an empty one and "7" are refused. "-1" is two
        // units long and would pass that test, so it is named separately.
        if (reportedId == "-1" || platform::utf16Length(reportedId) < 2) {
            ui::Toast::showText(kNoPersonToast);
            return;
        }
        if (reason == kChooseTitle) {
            ui::Toast::showText(kNoReasonToast);
            return;
        }
        auto status = UserStatus::getGlobalUserStatus();
        auto data = std::make_shared<ReportData>();
        // The session's user is the one reporting; the setters with "Report" in their name take
        // the person reported.
        data->setUserId(status->userid());
        data->setUserName(status->username());
        data->setUserEMail(email);
        data->setReportUserId(reportedId);
        data->setReportUserName(reportedName);
        data->setReportType(reason);
        data->setReportContent(remark);
        // The data is held by the queued block but the controller only weakly: if the form is gone
        // by the time the block runs, no report is sent.
        std::weak_ptr<ReportViewController> weak = self();
        platform::RunLoop::main().perform([weak, data] {
            if (auto s = weak.lock()) s->doReportOnThread(data);
        });
    } catch (const std::exception& e) {
        platform::logf("sendReportContent error...{}", e.what());
        ui::Toast::showText(kFailedToast);
    }
}

// Despite its name this runs on the main run loop, queued there by sendReportContent, so it may
// touch the views. The progress view added here is taken away by whichever answer arrives.
void ReportViewController::doReportOnThread(const std::shared_ptr<ReportData>& data) {
    custom::addProgressingViewWithMessage(*this, kSendingText);
    // Kept in a member so that the request object outlasts this method. The delegate is set before
    // the data is handed over, so no answer can come without a receiver.
    m_reportAPI = ReportAPI::make();
    m_reportAPI->setDelegate(std::shared_ptr<ReportAPIDelegate>(self(), static_cast<ReportAPIDelegate*>(this)));
    m_reportAPI->addReportData(data);
}

void ReportViewController::doAddReportDataFinishWithResult(const std::optional<std::string>& result) {
    platform::logf("doAddReportDataFinishWithResult...{}", result.value_or("(null)"));
    custom::removeProgressingView(*this);
    // No text means success; a text is the service's own message and is shown as it came. Both
    // count as a finished report, so the form closes either way.
    if (!result)
        ui::Toast::showText(kSuccessToast, kSuccessToastSeconds);
    else
        ui::Toast::showText(*result);
    popScreen();
}

void ReportViewController::doAddReportDataFailWithError(const std::string& error) {
    platform::logf("doAddReportDataFailWithError...{}", error);
    custom::removeProgressingView(*this);
    // The form is not closed here, so the entries remain and the user can send again.
    ui::Toast::showText(kFailedToast);
}

void ReportViewController::backAction() {
    // The focus is given up first so that the keyboard does not stay up over the screen returned
    // to; the form is not lowered, as it is leaving.
    resignFields();
    popScreen();
}

void ReportViewController::popScreen() {
    // Outside a navigation controller there is nothing to pop and the form stays.
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}
