// The profile screen against the loopback web peer: its two modes, loading another user's
// profile, saving the nickname, the birthday row and picker, and the header figures.
#include "ProfileTestSupport.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"

#include "core/web/InterWebView.h"
#include "personal/profile/LevelProgress.h"
#include "personal/profile/ParallaxScrollView.h"
#include "personal/profile/header/PersonalInfoHeader.h"
#include "platform/foundation/Charset.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/controllers/ImagePickerController.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/render/ViewRenderer.h"
#include "platform/ui/views/Screen.h"
#include "shell/ShellTexts.h"
#include "shell/views/WDActionSheet.h"
#include "support/ScopedTimeZone.h"

using namespace platform::ui;

namespace {

// Account level and debate level differ here (level 11, tlevel 1), so a screen that mixes up the
// two fails: the header must read LV1 with 10/20 from tlevel and tScore. The remaining values come
// back as row texts in the tests below, for example birthday 19900101 as "1990-01-01" and atCount
// 3 as "关注:3".
constexpr const char* kOwnProfile =
    R"({"id":10086,"login_name":"alice","screen_name":"小明","birthday":19900101,"gender":1,)"
    R"("province":"广东","city":"深圳","level":11,"point":400,"ownscore":9,"atCount":3,"fansCount":5,)"
    R"("tlevel":1,"tScore":10})";

// The number goes in as it is, with no padding or check, so a test can store faulty birthdays such
// as 123. The record leaves out gender, place and figures; tests that use it cannot rely on those
// rows.
std::string withBirthday(int64_t birthday) {
    return R"({"id":10086,"login_name":"alice","screen_name":"小明","birthday":)" + std::to_string(birthday) + "}";
}

}  // namespace

// Birthdays are calendar days, so the time zone is pinned and the machine's own zone cannot shift
// a formatted or parsed day. As a member it is set after the ProfileTest constructor has built the
// main window, and before the test body runs.
struct PersonalInfoTest : ProfileTest {
    testsupport::ScopedTimeZone zone{"Asia/Shanghai"};

    // The password "secret" has to equal the default password of signIn, because the peer refuses
    // a load whose password differs (see LoadFailuresToast). Sign-in and the peer's record both
    // come before openLoaded, which sends the load and returns once a user name or a new toast
    // appears.
    void openOwn(const std::string& json = kOwnProfile, bool fromMenu = true) {
        signIn("10086");
        setOwnProfile(10086, "secret", json);
        openLoaded("10086", "10086", fromMenu);
    }
    // Works only while the right button is the save button, that is after openOwn with a signed-in
    // user who is not a guest. It returns without waiting for an answer, so the caller waits for
    // the request or the toast.
    void save(const std::string& name) {
        screen->txtScreenName()->setText(name);
        UiTesting::tap(screen->rightBtn());
    }
};

// Each case gives the ids, the way in and what must follow. Equal ids opened from the menu give 4
// sections and the log-out button; the same ids on a pushed screen give 3 and no button; empty or
// different ids give 2, even from the menu.
TEST_F(PersonalInfoTest, ModesGiveTheirSectionsAndTheLogOutFooter) {
    struct Case {
        std::string selfId, otherId;
        bool fromMenu;
        int sections;
        bool logOut;
    };
    const std::vector<Case> cases = {{"10086", "10086", true, 4, true},
                                     {"10086", "10086", false, 3, false},
                                     {"", "", true, 2, false},
                                     {"20001", "10086", true, 2, false}};
    signIn("10086");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selfId + "/" + c.otherId + (c.fromMenu ? " from the menu" : ""));
        // Uses open and not openLoaded: no profile is set on the peer here, and the layout must be
        // right before any record is shown. That is also why the right button is still expected to
        // be hidden.
        open(c.selfId, c.otherId, c.fromMenu);
        EXPECT_EQ(screen->navigationItem().title(), "管理");
        EXPECT_EQ(screen->tableView()->numberOfSections(), c.sections);
        EXPECT_EQ(screen->logOutButton() != nullptr, c.logOut);
        EXPECT_TRUE(screen->rightBtn()->isHidden());
        EXPECT_TRUE(navigation->isNavigationBarHidden());
        EXPECT_EQ(platform::ui::Application::sharedApplication().statusBarStyle(), 1);
    }
    // Rows of 40 points; section 2 and 3 headers.
    EXPECT_EQ(screen->tableView()->rectForRowAtIndexPath({1, 2}).height(), 40);
}

