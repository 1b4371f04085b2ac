// The profile screen: views, loading and showing the profile, the table.
#include "personal/profile/PersonalInfo.h"
#include "personal/profile/account/PersonalInfoAccount.h"
#include "personal/profile/avatar/PersonalInfoAvatar.h"
#include "personal/profile/edit/PersonalInfoEdit.h"
#include "personal/profile/follow/PersonalInfoFollow.h"
#include "personal/profile/header/PersonalInfoHeader.h"

#include "core/models/BKUser.h"
#include "core/session/UserStatus.h"
#include "personal/profile/ParallaxScrollView.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/WebImageView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "shell/ShellTexts.h"
#include "shell/common/ViewControllerCustom.h"

#include <charconv>
#include <chrono>

using namespace platform::ui;

namespace {

// Shared by the nickname field and the value buttons, so that the values line up from row to row.
// It ends at 5 + 30 = 35, inside the 40-point row (kRowHeight).
const Rect kValueFrame{100, 5, 190, 30};

// Reads the leading digits and ignores the parse result: "12ab" gives 12, while empty text, text
// without a leading number and a number too large for 64 bits give 0.
int64_t toInt64(const std::string& text) {
    int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

std::shared_ptr<PersonalInfo> PersonalInfo::make() { return std::make_shared<PersonalInfo>(); }

// The parts receive the screen while it is still being constructed. They are declared last in the
// class, so the other fields are ready by then, and they are destroyed before the views those
// fields hold. self() does not work yet at this point, as no shared_ptr owns the object.
PersonalInfo::PersonalInfo()
    : m_edit(std::make_unique<PersonalInfoEdit>(*this)),
      m_follow(std::make_unique<PersonalInfoFollow>(*this)),
      m_account(std::make_unique<PersonalInfoAccount>(*this)),
      m_avatar(std::make_unique<PersonalInfoAvatar>(*this)),
      m_header(std::make_unique<PersonalInfoHeader>(*this)) {}

// Defined here and not in the header because unique_ptr needs the complete part classes to delete
// them, and the header only forward-declares them.
PersonalInfo::~PersonalInfo() = default;

// Needs a shared_ptr that already owns the screen, so it must not be called from the constructor
// or the destructor. Callbacks turn the result into a weak pointer so that they do not keep a
// closed screen alive.
std::shared_ptr<PersonalInfo> PersonalInfo::self() {
    return std::static_pointer_cast<PersonalInfo>(shared_from_this());
}

bool PersonalInfo::isGuest() const { return UserStatus::getGlobalUserStatus()->isGuest(); }

// The one condition for editing: it enables the value buttons and the nickname field and decides
// whether rows get their arrow. A guest looking at the own profile can therefore only read it.
bool PersonalInfo::rowsEnabled() const { return m_isSelfPersonInfo && !isGuest(); }

// Opening ------------------------------------------------------------------------------

void PersonalInfo::loadView() { setView(View::make(Screen::mainScreen().bounds())); }

void PersonalInfo::viewDidLoad() {
    // Ids that are not set do not make an own profile.
    m_isSelfPersonInfo = !m_selfId.empty() && m_selfId == m_otherId;
    view()->setBackgroundColor(custom::setViewControlBackGroundColor(*this));
    custom::customTitle(*this, kTitle);

    // The position of a title is the row's identity: the keys in buildValueViews, the lookups in
    // refreshValues, the section titles and the arrow rule use the same section and row numbers. A
    // row inserted or moved here must be moved there too. The list has two sections for another
    // user, three for the own profile and four when that was opened from the side menu.
    m_dataList = {{"昵称"}, {"性别", "生日", "地区"}};
    if (m_isSelfPersonInfo) {
        m_dataList.push_back({"帐号", "IDX", "等级", "币", "积分"});
        if (m_isFromMenuView) m_dataList.push_back({texts::kChangePassword, texts::kSwitchAccount});
    }

    // The header comes first because it supplies the scroll view the table is added to below. The
    // value views come after m_dataList is filled, as they are made only for sections it contains.
    m_header->build();
    buildValueViews();

    // The height starts at 0 and is set by layoutContent once the rows are known.
    m_tableView =
        TableView::make({0, PersonalInfoHeader::kHeight, view()->bounds().width(), 0}, TableViewStyle::Grouped);
    m_tableView->setScrollEnabled(false);
    // Taps are handled by the value buttons inside the rows, not by the rows themselves.
    m_tableView->setAllowsSelection(false);
    m_tableView->setBackgroundColor(Color::clearColor());
    // In the other cases m_logOutBtn stays null, and so does what logOutButton() returns.
    if (m_isSelfPersonInfo && !isGuest() && m_isFromMenuView) {
        auto footer = View::make({0, 0, view()->bounds().width(), 64});
        m_logOutBtn = Button::make({10, 10, view()->bounds().width() - 20, 44});
        m_logOutBtn->setBackgroundImageForState(Image::imageNamed("logOut.png"), ControlStates::Normal);
        // The screen owns the button and the button owns this action, so a strong pointer here
        // would form a cycle and the screen would never be freed.
        std::weak_ptr<PersonalInfo> weak = self();
        m_logOutBtn->addAction(
            [weak](const auto&) {
                if (auto screen = weak.lock()) screen->account().logOut();
            },
            ControlEvent::TouchUpInside);
        footer->addSubview(m_logOutBtn);
        m_tableView->setTableFooterView(footer);
    }
    parallaxScrollView()->addSubview(m_tableView);
    m_tableView->setDataSource(self());
    m_tableView->setDelegate(self());
    // No profile is loaded yet, so this shows the titles with mostly blank values and gives the
    // table its first real height.
    reloadTable();

    m_avatar->setUserFaceChanged(false);
    std::weak_ptr<PersonalInfo> weak = self();
    // The load starts 0.3 seconds later (kLateCall). If the screen has been released by then, the
    // weak pointer is empty and no request is made.
    platform::RunLoop::main().performAfter(platform::secondsToNanos(kLateCall), [weak] {
        if (auto screen = weak.lock()) screen->loadUserData();
    });
}

void PersonalInfo::buildValueViews() {
    std::weak_ptr<PersonalInfo> weak = self();
    m_txtScreenName = TextField::make(kValueFrame);
    m_txtScreenName->setPlaceholder("请输入昵称");
    m_txtScreenName->setClearButtonMode(TextField::ViewMode::WhileEditing);
    m_txtScreenName->setTextAlignment(TextAlignment::Right);
    m_txtScreenName->setDelegate(m_edit->fieldDelegate());
    // Stays disabled until a profile has loaded successfully, so that nothing can be typed that
    // the arriving nickname would overwrite.
    m_txtScreenName->setEnabled(false);

    using Action = void (*)(PersonalInfo&);
    // Keyed by section and row. A null action marks a row that only displays its value. Section 0
    // is absent because the nickname uses the text field instead of a button.
    const std::map<std::pair<int, int>, Action> actions = {
        {{1, 0}, [](PersonalInfo& screen) { screen.edit().modifyGenderAction(); }},
        {{1, 1}, [](PersonalInfo& screen) { screen.edit().modifyBirthdayAction(); }},
        {{1, 2}, [](PersonalInfo& screen) { screen.edit().modifyAreaAction(); }},
        {{2, 0}, nullptr},
        {{2, 1}, nullptr},
        {{2, 2}, nullptr},
        {{2, 3}, [](PersonalInfo& screen) { screen.account().modifyRechargeAction(); }},
        {{2, 4}, nullptr},
        {{3, 0}, [](PersonalInfo& screen) { screen.account().changePswAction(); }},
        {{3, 1}, [](PersonalInfo& screen) { screen.account().accountManageAction(); }}};
    for (const auto& [at, action] : actions) {
        // Another user's profile has two sections, so only the three buttons of section 1 are
        // made. The own profile gets eight, or ten with the section added for the side menu.
        if (at.first >= static_cast<int>(m_dataList.size())) continue;
        auto button = Button::make(kValueFrame);
        button->setTitleColorForState(Color::darkGrayColor(), ControlStates::Normal);
        if (action) {
            button->addAction(
                [weak, action](const auto&) {
                    if (auto screen = weak.lock()) action(*screen);
                },
                ControlEvent::TouchUpInside);
        }
        m_valueButtons[at] = button;
    }
    // The account name and id are the session's when the rows are made.
    const auto status = UserStatus::getGlobalUserStatus();
    // These two titles are set once, here, and refreshValues leaves them alone. On another user's
    // profile section 2 does not exist, valueButton gives null and the rows are skipped.
    if (auto name = valueButton(2, 0)) name->setTitleForState(status->username().value_or(""), ControlStates::Normal);
    if (auto id = valueButton(2, 1)) id->setTitleForState(status->userid().value_or(""), ControlStates::Normal);
    if (auto coins = valueButton(2, 3))
        coins->setImageForState(Image::imageNamed("rechargeBtn.png"), ControlStates::Normal);
}

const std::shared_ptr<Button>& PersonalInfo::rightBtn() const { return m_header->rightBtn(); }
const std::shared_ptr<Button>& PersonalInfo::backBtn() const { return m_header->backBtn(); }
const std::shared_ptr<ParallaxScrollView>& PersonalInfo::parallaxScrollView() const {
    return m_header->parallaxScrollView();
}
const std::shared_ptr<ImageView>& PersonalInfo::viewHeader() const { return m_header->viewHeader(); }
const std::shared_ptr<WebImageView>& PersonalInfo::userFaceImageView() const { return m_header->userFaceImageView(); }
const std::shared_ptr<Label>& PersonalInfo::userName() const { return m_header->userName(); }
const std::shared_ptr<Label>& PersonalInfo::followLabel() const { return m_header->followLabel(); }
const std::shared_ptr<Label>& PersonalInfo::fansLabel() const { return m_header->fansLabel(); }
const std::shared_ptr<Button>& PersonalInfo::levelButton() const { return m_header->levelButton(); }
const std::shared_ptr<Label>& PersonalInfo::progressLabel() const { return m_header->progressLabel(); }
const std::shared_ptr<View>& PersonalInfo::progressBar() const { return m_header->progressBar(); }

// Gives null for the nickname row and for sections this mode does not have. Callers rely on that
// to skip rows without asking which mode is active.
std::shared_ptr<Button> PersonalInfo::valueButton(int section, int row) const {
    const auto it = m_valueButtons.find({section, row});
    return it == m_valueButtons.end() ? nullptr : it->second;
}

void PersonalInfo::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // The header brings its own back button. viewWillDisappear shows the bar again for the next
    // screen.
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
    Application::sharedApplication().setStatusBarStyle(1);
    custom::SetSubViewExternNone(*this);
}

void PersonalInfo::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // Made after the first appearance, so that it does not hold it up.
    std::weak_ptr<PersonalInfo> weak = self();
    platform::dispatch::async(platform::dispatch::mainQueue(), [weak] {
        if (auto screen = weak.lock()) screen->avatar().prepareImagePicker();
    });
}

