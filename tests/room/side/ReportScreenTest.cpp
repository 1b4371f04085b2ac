// The report screen: its checks, the report as the web service receives it, the service's
// answers, and the history form the past-debate screen opens by name.
#include "room/side/SideTestSupport.h"

#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "peers/web/ServiceWebPeer.h"
#include "platform/foundation/Charset.h"
#include "platform/http/Http.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/text/Keyboard.h"
#include "room/RoomScreens.h"
#include "room/side/ReportViewController.h"
#include "shell/IReportViewController.h"
#include "shell/ScreenTestSupport.h"
#include "shell/views/WDActionSheet.h"

#include <utility>

namespace ui = platform::ui;
using sidetest::toastTexts;

namespace {

// Runs the report screen against a local web peer that records the requests. The signed-in user
// set up here, 1000 and "tester", is the one who reports, and must turn up as `user_id` and
// `user_name` in what is sent.
struct ReportScreenTest : ScreenTest {
    peers::ServiceWebPeer peer;

    ReportScreenTest() {
        ServiceRoots::setWebRoot(peer.baseUrl());
        auto status = UserStatus::getGlobalUserStatus();
        status->setIsLogin(true);
        status->setUserid("1000");
        status->setUsername("tester");
    }
    ~ReportScreenTest() override {
        // Runs before the members are destroyed, so `peer` is still there to answer while the last
        // requests finish.
        runUntil([] { return platform::http::runningRequests() == 0; });
    }

    // The report screen pushed over a plain screen, shown.
    std::shared_ptr<ReportViewController> open(const std::string& userId, const std::string& name) {
        // Each call builds a new navigation controller. The plain screen at the bottom gives the
        // report screen something to close to, so tests can recognise closing by a changed top
        // screen.
        nav = showInNavigation(std::make_shared<ui::ViewController>());
        auto report = ReportViewController::make();
        report->setUserIdText(userId);
        report->setScreenName(name);
        nav->pushViewControllerAnimated(report, false);
        drain();
        return report;
    }

    // Picks the reason in the sheet the reason button opens.
    static void pick(ReportViewController& report, int row) {
        // Works through the button and its sheet as a user would, with `row` counting from 0. The
        // assertion below leaves only this helper when no sheet opened; the calling test goes on.
        report.btnReportContent()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
        auto sheet = report.actionSheet();
        ASSERT_TRUE(sheet);
        sheet->num_picker()->selectRowInComponentAnimated(row, 0, false);
        // Choosing a row alone does not settle the reason; the sheet's finish action hands the
        // choice back to the form.
        sheet->finishSegmentAction(sheet->finishSegment());
        drain();
    }

    // The report requests the peer has received, picked out by path so that other requests do not
    // disturb the counts.
    std::vector<peers::WebRequest> reports() const {
        std::vector<peers::WebRequest> out;
        for (auto& r : peer.requests())
            if (r.path == peers::ServiceWebPeer::kReportPath) out.push_back(std::move(r));
        return out;
    }

    // Replaced by every `open`, so it belongs to the report screen opened last.
    std::shared_ptr<ui::NavigationController> nav;
};

std::string partText(const peers::WebRequest& r, const char* name) {
    const auto* part = r.part(name);
    return part ? std::string(part->content) : std::string("<none>");
}

}  // namespace

TEST_F(ReportScreenTest, TheReportReachesTheServiceWithItsSevenFieldsInGb18030) {
    auto report = open("2002", "张三");
    EXPECT_EQ(report->lblUserIdContent()->text(), "2002");
    EXPECT_EQ(report->lblScreenNameContent()->text(), "张三");
    EXPECT_EQ(report->btnReportContent()->titleForState(ui::ControlStates::Normal), "请选择");
    // The e-mail field starts with a single space, not empty.
    EXPECT_EQ(report->tfEMailContent()->text(), " ");
    EXPECT_EQ(report->reportTypeList(),
              (std::vector<std::string>{"色情", "暴力", "骚扰", "谩骂", "广告", "欺诈", "反动", "政治", "其他"}));
    // Rows count from 0, so row 3 is the fourth reason in the list, 谩骂.
    pick(*report, 3);
    EXPECT_EQ(report->btnReportContent()->titleForState(ui::ControlStates::Normal), "谩骂");
    report->tvMarkContent()->setText("他在公屏上骂人");
    report->tfEMailContent()->setText("me@corvina.cn");

    report->sendButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    // The screen closes only after the service has answered, so by then the request has been
    // recorded.
    ASSERT_TRUE(runUntil([&] { return nav->topViewController() != report; }));
    const auto sent = reports();
    ASSERT_EQ(sent.size(), 1u);
    // The Chinese fields must arrive as GB18030 bytes: 张三 takes 4 bytes there and 6 in UTF-8.
    // ASCII text is the same in both, so the ids, the user name and the e-mail address are
    // compared as they stand.
    const auto gb = [](const char* text) { return platform::utf8ToGb18030(text).value(); };
    EXPECT_EQ(partText(sent[0], "user_id"), "1000");
    EXPECT_EQ(partText(sent[0], "user_name"), "tester");
    EXPECT_EQ(partText(sent[0], "user_email"), "me@corvina.cn");
    EXPECT_EQ(partText(sent[0], "report_user_id"), "2002");
    EXPECT_EQ(partText(sent[0], "report_user_name"), gb("张三"));
    EXPECT_EQ(partText(sent[0], "report_type"), gb("谩骂"));
    EXPECT_EQ(partText(sent[0], "report_content"), gb("他在公屏上骂人"));
    auto shown = sidetest::toasts();
    // Must stop the test when there is no toast, because the first one is read below.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->text(), "举报成功,我们将在24小时内处理");
    EXPECT_DOUBLE_EQ(shown[0]->duration(), 5.0);
}