// Follows one record from the peer to every part of the screen: name field, value rows, header
// figures and disclosure marks. valueButton takes section and row, so (2, 3) is the fourth row of
// the third section.
TEST_F(PersonalInfoTest, OwnProfileShowsTheRecordAndTheSaveButton) {
    openOwn();
    EXPECT_EQ(screen->userName()->text(), "alice");
    EXPECT_EQ(screen->txtScreenName()->text(), "小明");
    EXPECT_TRUE(screen->txtScreenName()->isEnabled());
    EXPECT_EQ(screen->txtScreenName()->returnKeyType(), ReturnKeyType::Done);
    EXPECT_FALSE(screen->rightBtn()->isHidden());
    // Type 0 goes with the save picture. The same button serves as the follow button on another
    // user's profile, where the type is 2, so type and picture are checked together.
    EXPECT_EQ(screen->rightBtnType(), 0);
    EXPECT_EQ(imageName(screen->rightBtn()), "personInfoSaveBtn.png");
    EXPECT_EQ(title(screen->valueButton(1, 0)), "男");
    EXPECT_EQ(imageName(screen->valueButton(1, 0)), "genderM.png");
    EXPECT_EQ(title(screen->valueButton(1, 1)), "1990-01-01");
    EXPECT_EQ(title(screen->valueButton(1, 2)), "广东 深圳");
    EXPECT_EQ(title(screen->valueButton(2, 0)), "alice");
    EXPECT_EQ(title(screen->valueButton(2, 1)), "10086");
    EXPECT_EQ(title(screen->valueButton(2, 2)), "VIP1");
    EXPECT_EQ(title(screen->valueButton(2, 3)), "400");
    EXPECT_EQ(imageName(screen->valueButton(2, 3)), "rechargeBtn.png");
    EXPECT_EQ(title(screen->valueButton(2, 4)), "9");
    EXPECT_TRUE(screen->valueButton(2, 3)->isEnabled());
    // The header figures.
    EXPECT_EQ(screen->followLabel()->text(), "关注:3");
    EXPECT_EQ(screen->fansLabel()->text(), "粉丝:5");
    EXPECT_EQ(title(screen->levelButton()), "辩论LV1");  // the debate level, told apart from the account's
    EXPECT_EQ(screen->progressLabel()->text(), "10/20");
    // The bar's width is the score's share of the level's range, out of 200 points: 10 / 20 * 200
    // = 100.
    EXPECT_DOUBLE_EQ(screen->progressBar()->frame().width(), 100);
    // A full bar (200 points) ends inside the screen: it started too far right and ran past it
    // from four fifths of a level on.
    const Rect bar = screen->progressBar()->convertRectToView(screen->progressBar()->bounds(), nullptr);
    // Checks the bar's start plus its full width, not its present right edge. At 100 points the
    // bar is half full and could fit on the screen even if a full one did not.
    EXPECT_LE(bar.minX() + LevelProgress::kFullWidth, Screen::mainScreen().bounds().width());
    // Disclosure marks on the nickname, birthday and section 3 rows only.
    auto cell = [&](int s, int r) { return screen->tableView()->cellForRowAtIndexPath({s, r}); };
    EXPECT_EQ(cell(0, 0)->accessoryType(), TableViewCellAccessoryType::DisclosureIndicator);
    EXPECT_EQ(cell(1, 1)->accessoryType(), TableViewCellAccessoryType::DisclosureIndicator);
    EXPECT_EQ(cell(1, 0)->accessoryType(), TableViewCellAccessoryType::None);
    EXPECT_EQ(cell(3, 1)->accessoryType(), TableViewCellAccessoryType::DisclosureIndicator);
}