void PersonalInfo::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // The loading indicator stands on the navigation controller's view: left there by a load
    // still under way, it would cover whatever that controller shows next.
    custom::removeProgressingView1(*this);
    // A one-time request to leave the bar hidden: it is cleared on use, so the next disappearance
    // restores the bar as usual. The indicator is removed before this check because it has to go
    // in both cases.
    if (m_avatar->doNotShowNav()) {
        m_avatar->setDoNotShowNav(false);
        return;
    }
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false);
}

// Loading ------------------------------------------------------------------------------

void PersonalInfo::loadUserData() {
    // Without a network the method ends before m_user is replaced, so a profile shown earlier
    // stays in place.
    if (!custom::connectedToNetWork(*this)) {
        custom::showMsgBox(*this);
        return;
    }
    custom::addProgressingViewToNavigationViewWithMessage(*this, kLoading);
    const auto status = UserStatus::getGlobalUserStatus();
    // A new object for each load lets the finish and failure callbacks compare addresses and drop
    // a late reply from an earlier load. The delegate is set before the request starts, so that
    // the reply has a receiver.
    m_user = std::make_shared<BKUser>();
    m_user->setDelegate(self());
    m_user->password = status->password().value_or("");
    // The own profile is requested with the session's id and password, not with m_selfId. In the
    // other case the arguments look swapped but are not: the call wants the viewer first, which
    // this screen keeps in m_otherId, and then the shown user.
    if (m_isSelfPersonInfo) {
        m_user->loadDataFromNetPsw(toInt64(status->userid().value_or("")), m_user->password);
    } else {
        // The shown user as the viewer sees it, with the follow state between the two.
        m_user->getUserInfoWithSelfIdOtherId(m_otherId, m_selfId);
    }
}

