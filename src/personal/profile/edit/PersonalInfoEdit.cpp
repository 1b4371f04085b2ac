// The profile screen's editing: the right button, the nickname and its saving, the birthday picker.
#include "personal/profile/edit/PersonalInfoEdit.h"

#include "core/models/BKUser.h"
#include "personal/profile/PersonalInfo.h"
#include "personal/profile/account/PersonalInfoAccount.h"
#include "personal/profile/avatar/PersonalInfoAvatar.h"
#include "personal/profile/follow/PersonalInfoFollow.h"

#include "core/session/UserStatus.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadCheck.h"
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

// A yyyyMMdd date held as one integer. modifyBirthdayAction falls back to it when the stored
// number has fewer than eight digits.
constexpr int64_t kDefaultBirthday = 19900101;

// The six ASCII blanks are compared directly, so the negative char values that UTF-8 bytes can
// have need no special care. A full-width space is several such bytes and counts as text.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

PersonalInfoEdit::PersonalInfoEdit(PersonalInfo& screen) : m_screen(screen) {}

PersonalInfoEdit::~PersonalInfoEdit() = default;

// Uses shared_ptr's aliasing constructor: the result points at this part but counts as a share of
// the screen. Whoever holds it keeps the screen alive, and with it this part, which has no count
// of its own. The screen must already be owned by a shared_ptr.
template <typename Delegate>
std::shared_ptr<Delegate> PersonalInfoEdit::delegateOf() {
    // The field and the update record ask this part while the screen lives (they hold its share).
    return std::shared_ptr<Delegate>(m_screen.shared_from_this(), static_cast<Delegate*>(this));
}

std::shared_ptr<TextFieldDelegate> PersonalInfoEdit::fieldDelegate() { return delegateOf<TextFieldDelegate>(); }

// The right button -----------------------------------------------------------------------

void PersonalInfoEdit::rightBtnAction() {
    CORVINA_ASSERT_MAIN_THREAD();
    // Only type 0 edits; the others act on the shown user. Any value besides 0, 1 and 2 lands on
    // the note about following each other.
    switch (m_screen.rightBtnType()) {
        case 0: saveAction(); break;
        case 1: m_screen.follow().followAction(); break;
        case 2: m_screen.follow().followingAction(); break;
        default: m_screen.follow().followEachAction(); break;
    }
}

// Nickname -----------------------------------------------------------------------------

int PersonalInfoEdit::convertToInt(const std::string& text) {
    int count = 0;
    // Each UTF-16 unit adds one for a non-zero low byte and one for a non-zero high byte. "A"
    // (0x0041) gives 1 and U+4E2D gives 2, but U+4E00 gives only 1 because its low byte is zero.
    const auto countUnit = [&count](uint32_t unit) {
        if ((unit & 0xFF) != 0) ++count;
        if ((unit >> 8) != 0) ++count;
    };
    for (const auto& c : Utf16::decode(text)) {
        // Code points past 0xFFFF are split into their surrogate pair first, as they take two
        // units. U+1F600 becomes D83D and DE00, which count 2 and 1, so 3 in all.
        if (c.codePoint > 0xFFFF) {
            const uint32_t v = c.codePoint - 0x10000;
            countUnit(0xD800 + (v >> 10));
            countUnit(0xDC00 + (v & 0x3FF));
        } else {
            countUnit(c.codePoint);
        }
    }
    return count;
}

void PersonalInfoEdit::saveAction() {
    CORVINA_ASSERT_MAIN_THREAD();
    const std::string name = m_screen.txtScreenName()->text();
    // The checks run before anything is changed or sent, so a refused name leaves the user, the
    // field's focus and the avatar as they were.
    if (name.empty()) {
        Toast::showText(PersonalInfo::kEmptyName);
        return;
    }
    if (name.front() == ' ') {
        Toast::showText(PersonalInfo::kBlankFirst);
        return;
    }
    // The limit is in convertToInt's measure, not in characters, and a name exactly at the limit
    // passes.
    if (convertToInt(name) > PersonalInfo::kNameLimit) {
        Toast::showText(PersonalInfo::kNameTooLong);
        return;
    }
    const auto& user = m_screen.user();
    if (!user) return;  // nothing loaded yet: the button is not shown
    user->screenName = name;
    m_screen.txtScreenName()->resignFirstResponder();
    custom::addProgressingViewToNavigationViewWithMessage(m_screen, PersonalInfo::kSaving);
    // Each save gets a record of its own. Replacing the member also disowns the previous one: the
    // answer handlers compare addresses and ignore a record that is no longer this one.
    m_updateUser = std::make_shared<BKUser>();
    // Must be set before the update is sent, so that its answer has somewhere to go.
    m_updateUser->setDelegate(delegateOf<BKUserDelegate>());
    m_updateUser->updateUserInfoPswSetGenderSetNameSetBirthdaySetProvinceSetCity(
        user->uid, user->password, user->gender, user->screenName, fmt::format("{}", user->birthday), user->province,
        user->city);
    // The picture has its own request, started without waiting for the update's answer and only if
    // a new one was chosen.
    if (m_screen.avatar().userFaceChanged()) m_screen.avatar().saveUserFace();
}