// The guest flag decides here, not the ids: the ids are equal and the screen comes from the menu,
// which gives a normal user the log-out button and an editable name. The record itself still
// loads, since the password matches, so "alice" is shown although the viewer signed in as
// "guest1".
TEST_F(PersonalInfoTest, GuestViewerCannotEditAndGetsNoRightButton) {
    signIn("10086", "guest1", "secret", true);
    setOwnProfile(10086, "secret", kOwnProfile);
    openLoaded("10086", "10086", true);
    EXPECT_EQ(screen->userName()->text(), "alice");
    EXPECT_FALSE(screen->txtScreenName()->isEnabled());
    // Gender, birthday, the 400-point row with the recharge picture, and both rows of the last
    // section: each of them must be disabled for a guest.
    for (const auto& at : std::vector<std::pair<int, int>>{{1, 0}, {1, 1}, {2, 3}, {3, 0}, {3, 1}})
        EXPECT_FALSE(screen->valueButton(at.first, at.second)->isEnabled());
    EXPECT_TRUE(screen->rightBtn()->isHidden());
    EXPECT_EQ(screen->logOutButton(), nullptr);
}

TEST_F(PersonalInfoTest, AnotherUsersProfileShowsThatUserAndTheFollowState) {
    peers::UserRoutes::User shown{"20001", 2, 3, "", "小红"};
    shown.loginName = "hong";
    shown.atState = 1;
    users.setUser(shown);
    peers::UserRoutes::User viewer{"10086", 1, 1, "", "小明"};
    users.setUser(viewer);
    signIn("10086");
    // The first id is the profile to show and the second the viewer, whatever the parameter names
    // suggest: the request carries them as uid 20001 and tid 10086, and the screen then shows
    // "hong".
    openLoaded("20001", "10086", false);
    const auto sent = web.waitPath(peers::UserRoutes::kUserInfoPath);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->queryValue("uid"), "20001");
    EXPECT_EQ(sent->queryValue("tid"), "10086");
    EXPECT_EQ(screen->userName()->text(), "hong");
    EXPECT_EQ(screen->txtScreenName()->text(), "小红");
    EXPECT_EQ(title(screen->valueButton(1, 0)), "女");
    EXPECT_FALSE(screen->txtScreenName()->isEnabled());
    EXPECT_FALSE(screen->valueButton(1, 1)->isEnabled());
    EXPECT_EQ(screen->rightBtnType(), 2);
    EXPECT_EQ(imageName(screen->rightBtn()), "personInfoFollowingBtn.png");
    // With state 1 the viewer already follows this user, so a tap must answer with a toast alone.
    // The request count proves that no second follow was sent.
    UiTesting::tap(screen->rightBtn());
    EXPECT_TRUE(toastShown(PersonalInfo::kAlreadyFollowing));
    EXPECT_EQ(web.requestCount(peers::ConcernRoutes::kConcernPath), 0u);

    // The other states.
    for (const auto& [state, picture] :
         std::vector<std::pair<int, std::string>>{{0, "personInfoFollowBtn.png"}, {2, "personInfoFollowEach.png"}}) {
        // The peer gets the new state before the screen is opened again, because the button's
        // picture is chosen from the loaded answer. Each pass builds a new screen, so no picture
        // is carried over from the state before.
        shown.atState = state;
        users.setUser(shown);
        openLoaded("20001", "10086", false);
        EXPECT_EQ(imageName(screen->rightBtn()), picture);
    }
    // Each picture lies inside the button and the button inside the screen (the wider follow
    // pictures ran past the screen's right edge).
    for (const int state : {0, 1, 2}) {
        SCOPED_TRACE(state);
        shown.atState = state;
        users.setUser(shown);
        openLoaded("20001", "10086", false);
        const auto button = screen->rightBtn();
        const auto image = button->imageForState(ControlStates::Normal);
        ASSERT_TRUE(image);
        // Two separate conditions: the button must be at least as wide as its picture, and the
        // button's own edges, converted to window coordinates, must lie between 0 and the screen's
        // width. Either alone would let a wide picture stick out.
        EXPECT_GE(button->frame().width(), image->size().width);
        const Rect inWindow = button->convertRectToView(button->bounds(), nullptr);
        EXPECT_GE(inWindow.minX(), 0);
        EXPECT_LE(inWindow.maxX(), Screen::mainScreen().bounds().width());
    }
    shown.atState = 2;
    users.setUser(shown);
    openLoaded("20001", "10086", false);
    UiTesting::tap(screen->rightBtn());
    EXPECT_TRUE(toastShown(PersonalInfo::kFollowingEachOther));
}