void PersonalInfo::loadUserDidFailWithError(BKUser& user, const std::optional<std::string>& error) {
    // A failure of a superseded load must not remove the indicator of the current one. The error
    // text goes to the log, while the user sees a general message.
    if (&user != m_user.get()) return;
    platform::logf("PersonalInfo: profile load failed: {}", error.value_or(""));
    custom::removeProgressingView1(*this);
    Toast::showText(texts::kProfileFailed);
}

void PersonalInfo::loadUserDidReceiveJsonData(BKUser&, const std::string& json) {
    platform::logf("PersonalInfo: reply {}", json);
}

void PersonalInfo::loadUserDidFinishLoadingWithResult(BKUser& user, const std::optional<std::string>& message) {
    if (&user != m_user.get()) return;
    custom::removeProgressingView1(*this);
    // Even a finished load can carry a message, and then it counts as failed: the text is shown
    // and the table, header and nickname field stay as they were.
    if (message) {
        Toast::showText(*message);
        return;
    }
    // The table is refilled before the header, and both read m_user, which the finished load has
    // filled by now.
    reloadTable();
    showData();
    m_txtScreenName->setBorderStyle(TextField::BorderStyle::None);
    m_txtScreenName->setEnabled(rowsEnabled());
    if (!isGuest()) m_txtScreenName->setReturnKeyType(ReturnKeyType::Done);
}

