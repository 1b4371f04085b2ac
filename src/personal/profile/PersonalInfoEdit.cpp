// The profile screen: the nickname and its saving, the birthday picker, following.
#include "core/models/BKUser.h"
#include "personal/profile/PersonalInfo.h"

#include "core/session/UserStatus.h"
#include "personal/profile/FollowRequest.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/text/Utf16.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/views/WDActionSheet.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

using namespace platform::ui;

namespace {

// Reacts to the right button of a profile and edits the loaded user. A nickname save checks the
// text, writes it into m_user and sends the whole profile through a separate record, m_updateUser,
// whose delegate replies close the progress view and show the outcome. A birthday pick changes
// m_user and redraws the table; the new number goes out when saveAction next sends the profile.
// Following runs through m_followCall, and a success loads the user data again.
constexpr int64_t kDefaultBirthday = 19900101;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

// The right button -----------------------------------------------------------------------

void PersonalInfo::rightBtnAction() {
    // Any type other than 0, 1 or 2 falls to the mutual-follow message.
    switch (m_rightBtnType) {
        case 0: saveAction(); break;
        case 1: followAction(); break;
        case 2: followingAction(); break;
        default: followEachAction(); break;
    }
}

// Nickname -----------------------------------------------------------------------------

int PersonalInfo::convertToInt(const std::string& text) {
    // Counts the non-zero bytes of the UTF-16 form, which makes a Latin letter weigh one and most
    // Chinese characters two. 'A' is 0x0041 and adds 1; 中 is 0x4E2D and adds 2.
    int count = 0;
    const auto countUnit = [&count](uint32_t unit) {
        if ((unit & 0xFF) != 0) ++count;
        if ((unit >> 8) != 0) ++count;
    };
    for (const auto& c : Utf16::decode(text)) {
        if (c.codePoint > 0xFFFF) {
            // Characters above 0xFFFF are split into their surrogate pair and both halves are
            // counted. U+1F601 gives v = 0xF601, so the halves are 0xD83D and 0xDE01, and the
            // character adds 4.
            const uint32_t v = c.codePoint - 0x10000;
            countUnit(0xD800 + (v >> 10));
            countUnit(0xDC00 + (v & 0x3FF));
        } else {
            countUnit(c.codePoint);
        }
    }
    return count;
}

void PersonalInfo::saveAction() {
    const std::string name = m_txtScreenName->text();
    // The empty test has to come before front(), which is undefined on an empty string.
    if (name.empty()) {
        Toast::showText(kEmptyName);
        return;
    }
    if (name.front() == ' ') {
        Toast::showText(kBlankFirst);
        return;
    }
    // The limit is compared with the byte count of convertToInt, not with the number of
    // characters.
    if (convertToInt(name) > kNameLimit) {
        Toast::showText(kNameTooLong);
        return;
    }
    if (!m_user) return;  // nothing loaded yet: the button is not shown
    m_user->screenName = name;
    m_txtScreenName->resignFirstResponder();
    custom::addProgressingViewToNavigationViewWithMessage(*this, kSaving);
    // Each save gets a fresh record. The reply handlers compare addresses with m_updateUser, so a
    // reply from an earlier save is dropped.
    m_updateUser = std::make_shared<BKUser>();
    m_updateUser->setDelegate(self());
    // One call carries all the fields, so the unchanged ones are sent along from m_user. The
    // birthday travels as decimal text, for example "19900101".
    m_updateUser->updateUserInfoPswSetGenderSetNameSetBirthdaySetProvinceSetCity(
        m_user->uid, m_user->password, m_user->gender, m_user->screenName, fmt::format("{}", m_user->birthday),
        m_user->province, m_user->city);
    // Started here and not in the finish handler, so sending the picture does not depend on how
    // the profile update ends.
    if (m_userFaceChanged) saveUserFace();
}

bool PersonalInfo::textFieldShouldReturn(TextField& field) {
    const std::string& text = field.text();
    // all_of is true for an empty string as well, so empty and all-blank input take the same path.
    const bool blank = std::all_of(text.begin(), text.end(), isBlank);
    if (blank) {
        Toast::showText(kEmptyName);
        field.resignFirstResponder();
        return false;
    }
    // Only the record in memory changes here. saveAction reads the field again and applies the
    // length limit before anything is sent.
    if (m_user) m_user->screenName = text;
    field.resignFirstResponder();
    return true;
}

void PersonalInfo::updateUserInfoDidFailWithError(BKUser& user, const std::optional<std::string>& error) {
    if (&user != m_updateUser.get()) return;
    platform::logf("PersonalInfo: profile update failed: {}", error.value_or(""));
    custom::removeProgressingView1(*this);
    Toast::showText(kSaveError);
}

void PersonalInfo::updateUserInfoDidFinishUpdateWithResult(BKUser& user, const std::optional<std::string>& message) {
    if (&user != m_updateUser.get()) return;
    custom::removeProgressingView1(*this);
    // No message is how the record reports an update the service took.
    const std::string text = message.value_or(kSaved);
    // The timeout arrives as an ordinary finish message, so it has to be told apart by its text.
    if (text == kDatabaseTimeout) {
        Toast::showText(kSaveFailed);
        return;
    }
    Toast::showText(text);
    // The session's nickname follows only when the text is exactly kSaved; any other message from
    // the service is shown and leaves it alone.
    if (text == kSaved) UserStatus::getGlobalUserStatus()->setNickname(m_txtScreenName->text());
}

// Birthday -----------------------------------------------------------------------------

std::pair<std::string, bool> PersonalInfo::birthdayText(int64_t birthday) {
    const std::string digits = std::to_string(birthday);
    // A single digit, such as the 0 of an unset birthday, gives an empty text and false; two to
    // five digits give an empty text and true. Six are needed below, because substr(6) throws on a
    // shorter string. 19900101 becomes "1990-01-01".
    if (digits.size() < 2) return {"", false};
    if (digits.size() <= 5) return {"", true};
    return {digits.substr(0, 4) + "-" + digits.substr(4, 2) + "-" + digits.substr(6), false};
}

void PersonalInfo::modifyBirthdayAction() {
    if (!m_user) return;
    const platform::DateFormatter day("yyyy-MM-dd");
    auto picker = DatePicker::make({0, 0, 320, 216});
    picker->setDatePickerMode(DatePicker::Mode::Date);
    picker->setMinimumDate(day.parse("1951-01-01"));
    // Formatting and parsing again drops the time of day, so the latest choice is the start of
    // today.
    picker->setMaximumDate(day.parse(day.format(platform::Clock::current().wall())));

    // 10000000 is the smallest number with eight digits; anything below it cannot hold yyyyMMdd.
    // The parts are then cut out by division: 19851224 gives 1985, 1224 / 100 = 12 and 24.
    const int64_t b = m_user->birthday < 10000000 ? kDefaultBirthday : m_user->birthday;
    const auto y = b / 10000, m = (b % 10000) / 100, d = b % 100;
    // A stored number that is no date starts the wheels at the default day.
    auto start = day.parse(fmt::format("{:04}-{:02}-{:02}", y, m, d));
    if (!start) start = day.parse("1990-01-01");
    if (start) picker->setDate(*start);

    std::weak_ptr<PersonalInfo> weak = self();
    // The handler ignores its index, so the single "0" entry is just filler. It holds the picker
    // strongly to read the date at the end, but the screen weakly, as the sheet may outlast it.
    auto sheet = WDActionSheet::initWithArrayWithHandle(std::vector<std::string>{"0"}, [weak, picker](int) {
        auto screen = weak.lock();
        if (!screen || !screen->m_user) return;
        const std::string text = platform::formatDate(picker->date(), "yyyyMMdd");
        int64_t value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        screen->m_user->birthday = value;
        screen->reloadTable();
    });
    // The sheet's own picker, if it has one, is hidden to make room for the date picker.
    if (sheet->num_picker()) sheet->num_picker()->setHidden(true);
    sheet->backGroundView()->addSubview(picker);
    auto window = view()->window();
    // Falls back to the profile's view when that view is in no window.
    sheet->showInView(window ? std::static_pointer_cast<View>(window) : view());
}

// Following ----------------------------------------------------------------------------

void PersonalInfo::followAction() {
    followUserMyIdPwd(m_selfId, m_otherId, UserStatus::getGlobalUserStatus()->password().value_or(""));
}

void PersonalInfo::followUserMyIdPwd(const std::string& targetId, const std::string& myId, const std::string& pwd) {
    // A new follow replaces the one still running, so at most one is held.
    if (m_followCall) m_followCall->cancel();
    std::weak_ptr<PersonalInfo> weak = self();
    m_followCall = FollowRequest::send(targetId, myId, pwd, false, [weak](FollowRequest::Outcome outcome) {
        auto screen = weak.lock();
        if (!screen) return;
        switch (outcome) {
            case FollowRequest::Outcome::Succeeded: screen->followUserSuccessed(); break;
            case FollowRequest::Outcome::Refused: Toast::showText(kFollowFailed); break;
            case FollowRequest::Outcome::Failed: break;  // logged by the request
        }
    });
}

void PersonalInfo::followUserSuccessed() {
    Toast::showText(kFollowed);
    // The data is loaded again after the follow so that the screen does not keep showing the state
    // from before it.
    loadUserData();
}

void PersonalInfo::followingAction() { Toast::showText(kAlreadyFollowing); }

void PersonalInfo::followEachAction() { Toast::showText(kFollowingEachOther); }