// Three ways a load can fail, each with its own message: the server refuses the password and its
// text is shown, the reply cannot be read as a profile, or there is no network. In the first two
// the user name stays empty, so openLoaded returns on the new toast.
TEST_F(PersonalInfoTest, LoadFailuresToast) {
    signIn("10086");
    setOwnProfile(10086, "other", kOwnProfile);  // the password does not match
    openLoaded("10086", "10086", true);
    EXPECT_TRUE(toastShown("用户名或密码错误"));
    EXPECT_TRUE(screen->rightBtn()->isHidden());

    profiles.setLoadReply("<html>busy</html>");
    openLoaded("10086", "10086", true);
    EXPECT_TRUE(toastShown(texts::kProfileFailed));

    // Without network: the standard alert, nothing sent.
    platform::Reachability::shared().setStatus(platform::Reachability::Status::NotReachable);
    // Counted after the two loads above, so the later comparison sees just what the offline
    // attempt adds. The screen is then opened with open, because openLoaded waits for a name or a
    // toast and this path gives an alert.
    const size_t sent = web.requestCount(peers::ProfileRoutes::kLoadPath);
    open("10086", "10086", true);
    drain();
    auto alert = std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "对不起，网络连接失败，请检查网络");
    EXPECT_EQ(web.requestCount(peers::ProfileRoutes::kLoadPath), sent);
}

// Left while its profile still loads, the screen takes its loading indicator with it: the
// screen below stays usable.
TEST_F(PersonalInfoTest, LeavingWhileLoadingTakesTheIndicatorAlong) {
    // The screen is pushed, not opened from the menu, so that there is a screen below to go back
    // to. open returns after the load was started but without waiting for its answer, which leaves
    // the indicator up for the first check.
    signIn("10086");
    setOwnProfile(10086, "secret", kOwnProfile);
    open("10086", "10086", false);
    ASSERT_FALSE(UiTesting::findByClass("ProgressHUD").empty());
    navigation->popViewControllerAnimated(false);
    drain();
    EXPECT_TRUE(UiTesting::findByClass("ProgressHUD").empty());
    // Popping the screen does not end the matter: the fixture's screen pointer keeps it alive, and
    // the answer may still arrive. Once the request has reached the peer and the queue is drained,
    // no indicator may have come back.
    ASSERT_TRUE(runUntil([&] { return web.requestCount(peers::ProfileRoutes::kLoadPath) >= 1; }));
    drain();
    EXPECT_TRUE(UiTesting::findByClass("ProgressHUD").empty());
}

// Refused names come first, so that a request count of 0 proves the checks run before sending.
// Accepted names follow, one at the limit in Latin letters and one in Chinese characters.
TEST_F(PersonalInfoTest, NicknameChecksAndSaving) {
    openOwn();
    struct Case {
        std::string name, toast;
    };
    // The limit is on the measure tested in NicknameLengthMeasure, not on the number of
    // characters: 21 Latin letters are refused and 20 pass, while in Chinese eleven characters are
    // already too long and ten pass.
    const std::vector<Case> refused = {{"", PersonalInfo::kEmptyName},
                                       {" abc", PersonalInfo::kBlankFirst},
                                       {"一二三四五六七八九十亿", PersonalInfo::kNameTooLong},
                                       {std::string(21, 'a'), PersonalInfo::kNameTooLong}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        save(c.name);
        EXPECT_TRUE(toastShown(c.toast));
    }
    EXPECT_EQ(web.requestCount(peers::ProfileRoutes::kUpdatePath), 0u);

    const std::string name(20, 'b');
    save(name);
    const auto sent = web.waitPath(peers::ProfileRoutes::kUpdatePath);
    ASSERT_TRUE(sent);
    // The form is sent in GB18030, so each part is decoded before comparing. "missing" means the
    // part was not in the form and "?" that its bytes could not be decoded, which keeps the two
    // failures apart in the test output.
    auto part = [&](const char* key) {
        const auto* p = sent->part(key);
        return p ? platform::toUtf8(p->content, platform::TextEncoding::Gb18030).value_or("?") : "missing";
    };
    EXPECT_EQ(part("uid"), "10086");
    EXPECT_EQ(part("name"), name);
    // Only the nickname was changed, yet birthday, gender and place go along with the values that
    // were loaded. A save sends the record as a whole.
    EXPECT_EQ(part("birthday"), "19900101");
    EXPECT_EQ(part("gender"), "1");
    EXPECT_EQ(part("province"), "广东");
    EXPECT_EQ(part("city"), "深圳");
    // The record's success (no message) is a success.
    ASSERT_TRUE(waitToast(PersonalInfo::kSaved));
    EXPECT_EQ(UserStatus::getGlobalUserStatus()->nickname(), name);
    EXPECT_EQ(web.requestCount(peers::AvatarRoutes::kPath), 0u);  // no new avatar

    // Ten Chinese characters pass.
    save("一二三四五六七八九十");
    // The last argument picks the request by position from 0, so 1 waits for the second update.
    // The refused names sent none, which makes this the save of the ten characters.
    ASSERT_TRUE(web.waitPath(peers::ProfileRoutes::kUpdatePath, std::chrono::seconds(10), 1));
}