// Showing ------------------------------------------------------------------------------

void PersonalInfo::showData() {
    if (!m_user) return;
    // The header shows loginName, whereas the nickname row shows screenName.
    userName()->setText(m_user->loginName);
    m_header->showFigures(*m_user);
    // A guest can neither save nor follow, so the right button is left as the header made it.
    if (isGuest()) return;
    const auto status = UserStatus::getGlobalUserStatus();
    const char* picture = "personInfoSaveBtn.png";
    // Tested first, and against the session's id, because the follow state only matters for
    // somebody else. Type 0 saves. For another user atState 0 becomes type 1, atState 1 becomes
    // type 2, and any other value becomes type 3.
    if (m_selfId == status->userid().value_or("")) {
        m_rightBtnType = 0;
    } else if (m_user->atState == 0) {
        m_rightBtnType = 1;
        picture = "personInfoFollowBtn.png";
    } else if (m_user->atState == 1) {
        m_rightBtnType = 2;
        picture = "personInfoFollowingBtn.png";
    } else {
        m_rightBtnType = 3;
        picture = "personInfoFollowEach.png";
    }
    const auto image = Image::imageNamed(picture);
    rightBtn()->setImageForState(image, ControlStates::Normal);
    // As wide as its picture (the follow states' are wider than 保存), its right edge kept, so
    // that the picture stays inside the screen.
    if (image) {
        Rect frame = rightBtn()->frame();
        // Read before the size changes. With x 250 and width 60 the right edge is 310, so a
        // picture 80 wide moves x to 230. Without a picture the old frame is kept.
        const double right = frame.maxX();
        frame.size = image->size();
        frame.origin.x = right - frame.size.width;
        rightBtn()->setFrame(frame);
    }
    rightBtn()->setHidden(false);
}

// The table ----------------------------------------------------------------------------

void PersonalInfo::reloadTable() {
    // The order matters: the cells pick up the refreshed values on reload, and layoutContent
    // measures the content height that the reload produces.
    refreshValues();
    m_tableView->reloadData();
    layoutContent();
}

void PersonalInfo::layoutContent() {
    // The table shows every row; the parallax scroll view does the scrolling.
    Rect frame = m_tableView->frame();
    frame.size.height = m_tableView->contentSize().height;
    m_tableView->setFrame(frame);
    m_tableView->layoutIfNeeded();
    // The scroll range ends where the table ends: a table 300 high that starts at 200 gives a
    // content height of 500. If this were not updated with the table, its last rows could not be
    // reached.
    parallaxScrollView()->setContentSize({view()->bounds().width(), frame.origin.y + frame.size.height});
}

