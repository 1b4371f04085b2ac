// Every registered screen shown where a person meets it, against the loopback service, drawn
// and looked at: no crossed box, no text outside its label, no control under a bar, no text that
// cannot be read on what lies behind it.

#include "app/ProgramScreens.h"
#include "app/ScreenGallery.h"
#include "app/ScreenInspector.h"
#include "app/demo/DemoPeers.h"
#include "core/models/OffMsgListItem.h"
#include "offmsg/chat/OffChatViewController.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/alerts/ProgressHUD.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Screen.h"
#include "shell/ScreenRegistry.h"
#include "shell/common/ViewControllerCustom.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace platform::ui;

class Gallery : public ::testing::Test {
protected:
    Gallery() {
        m_root = fs::temp_directory_path() / fs::path("corvina-gallery-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        ::setenv("CORVINA_HOME", (m_root / "home").c_str(), 1);
    }
    ~Gallery() override {
        platform::RunLoop::main().runOnce();
        const auto alerts = Application::sharedApplication().alertWindow()->subviews();
        for (const auto& alert : alerts) alert->removeFromSuperview();
        ScreenRegistry::reset();
        ::unsetenv("CORVINA_HOME");
        std::error_code error;
        fs::remove_all(m_root, error);
    }
    fs::path m_root;
};

// What the gallery still finds, each waiting for the work that removes it. A finding not listed
// fails the test, and so does a listed one no longer found (take it off the list).
struct Known {
    const char* screen;
    const char* part;  // a part of the finding's line
};
const std::vector<Known> kKnownFindings = {};

// The bar's title view the screens below carry.
std::shared_ptr<Label> barTitle() {
    auto title = Label::make({0, 0, 60, 21});
    title->setText("标题");
    return title;
}

// A screen with one label and one button placed as the test asks, under an opaque bar with a
// title view.
std::shared_ptr<Window> showScreen(const std::shared_ptr<View>& content, const std::shared_ptr<View>& title) {
    auto screen = std::make_shared<ViewController>();
    screen->view()->setBackgroundColor(Color::whiteColor());
    screen->view()->addSubview(content);
    screen->navigationItem().setTitleView(title);
    auto navigation = NavigationController::initWithRootViewController(screen);
    auto window = Window::make(Screen::mainScreen().bounds());
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    return window;
}

// What the inspector finds on the screen now: nothing when `expected` is "", else one finding
// that holds it.
void expectOneFinding(const char* what, const char* expected) {
    ScreenInspector inspector;
    inspector.inspect();
    const auto& found = inspector.findings();
    if (*expected == '\0') {
        EXPECT_TRUE(found.empty()) << what << ": " << (found.empty() ? "" : found.front());
    } else if (found.size() != 1) {
        ADD_FAILURE() << what << ": " << found.size() << " findings: " << fmt::format("{}", fmt::join(found, " | "));
    } else {
        EXPECT_NE(found.front().find(expected), std::string::npos) << what << ": " << found.front();
    }
}

// `holder` with a grey box in its lower part, so that the screen it fills is not blank whatever
// else it shows.
std::shared_ptr<View> withSomethingShown(std::shared_ptr<View> holder) {
    auto box = View::make({20, 440, 120, 40});
    box->setBackgroundColor(Color(0.5, 0.5, 0.5, 1));
    holder->addSubview(box);
    return holder;
}

}  // namespace