// In the answers that can be read, the reason text decides and not the result field, which is
// "false" in each. "修改资料成功" counts as saved, the database timeout is replaced by the general
// failure text, and another reason is shown word for word. An unreadable reply has its own
// message.
TEST_F(PersonalInfoTest, UpdateAnswers) {
    openOwn();
    struct Case {
        std::string reply, toast;
        bool nickname;
    };
    const std::vector<Case> cases = {
        {R"({"code":"A00006","data":{"result":"false","reason":"连接数据库超时"}})", PersonalInfo::kSaveFailed, false},
        {R"({"code":"A00006","data":{"result":"false","reason":"昵称已存在"}})", "昵称已存在", false},
        {R"({"code":"A00006","data":{"result":"false","reason":"修改资料成功"}})", PersonalInfo::kSaved, true},
        {"not json", PersonalInfo::kSaveError, false}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // Cleared before each case, so has_value tells whether this very answer stored the
        // nickname. Without it, the name kept by the successful case would still be there when the
        // unreadable reply is checked.
        UserStatus::getGlobalUserStatus()->setNickname(std::nullopt);
        profiles.setUpdateReply(c.reply);
        const std::string name = "name" + std::to_string(n++);
        save(name);
        ASSERT_TRUE(waitToast(c.toast));
        EXPECT_EQ(UserStatus::getGlobalUserStatus()->nickname().has_value(), c.nickname);
    }
}

// Calls the text field's delegate directly. A text of spaces and line breaks counts as empty and
// is refused; a good one is kept in the screen's user record, and the server hears nothing until
// the save button is tapped.
TEST_F(PersonalInfoTest, ReturnKeyKeepsTheTextWithoutSending) {
    openOwn();
    auto field = screen->txtScreenName();
    field->setText(" \n ");
    EXPECT_FALSE(screen->edit().textFieldShouldReturn(*field));
    EXPECT_TRUE(toastShown(PersonalInfo::kEmptyName));
    field->setText("新名字");
    EXPECT_TRUE(screen->edit().textFieldShouldReturn(*field));
    EXPECT_EQ(screen->user()->screenName, "新名字");
    drain();
    EXPECT_EQ(web.requestCount(peers::ProfileRoutes::kUpdatePath), 0u);
}

TEST_F(PersonalInfoTest, NicknameLengthMeasure) {
    struct Case {
        std::string text;
        int measure;
    };
    // The expected figures equal the number of non-zero bytes of the text in UTF-16. 小 (5C0F)
    // gives 2 and é (00E9) 1; Ā (0100) also gives 1, its low byte being zero, and 😀 (D83D DE00)
    // gives 3. A plain count of characters or of UTF-8 bytes would not match these cases.
    const std::vector<Case> cases = {{"", 0}, {"abc", 3}, {"小明", 4}, {"é", 1}, {"Ā", 1}, {"😀", 3}};
    for (const auto& c : cases) EXPECT_EQ(PersonalInfoEdit::convertToInt(c.text), c.measure) << c.text;
}

TEST_F(PersonalInfoTest, BirthdayRowText) {
    struct Case {
        int64_t birthday;
        std::string text;
        bool faulty;
    };
    // The number of digits decides. One digit means no birthday and leaves the row blank without
    // complaint; 3 or 5 digits are blank and faulty; 6 digits give year and month with an empty
    // day, "1990-01-"; 8 digits give the full date.
    const std::vector<Case> cases = {{0, "", false},
                                     {7, "", false},
                                     {123, "", true},
                                     {12345, "", true},
                                     {199001, "1990-01-", false},
                                     {19900101, "1990-01-01", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.birthday);
        EXPECT_EQ(PersonalInfoEdit::birthdayText(c.birthday), std::make_pair(c.text, c.faulty));
    }
}