TEST_F(ReportScreenTest, AMissingPersonOrReasonIsRefusedBeforeSending) {
    struct Case {
        std::string id;
        int reason;  // row, or -1 for none chosen
        std::string toast;
    };
    // The first three rows fail on the person although a reason is chosen. The last has an
    // accepted id and fails only on the reason.
    const std::vector<Case> cases = {
        {"-1", 0, "请从用户列表选择被举报人"},
        {"7", 2, "请从用户列表选择被举报人"},
        {"", 2, "请从用户列表选择被举报人"},
        {"2002", -1, "请选择举报内容"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id + " / " + std::to_string(c.reason));
        auto report = open(c.id, "某人");
        if (c.reason >= 0) pick(*report, c.reason);
        report->sendReportContent();
        drain();
        EXPECT_EQ(toastTexts(), std::vector<std::string>{c.toast});
        EXPECT_EQ(nav->topViewController(), report);
        // Removes this row's toast; otherwise the next row would find two texts where it expects
        // one.
        for (const auto& t : sidetest::toasts()) t->dismiss();
    }
    // Checked after all the rows, so a single report let through by any of them would fail the
    // test.
    EXPECT_TRUE(reports().empty());
}

TEST_F(ReportScreenTest, ARefusalShowsTheServicesTextAndStillCloses) {
    // Replaces the peer's usual answer with an error envelope. The toast expected below is 举报失败;
    // the envelope's own message, 举报信息不完整, is not part of it. The screen closes just as it does
    // after a success.
    peer.route(peers::ServiceWebPeer::kReportPath,
               peers::WebReply::json(peers::ServiceWebPeer::envelope("A40001", "举报信息不完整")));
    auto report = open("2002", "张三");
    pick(*report, 0);
    report->sendReportContent();
    ASSERT_TRUE(runUntil([&] { return nav->topViewController() != report; }));
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"举报失败"});
}

TEST_F(ReportScreenTest, ATransportFailureKeepsTheScreenOpen) {
    // Overrides the address set by the fixture, so that the request never reaches the peer.
    ServiceRoots::setWebRoot(kNowhere);
    auto report = open("2002", "张三");
    pick(*report, 0);
    report->sendReportContent();
    // The failure arrives later, from the running request, so the test waits for the toast before
    // it checks that the screen is still there.
    ASSERT_TRUE(runUntil([] { return !toastTexts().empty(); }));
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"举报失败,请重试"});
    EXPECT_EQ(nav->topViewController(), report);
    // Another try is possible: the button still sends.
    ServiceRoots::setWebRoot(peer.baseUrl());
    // The screen was opened under the other address, so this also shows that the address is read
    // at each sending. The peer then counts one report, because the first try never got to it.
    report->sendReportContent();
    ASSERT_TRUE(runUntil([&] { return nav->topViewController() != report; }));
    EXPECT_EQ(reports().size(), 1u);
}