TEST_F(Gallery, EveryRegisteredScreenLooksRight) {
    DemoPeers peers;
    std::string error;
    ASSERT_TRUE(peers.install(error)) << error;
    registerProgramScreens();
    const auto shots = ScreenGallery::run(m_root / "out");
    EXPECT_EQ(shots.size(), ScreenGallery::names().size());
    EXPECT_GE(shots.size(), programScreenNames().size());
    std::string findings;
    std::vector<bool> seen(kKnownFindings.size(), false);
    for (const auto& shot : shots) {
        EXPECT_TRUE(fs::is_regular_file(m_root / "out" / shot.file)) << shot.name;
        for (const std::string& finding : shot.findings) {
            bool listed = false;
            for (size_t i = 0; i < kKnownFindings.size(); ++i) {
                if (shot.name == kKnownFindings[i].screen &&
                    finding.find(kKnownFindings[i].part) != std::string::npos) {
                    seen[i] = true;
                    listed = true;
                }
            }
            if (!listed) findings += shot.name + ": " + finding + "\n";
        }
    }
    EXPECT_EQ(findings, "") << "new findings";
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_TRUE(seen[i]) << "no longer found: " << kKnownFindings[i].screen << ": " << kKnownFindings[i].part;
    std::ifstream index(m_root / "out" / "index.html");
    const std::string page((std::istreambuf_iterator<char>(index)), std::istreambuf_iterator<char>());
    for (const auto& shot : shots) EXPECT_NE(page.find(shot.file), std::string::npos) << shot.name;
    // With CORVINA_SHOTS set, the gallery is kept there.
    if (const char* keep = std::getenv("CORVINA_SHOTS")) {
        std::error_code error;
        fs::create_directories(keep, error);
        fs::copy(m_root / "out", keep, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
        EXPECT_FALSE(error) << error.message();
    }
}

// The inspector finds each fault it looks for, and nothing on a sound screen.
TEST_F(Gallery, TheInspectorFindsEachFault) {
    struct Case {
        const char* what;
        Rect frame;
        Color text;
        const char* picture;
        const char* expected;         // part of the one finding, "" for none
        double titleDrop;             // how far the bar's title is moved down after the bar placed it
        const char* image = nullptr;  // the button's own picture (shown at its size)
    };
    const Case cases[] = {
        {"sound", {20, 100, 200, 30}, Color::blackColor(), nullptr, "", 0},
        {"white on white", {20, 100, 200, 30}, Color::whiteColor(), nullptr, "reads 1.00:1", 0},
        {"light grey on white", {20, 100, 200, 30}, Color(0.9, 0.9, 0.9, 1), nullptr, "reads 1.2", 0},
        {"text wider than its label", {20, 100, 40, 30}, Color::blackColor(), nullptr, "its text takes", 0},
        {"under the navigation bar", {20, 30, 200, 30}, Color::blackColor(), nullptr, "lies under a bar", 0},
        {"a picture that does not resolve",
         {20, 100, 200, 30},
         Color::blackColor(),
         "no-such-picture.png",
         "crossed box",
         0},
        {"the bar's title low in its bar",
         {20, 100, 200, 30},
         Color::blackColor(),
         nullptr,
         "title sits +0, +10 off",
         10},
        {"a picture larger than its button",
         {20, 100, 200, 30},
         Color::blackColor(),
         nullptr,
         "is 120 × 40 in a button of 30 × 30",
         0,
         "guestUseAccount.png"},
    };
    for (const Case& c : cases) {
        auto holder = withSomethingShown(View::make(Screen::mainScreen().bounds()));
        auto label = Label::make(c.frame);
        label->setText("标签文字 label");
        label->setTextColor(c.text);
        holder->addSubview(label);
        auto button = Button::make({c.frame.origin.x, c.frame.origin.y, 30, 30});
        if (c.picture != nullptr)
            button->setBackgroundImageForState(Image::imageNamed(c.picture), ControlStates::Normal);
        if (c.image != nullptr) button->setImageForState(Image::imageNamed(c.image), ControlStates::Normal);
        holder->addSubview(button);
        auto title = barTitle();
        auto window = showScreen(holder, title);
        title->setCenter({title->center().x, title->center().y + c.titleDrop});
        expectOneFinding(c.what, c.expected);
        window->setHidden(true);
    }
}

// A list made as tall as the whole screen and left so below an opaque navigation bar runs past
// the screen's bottom by the bar's height; one that follows its view does not.
TEST_F(Gallery, TheInspectorFindsAListRunningPastItsScreen) {
    for (const bool follows : {false, true}) {
        auto holder = withSomethingShown(View::make(Screen::mainScreen().bounds()));
        auto list = TableView::make(Screen::mainScreen().bounds());
        for (const auto& view : {holder, std::static_pointer_cast<View>(list)})
            if (follows) view->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
        holder->addSubview(list);
        auto title = barTitle();
        auto window = showScreen(holder, title);
        // An opaque bar: the screen is placed below it.
        std::static_pointer_cast<NavigationController>(window->rootViewController())
            ->navigationBar()
            ->setTranslucent(false);
        ScreenInspector inspector;
        inspector.inspect();
        const auto& found = inspector.findings();
        if (follows) {
            EXPECT_TRUE(found.empty()) << (found.empty() ? "" : found.front());
        } else {
            ASSERT_EQ(found.size(), 1u);
            EXPECT_NE(found.front().find("TableView: runs 64 below what shows of it"), std::string::npos)
                << found.front();
        }
        window->setHidden(true);
    }
}

// A screen with nothing between its bars is blank, and so is one that shows nothing there but a
// spinner or a progress box; a short line of text is something.
TEST_F(Gallery, TheInspectorFindsABlankScreen) {
    struct Case {
        const char* what;
        std::function<void(View&)> fill;
        const char* expected;  // part of the one finding, "" for none
    };
    const Case cases[] = {
        {"nothing", [](View&) {}, "blank: nothing shows between its bars"},
        {"a spinner",
         [](View& holder) {
             auto spinner = ActivityIndicatorView::initWithActivityIndicatorStyle(ActivityIndicatorView::Style::Gray);
             spinner->setCenter({160, 200});
             spinner->startAnimating();
             holder.addSubview(spinner);
         },
         "only a loading indicator shows (ActivityIndicatorView)"},
        {"a progress box",
         [](View& holder) {
             auto hud = std::make_shared<ProgressHUD>(holder.bounds());
             hud->setLabelText("加载中...");
             holder.addSubview(hud);
         },
         "only a loading indicator shows (ProgressHUD"},
        {"a short line",
         [](View& holder) {
             auto line = Label::make({20, 100, 280, 24});
             line->setText("还没有内容");
             holder.addSubview(line);
         },
         ""},
    };
    for (const Case& c : cases) {
        auto holder = View::make(Screen::mainScreen().bounds());
        holder->setBackgroundColor(Color::whiteColor());
        c.fill(*holder);
        auto title = barTitle();
        auto window = showScreen(holder, title);
        expectOneFinding(c.what, c.expected);
        window->setHidden(true);
    }
}

// The screens a person spends most time on, with what they hold: the hall, the room with 30
// lines of public chat, a conversation, the recharge page. Drawn without a crossed box; with
// CORVINA_SHOTS set, the pictures are kept there.
TEST_F(Gallery, TheBusiestScreensAsAPersonSeesThem) {
    DemoPeers peers;
    std::string error;
    ASSERT_TRUE(peers.install(error)) << error;
    peers.listRooms("127.0.0.1", 9);
    registerProgramScreens();
    std::vector<ScreenGallery::Shot> shots;
    shots.push_back(ScreenGallery::show("HallViewControl"));
    auto room = NavigationController::initWithRootViewController(ScreenRegistry::makeViewController("AnchorView"));
    shots.push_back(ScreenGallery::showRoot("AnchorView", room, [] {
        for (int i = 1; i <= 30; ++i) {
            platform::NotificationCenter::defaultCenter().post(
                "PublicMessage",
                fmt::format("<font style=\"color:#4f6b8f\">用户{}</font> 对 所有人 说: 第{}句，晚上好<BR>", i, i));
        }
    }));
    auto buddy = std::make_shared<OffMsgListItem>();
    buddy->fromUid = DemoPeers::kPartnerNumber;
    buddy->roomid = 7001;
    buddy->strFromNickName = DemoPeers::kPartnerName;
    buddy->state = 1;
    auto chat = OffChatViewController::initWithNibNameBundle();
    chat->setBuddy(buddy);
    auto list = NavigationController::initWithRootViewController(std::make_shared<ViewController>());
    custom::applyStandardBarStyle(*list);
    shots.push_back(ScreenGallery::showRoot("OffChatViewController", list, [&] {
        list->pushViewControllerAnimated(chat, false);
        platform::RunLoop::main().runUntil([&] { return chat->historyLoaded(); }, std::chrono::seconds(5));
        for (const char* line : {"你好，今晚来房间吗？", "好的，八点见"}) {
            chat->sending().inputTextView()->setText(line);
            chat->sending().sendMessage_Click();
        }
    }));
    shots.push_back(ScreenGallery::show("AppleIAPViewController"));
    const char* keep = std::getenv("CORVINA_SHOTS");
    for (const auto& shot : shots) {
        ASSERT_TRUE(shot.picture) << shot.name;
        for (const std::string& finding : shot.findings)
            EXPECT_EQ(finding.find("crossed box"), std::string::npos) << shot.name << ": " << finding;
        if (keep != nullptr)
            platform::writeFileAtomically(fs::path(keep) / (shot.name + ".png"), shot.picture->pngData());
    }
}