TEST_F(PersonalInfoTest, BirthdayPickerStartsAtTheStoredDayAndSendsNothing) {
    const platform::DateFormatter day("yyyy-MM-dd");
    struct Case {
        int64_t stored;
        std::string row, start;
        bool toast;
    };
    // The first three cases all start at 1990-01-01, either as the fallback for a missing or
    // faulty day or as the stored day itself. The last one, 2001-02-03, is what shows that the
    // picker really takes the stored day.
    const std::vector<Case> cases = {{0, "", "1990-01-01", false},
                                     {123, "", "1990-01-01", true},
                                     {19900101, "1990-01-01", "1990-01-01", false},
                                     {20010203, "2001-02-03", "2001-02-03", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Toasts pile up over the passes of this loop, so the bad-birthday texts are counted
        // before and after loading. Looking for the text alone would find the one from the 123
        // case again in each later pass.
        const auto before = toastTexts();
        const auto badBefore = std::count(before.begin(), before.end(), PersonalInfo::kBadBirthday);
        openOwn(withBirthday(c.stored));
        EXPECT_EQ(title(screen->valueButton(1, 1)), c.row);
        const auto texts = toastTexts();
        EXPECT_EQ(std::count(texts.begin(), texts.end(), PersonalInfo::kBadBirthday) > badBefore, c.toast);
        UiTesting::tap(screen->valueButton(1, 1));
        const auto sheets = UiTesting::findByClass("WDActionSheet");
        // Each pass opens one sheet, so a count of 1 also shows that the sheet of the pass before
        // is gone. The number picker that the sheet holds besides the date picker must be hidden.
        ASSERT_EQ(sheets.size(), 1u);
        auto sheet = std::static_pointer_cast<WDActionSheet>(sheets.front());
        ASSERT_TRUE(sheet->num_picker());
        EXPECT_TRUE(sheet->num_picker()->isHidden());
        const auto pickers = UiTesting::findByClass("DatePicker");
        ASSERT_EQ(pickers.size(), 1u);
        auto picker = std::static_pointer_cast<DatePicker>(pickers.front());
        EXPECT_EQ(day.format(picker->date()), c.start);
        EXPECT_EQ(picker->datePickerMode(), DatePicker::Mode::Date);
        EXPECT_EQ(day.format(*picker->minimumDate()), "1951-01-01");
        picker->pickDate(*day.parse("1985-06-07"));
        sheet->finishSegmentAction(sheet->finishSegment());
        drain();
        // The day is kept as one number in the form year, month, day: 1985-06-07 becomes 19850607.
        // Finishing the sheet changes the record and the row, but sends nothing; the next save
        // takes the number from the record.
        EXPECT_EQ(screen->user()->birthday, 19850607);
        EXPECT_EQ(title(screen->valueButton(1, 1)), "1985-06-07");
    }
    EXPECT_EQ(web.requestCount(peers::ProfileRoutes::kUpdatePath), 0u);
    // The next save carries it.
    save("alice2");
    const auto sent = web.waitPath(peers::ProfileRoutes::kUpdatePath);
    ASSERT_TRUE(sent);
    ASSERT_TRUE(sent->part("birthday"));
    EXPECT_EQ(sent->part("birthday")->content, "19850607");
}

// The birthday sheet shows the stored day on wheels below its 取消 and 完成 (year, month and day, as the
// phone shows a date picker of dates); a drag turns a wheel, and 完成 keeps the day the wheels show.
TEST_F(PersonalInfoTest, TheBirthdayWheelsShowTheStoredDayAndTurnUnderTheFinger) {
    openOwn();
    UiTesting::tap(screen->valueButton(1, 1));
    advance(1);  // the sheet has risen
    drain();
    const auto pickers = UiTesting::findByClass("DatePicker");
    ASSERT_EQ(pickers.size(), 1u);
    auto picker = std::static_pointer_cast<DatePicker>(pickers.front());
    auto sheet = std::static_pointer_cast<WDActionSheet>(UiTesting::findByClass("WDActionSheet").front());
    for (const char* text : {"1990年", "1月", "1日"}) EXPECT_EQ(UiTesting::findByText(text).size(), 1u) << text;

    // On the screen: the wheels lie below the sheet's buttons, inside its panel and the screen, and draw ink across
    // the middle of each third (the year, the month and the day).
    const platform::ui::Rect box = picker->convertRectToView(picker->bounds(), nullptr);
    const platform::ui::Rect panel =
        sheet->backGroundView()->convertRectToView(sheet->backGroundView()->bounds(), nullptr);
    const platform::ui::Rect finish =
        sheet->finishSegment()->convertRectToView(sheet->finishSegment()->bounds(), nullptr);
    EXPECT_GE(box.minY(), finish.maxY());
    EXPECT_LE(box.maxY(), panel.maxY());
    EXPECT_LE(box.maxY(), platform::ui::Screen::mainScreen().bounds().height());
    EXPECT_EQ(box.width(), panel.width());
    // Looks at the drawn picture, because the frames checked above would be right even if the
    // wheels drew nothing. Positions are in points and pixelAt takes pixels, hence the factor
    // scale.
    const auto picture = ViewRenderer::renderScreen();
    ASSERT_TRUE(picture && picture->hasPixels());
    const double scale = platform::ui::Screen::mainScreen().scale();
    for (int third = 0; third < 3; ++third) {
        SCOPED_TRACE(third);
        // Counts dark samples, with red, green and blue all below 80, in a strip 24 points high
        // around the middle of the wheels. Samples lie half a point apart, so at scale 1 a pixel
        // is counted about four times; the limit of 20 is in samples, not pixels.
        int ink = 0;
        const double middle = box.midY();
        for (double y = middle - 12; y < middle + 12; y += 0.5)
            for (double x = box.minX() + box.width() * third / 3; x < box.minX() + box.width() * (third + 1) / 3;
                 x += 0.5) {
                const Rgba p = picture->pixelAt(static_cast<int>(x * scale), static_cast<int>(y * scale));
                ink += p.r < 80 && p.g < 80 && p.b < 80;
            }
        EXPECT_GT(ink, 20);
    }

    // A drag down the year wheel by one row shows the year before; one up the day wheel by two rows, the 3rd.
    const double row = DatePicker::kRowHeight;
    // The x positions are the middles of the first and last third: 1/6 of the width for the year
    // and 5/6 for the day. One row down turns 1990 to 1989, two rows up turn day 1 to 3, and the
    // month stays, giving 1989-01-03.
    UiTesting::drag(picker, {box.width() / 6, box.height() / 2 - 10}, {box.width() / 6, box.height() / 2 - 10 + row});
    UiTesting::drag(picker, {box.width() * 5 / 6, box.height() / 2 + 20},
                    {box.width() * 5 / 6, box.height() / 2 + 20 - 2 * row});
    EXPECT_EQ(platform::DateFormatter("yyyy-MM-dd").format(picker->date()), "1989-01-03");
    for (const char* text : {"1989年", "1月", "3日"}) EXPECT_EQ(UiTesting::findByText(text).size(), 1u) << text;
    EXPECT_TRUE(UiTesting::tap(sheet->finishSegment()));
    drain();
    EXPECT_EQ(screen->user()->birthday, 19890103);
    EXPECT_EQ(title(screen->valueButton(1, 1)), "1989-01-03");
    // The sheet needs time to go down after the tap, so the clock is moved on before checking that
    // it has left the screen.
    advance(1);
    drain();
    EXPECT_TRUE(UiTesting::findByClass("WDActionSheet").empty());
}

TEST_F(PersonalInfoTest, LevelProgressFigures) {
    struct Case {
        int level;
        int64_t score;
        std::string text;
        double width;
        bool bar;
    };
    // Width is score / range * 200: for level 9, 500 / 2000 * 200 = 50. It is not cut off at the
    // full width, so 40 of 20 gives 400. Level 10 is "max" with a full bar whatever the score, and
    // levels 0 and 11 have neither text nor bar.
    const std::vector<Case> cases = {{1, 10, "10/20", 100, true}, {9, 500, "500/2000", 50, true},
                                     {10, 7, "max", 200, true},   {1, 40, "40/20", 400, true},
                                     {5, 0, "0/400", 0, true},    {11, 5, "", 0, false},
                                     {0, 5, "", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        const auto progress = LevelProgress::forLevel(c.level, c.score);
        EXPECT_EQ(progress.text, c.text);
        EXPECT_DOUBLE_EQ(progress.width, c.width);
        EXPECT_EQ(progress.hasBar, c.bar);
    }
}

TEST_F(PersonalInfoTest, HeaderPictureLagsWhilePulledDown) {
    openOwn();
    auto scroll = screen->parallaxScrollView();
    ASSERT_EQ(scroll->parallaxView(), screen->viewHeader());
    EXPECT_EQ(screen->viewHeader()->image()->name(), "personInfoBg.png");
    // A negative offset means the page is pulled down. The header then follows at half the
    // distance, -40 * 0.5 = -20; for an offset above zero the factor is 0 and the header stays at
    // 0.
    scroll->setContentOffset({0, -40});
    EXPECT_DOUBLE_EQ(scroll->parallaxFactorY(), 0.5);
    EXPECT_DOUBLE_EQ(screen->viewHeader()->frame().y(), -20);
    scroll->setContentOffset({0, 30});
    EXPECT_DOUBLE_EQ(scroll->parallaxFactorY(), 0);
    EXPECT_DOUBLE_EQ(screen->viewHeader()->frame().y(), 0);
}

// A drag pushes the content up under the top of the header picture, which stays behind the
// status bar and the back and save buttons: that band of the screen looks as it does at rest,
// however far the page is scrolled, so no row shows through the status bar or under a button.
TEST_F(PersonalInfoTest, ScrolledContentStaysBelowTheStatusBar) {
    openOwn();
    auto scroll = screen->parallaxScrollView();
    const double scale = Screen::mainScreen().scale();
    const int width = static_cast<int>(Screen::mainScreen().bounds().width() * scale);
    const int rows = static_cast<int>(PersonalInfoHeader::kPinnedHeight * scale);
    ASSERT_GE(PersonalInfoHeader::kPinnedHeight, ViewRenderer::kStatusBarHeight);
    // Takes the pixels of the pinned band over the full screen width, row by row, so two bands can
    // be compared by index. It returns an empty list if nothing could be drawn, which the size
    // check on atRest turns into a failure instead of a comparison of nothing.
    auto band = [&] {
        const auto picture = ViewRenderer::renderScreen();
        std::vector<Rgba> pixels;
        if (!picture || !picture->hasPixels()) return pixels;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < width; ++x) pixels.push_back(picture->pixelAt(x, y));
        return pixels;
    };
    const auto atRest = band();
    ASSERT_EQ(atRest.size(), static_cast<size_t>(width * rows));
    // The avatar's top into the band, the header past it, and beyond the end (springing back).
    for (const double distance : {60.0, 150.0, 480.0}) {
        SCOPED_TRACE(distance);
        // Back to the top before each drag, so the expected offset is the drag's own distance and
        // not the sum of the drags so far. A drag past the end must settle at the maximum offset,
        // hence the min below.
        scroll->setContentOffset({0, 0});
        UiTesting::drag(scroll, {160, 520}, {160, 520 - distance});
        drain();
        EXPECT_DOUBLE_EQ(scroll->contentOffset().y, std::min(distance, scroll->maximumContentOffset().y));
        const auto now = band();
        ASSERT_EQ(now.size(), atRest.size());
        size_t changed = 0;
        for (size_t i = 0; i < now.size(); ++i) changed += now[i] != atRest[i];
        EXPECT_EQ(changed, 0u);
    }
}

TEST_F(PersonalInfoTest, LevelFigureOpensTheLevelPage) {
    // The route has to exist before the tap, since the tap opens the web screen that asks for this
    // path.
    web.route("/uplevel.htm", peers::WebReply::text("<html><title>等级</title></html>", "text/html"));
    openOwn();
    UiTesting::tap(screen->levelButton());
    auto top = navigation->topViewController();
    ASSERT_EQ(top->className(), "InterWebView");
    advance(PersonalInfo::kLateCall);
    EXPECT_TRUE(web.waitPath("/uplevel.htm"));
}