TEST_F(ReportScreenTest, TheHistoryFormIsMadeByNameWithItsCaptions) {
    // Must come first: the registry can make a screen by name only after it has been registered.
    RoomScreens::registerScreens();
    auto screen = ScreenRegistry::makeViewController("ReportViewController");
    // The opener knows the screen only through this interface. `screen` and `report` are the same
    // object, so what is set here shows in the screen pushed below.
    auto report = screenInterface<IReportViewController>(screen, "IReportViewController");
    ASSERT_TRUE(report);
    report->setUserId(50001);
    report->setScreenName("该不该延迟退休");
    // Switches the two captions to room id and topic. The number 50001 given as the id then stands
    // in the label as text.
    report->setIsHistoryReport(true);
    nav = showInNavigation(std::make_shared<ui::ViewController>());
    nav->pushViewControllerAnimated(screen, false);
    drain();
    auto shown = std::dynamic_pointer_cast<ReportViewController>(screen);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->lblUserIdDesc()->text(), "房间   ID:");
    EXPECT_EQ(shown->lblScreenNameDesc()->text(), "杠       题:");
    EXPECT_EQ(shown->lblUserIdContent()->text(), "50001");
    EXPECT_EQ(shown->lblScreenNameContent()->text(), "该不该延迟退休");
    EXPECT_EQ(shown->supportedInterfaceOrientations(), ui::InterfaceOrientationMask::Portrait);
}

TEST_F(ReportScreenTest, TheFormMovesOverTheKeyboardAndBack) {
    auto report = open("2002", "张三");
    // Calls the delegate methods directly, with no keyboard on display, to check the fixed offsets
    // alone. At rest the form's top is at 64, below the status bar (20) and the navigation bar
    // (44).
    report->textViewDidBeginEditing(*report->tvMarkContent());
    EXPECT_EQ(report->view()->frame().origin.y, -80);
    report->textFieldDidBeginEditing(*report->tfEMailContent());
    EXPECT_EQ(report->view()->frame().origin.y, -150);
    EXPECT_TRUE(report->textFieldShouldReturn(*report->tfEMailContent()));
    EXPECT_EQ(report->view()->frame().origin.y, 64);
    // With system version 6.1 the form rests at 0 instead of 64, and the remark field takes it to
    // -140 instead of -80.
    ui::Device::currentDevice().setSystemVersion("6.1");
    report->textViewDidBeginEditing(*report->tvMarkContent());
    EXPECT_EQ(report->view()->frame().origin.y, -140);
    report->hideKeyBoard();
    EXPECT_EQ(report->view()->frame().origin.y, 0);
}

// Typing in the form: the phone's keyboard takes the form up by the amounts above; a desktop's,
// which takes no room, leaves it resting below the bar. Either way the field being typed in
// shows between the bar and the keyboard, and nothing is left blank above the keyboard.
TEST_F(ReportScreenTest, TheFormRisesOnlyByWhatTheKeyboardTakes) {
    // Restores the phone keyboard through a destructor, because a failed ASSERT leaves the test
    // early and would skip a plain call at the end.
    struct PhoneKeyboardAfter {
        ~PhoneKeyboardAfter() { ui::Keyboard::setHardware(false); }
    } phoneKeyboardAfter;
    auto report = open("2002", "张三");
    struct Case {
        const char* name;
        bool hardware;
        double remarkY, emailY;
    };
    for (const Case& c : {Case{"phone keyboard", false, -80, -150}, Case{"desktop keyboard", true, 64, 64}}) {
        SCOPED_TRACE(c.name);
        ui::Keyboard::setHardware(c.hardware);
        const std::pair<std::shared_ptr<ui::View>, double> fields[] = {{report->tvMarkContent(), c.remarkY},
                                                                       {report->tfEMailContent(), c.emailY}};
        // The e-mail field takes over while the remark field is still being edited, so the form
        // must go straight from -80 to -150 without coming to rest in between.
        for (const auto& [field, y] : fields) {
            ASSERT_TRUE(field->becomeFirstResponder());
            // Gives the keyboard and the form time to finish moving before the frames are read.
            advance(1);
            ASSERT_TRUE(ui::Keyboard::isVisible());
            const ui::Rect form = report->view()->frame();
            EXPECT_EQ(form.origin.y, y);
            const double keyboardTop = ui::Keyboard::frame().minY();
            // The form's lower edge must reach at least the keyboard's top, or an empty strip
            // would show between them.
            EXPECT_GE(form.maxY(), keyboardTop) << "a gap above the keyboard";
            // Adding the form's top turns the field's position in the form into one on the
            // display. With the form at -150, a field ending at 300 in the form ends at 150 on the
            // display; that has to be below 64 and no lower than the keyboard's top.
            EXPECT_LE(form.minY() + field->frame().maxY(), keyboardTop) << "the field under the keyboard";
            EXPECT_GT(form.minY() + field->frame().maxY(), 64) << "the field under the bar";
        }
        report->hideKeyBoard();
        advance(1);
        EXPECT_FALSE(ui::Keyboard::isVisible());
        // Both kinds of keyboard end at the same resting place, which is also where the next case
        // starts.
        EXPECT_EQ(report->view()->frame().origin.y, 64);
    }
}