void PersonalInfo::refreshValues() {
    const bool enabled = rowsEnabled();
    // Rows without an action are switched along with the rest, which has no effect on taps.
    for (const auto& [at, button] : m_valueButtons) button->setEnabled(enabled);
    m_txtScreenName->setText(m_user ? m_user->screenName : "");

    if (auto gender = valueButton(1, 0)) {
        // An empty nickname blanks the gender too, so that the default value of a profile not yet
        // filled is not shown as a gender. With a nickname, 1 is male and any other value female.
        const bool named = m_user && !m_user->screenName.empty();
        const bool male = named && m_user->gender == 1;
        gender->setTitleForState(named ? (male ? "男" : "女") : "", ControlStates::Normal);
        gender->setImageForState(named ? Image::imageNamed(male ? "genderM.png" : "genderF.png") : nullptr,
                                 ControlStates::Normal);
    }
    if (auto birthday = valueButton(1, 1)) {
        // The formatter reports a faulty date separately from the text. The message appears at
        // each refresh with such a date, not just after loading.
        const auto [text, faulty] = PersonalInfoEdit::birthdayText(m_user ? m_user->birthday : 0);
        birthday->setTitleForState(text, ControlStates::Normal);
        if (faulty) Toast::showText(kBadBirthday);
    }
    if (auto area = valueButton(1, 2)) {
        // The area needs both halves: with only a province or only a city the row stays blank.
        const bool both = m_user && !m_user->province.empty() && !m_user->city.empty();
        area->setTitleForState(both ? m_user->province + " " + m_user->city : "", ControlStates::Normal);
    }
    if (auto level = valueButton(2, 2))
        level->setTitleForState(m_user ? BKUser::getStatusStringByLevel(m_user->_level) : "", ControlStates::Normal);
    // Easily mixed up: this row (币) takes the user's point, and the next one (积分) takes score.
    if (auto coins = valueButton(2, 3))
        coins->setTitleForState(m_user ? std::to_string(m_user->point) : "", ControlStates::Normal);
    if (auto points = valueButton(2, 4))
        points->setTitleForState(m_user ? std::to_string(m_user->score) : "", ControlStates::Normal);
}

int PersonalInfo::numberOfSectionsInTableView(TableView&) { return static_cast<int>(m_dataList.size()); }

// A section outside the list has no rows, which keeps the index below within bounds.
int PersonalInfo::tableViewNumberOfRowsInSection(TableView&, int section) {
    if (section < 0 || section >= static_cast<int>(m_dataList.size())) return 0;
    return static_cast<int>(m_dataList[static_cast<size_t>(section)].size());
}

// Sections 0 and 1 have no title. The other two are matched by number, so they depend on the order
// of m_dataList.
std::string PersonalInfo::tableViewTitleForHeaderInSection(TableView&, int section) {
    if (section == 2) return "帐号信息";
    if (section == 3) return "其他操作";
    return {};
}

double PersonalInfo::tableViewHeightForRowAtIndexPath(TableView&, const IndexPath&) { return kRowHeight; }

// Each call makes a new cell and moves the row's existing value view into it. The field and the
// buttons are thus the same objects across reloads and keep their state and actions.
std::shared_ptr<TableViewCell> PersonalInfo::tableViewCellForRowAtIndexPath(TableView&, const IndexPath& indexPath) {
    auto cell = TableViewCell::make(TableViewCellStyle::Default, "PersonalInfoCell");
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    if (indexPath.section < 0 || indexPath.section >= static_cast<int>(m_dataList.size())) return cell;
    const auto& titles = m_dataList[static_cast<size_t>(indexPath.section)];
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(titles.size())) return cell;
    cell->textLabel()->setText(titles[static_cast<size_t>(indexPath.row)]);
    std::shared_ptr<View> value = indexPath.section == 0
                                      ? std::static_pointer_cast<View>(m_txtScreenName)
                                      : std::static_pointer_cast<View>(valueButton(indexPath.section, indexPath.row));
    if (value) {
        // Since the last reload the view may still sit in an older cell, and it can have only one
        // parent.
        value->removeFromSuperview();
        cell->contentView()->addSubview(value);
    }
    // The arrow marks the nickname, the birthday and both rows of section 3. Gender, area and
    // recharge react to taps as well but carry no arrow.
    const bool marked =
        indexPath.section == 0 || (indexPath.section == 1 && indexPath.row == 1) || indexPath.section == 3;
    if (rowsEnabled() && marked) cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}