bool PersonalInfoEdit::textFieldShouldReturn(TextField& field) {
    CORVINA_ASSERT_MAIN_THREAD();
    const std::string& text = field.text();
    // all_of is true for an empty range, so an empty field counts as blank too.
    const bool blank = std::all_of(text.begin(), text.end(), isBlank);
    if (blank) {
        Toast::showText(PersonalInfo::kEmptyName);
        field.resignFirstResponder();
        return false;
    }
    // Only the loaded user changes here; nothing is sent until saveAction. A name such as " Bob"
    // is accepted at this point, but saveAction refuses it for its leading space.
    if (const auto& user = m_screen.user()) user->screenName = text;
    field.resignFirstResponder();
    return true;
}

void PersonalInfoEdit::loadUserDidFailWithError(BKUser& user, const std::optional<std::string>& error) {
    CORVINA_ASSERT_MAIN_THREAD();
    // The update's exchange failed.
    if (&user == m_updateUser.get()) updateUserInfoDidFailWithError(user, error);
}

void PersonalInfoEdit::loadUserDidReceiveJsonData(BKUser&, const std::string& json) {
    platform::logf("PersonalInfo: reply {}", json);
}

void PersonalInfoEdit::updateUserInfoDidFailWithError(BKUser& user, const std::optional<std::string>& error) {
    CORVINA_ASSERT_MAIN_THREAD();
    // A late failure of a replaced record must not take down the progress view of the save that
    // followed it.
    if (&user != m_updateUser.get()) return;
    platform::logf("PersonalInfo: profile update failed: {}", error.value_or(""));
    custom::removeProgressingView1(m_screen);
    Toast::showText(PersonalInfo::kSaveError);
}

void PersonalInfoEdit::updateUserInfoDidFinishUpdateWithResult(BKUser& user,
                                                               const std::optional<std::string>& message) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (&user != m_updateUser.get()) return;
    custom::removeProgressingView1(m_screen);
    // No message is how the record reports an update the service took.
    const std::string text = message.value_or(PersonalInfo::kSaved);
    // This one message from the service is swapped for the screen's own failure text, and the
    // session's nickname stays as it was.
    if (text == PersonalInfo::kDatabaseTimeout) {
        Toast::showText(PersonalInfo::kSaveFailed);
        return;
    }
    Toast::showText(text);
    // The session's nickname follows only a successful save. Any other message has been shown as
    // it came and changes nothing.
    if (text == PersonalInfo::kSaved) UserStatus::getGlobalUserStatus()->setNickname(m_screen.txtScreenName()->text());
}

// Birthday -----------------------------------------------------------------------------

std::pair<std::string, bool> PersonalInfoEdit::birthdayText(int64_t birthday) {
    // The number's text decides the result: 0 is one character and gives an empty text without a
    // fault, 1990 is faulty, and 19900101 becomes "1990-01-01".
    const std::string digits = std::to_string(birthday);
    if (digits.size() < 2) return {"", false};
    // This return also keeps the substr calls below in range, since substr(6) throws on a text
    // shorter than six characters.
    if (digits.size() <= 5) return {"", true};
    return {digits.substr(0, 4) + "-" + digits.substr(4, 2) + "-" + digits.substr(6), false};
}

void PersonalInfoEdit::modifyBirthdayAction() {
    CORVINA_ASSERT_MAIN_THREAD();
    const auto& user = m_screen.user();
    if (!user) return;
    const platform::DateFormatter day("yyyy-MM-dd");
    auto picker = DatePicker::make();
    picker->setDatePickerMode(DatePicker::Mode::Date);
    picker->setMinimumDate(day.parse("1951-01-01"));
    // Formatting the present time and parsing it back drops the time of day, which leaves today's
    // date as the latest choice.
    picker->setMaximumDate(day.parse(day.format(platform::Clock::current().wall())));

    const int64_t b = user->birthday < 10000000 ? kDefaultBirthday : user->birthday;
    // 19851224 splits into 1985, 12 and 24: 1224 is the remainder by 10000, and its hundreds are
    // the month.
    const auto y = b / 10000, m = (b % 10000) / 100, d = b % 100;
    // A stored number that is no date starts the wheels at the default day.
    auto start = day.parse(fmt::format("{:04}-{:02}-{:02}", y, m, d));
    if (!start) start = day.parse("1990-01-01");
    if (start) picker->setDate(*start);

    // The sheet's handler can run after the screen is gone, so it holds the screen weakly. It
    // holds the picker strongly, because the chosen date is read from it.
    std::weak_ptr<PersonalInfo> weak = std::static_pointer_cast<PersonalInfo>(m_screen.shared_from_this());
    auto sheet = WDActionSheet::initWithArrayWithHandle(std::vector<std::string>{"0"}, [weak, picker](int) {
        auto screen = weak.lock();
        if (!screen || !screen->user()) return;
        const std::string text = platform::formatDate(picker->date(), "yyyyMMdd");
        int64_t value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        // The date goes to the loaded user only, and the table is reloaded to show it. It reaches
        // the service with the next saveAction.
        screen->user()->birthday = value;
        screen->reloadTable();
    });
    // The wheels stand where the sheet's own (hidden) wheel would, below its 取消 and 完成.
    const double width = sheet->backGroundView()->bounds().width();
    // A sheet without a wheel of its own gets a fixed frame across its full width instead.
    picker->setFrame(sheet->num_picker() ? sheet->num_picker()->frame() : Rect(0, 50, width, 150));
    if (sheet->num_picker()) sheet->num_picker()->setHidden(true);
    sheet->backGroundView()->addSubview(picker);
    auto window = m_screen.view()->window();
    // The window is preferred as the sheet's parent; the screen's own view serves when it is not
    // in a window.
    sheet->showInView(window ? std::static_pointer_cast<View>(window) : m_screen.view());
}
