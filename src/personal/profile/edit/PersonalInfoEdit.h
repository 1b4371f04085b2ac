#pragma once
// The profile screen's editing: the right button, the nickname (its checks, its field's return
// key and saving it with the record that sends the update) and the birthday picker. It is the
// delegate of the nickname field and of the update record. Owned by the profile screen
// (PersonalInfo::edit()), which it never outlives; the field, the record and the picker sheet
// reach it through the screen's share.
//
// Threads: main thread only (checked on the entry points); the update's replies come back on it.

#include "core/models/BKUserDelegate.h"
#include "platform/ui/controls/TextField.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

struct BKUser;
class PersonalInfo;

class PersonalInfoEdit final : public BKUserDelegate, public platform::ui::TextFieldDelegate {
public:
    explicit PersonalInfoEdit(PersonalInfo& screen);
    ~PersonalInfoEdit() override;
    PersonalInfoEdit(const PersonalInfoEdit&) = delete;
    PersonalInfoEdit& operator=(const PersonalInfoEdit&) = delete;

    // The field and the update record ask this part while the screen lives.
    std::shared_ptr<platform::ui::TextFieldDelegate> fieldDelegate();

    void rightBtnAction();
    void saveAction();
    bool textFieldShouldReturn(platform::ui::TextField& field) override;
    // The nickname's length measure: the non-zero bytes of its UTF-16 code units.
    static int convertToInt(const std::string& text);
    void modifyGenderAction() {}
    void modifyAreaAction() {}
    void modifyBirthdayAction();
    // The birthday row's text for a stored yyyyMMdd number, and whether it is faulty (2 to 5
    // characters).
    static std::pair<std::string, bool> birthdayText(int64_t birthday);

    // The update record's answers (its exchange failing comes as a load failure).
    void loadUserDidFailWithError(BKUser& user, const std::optional<std::string>& error) override;
    void loadUserDidReceiveJsonData(BKUser& user, const std::string& json) override;
    void updateUserInfoDidFailWithError(BKUser& user, const std::optional<std::string>& error) override;
    void updateUserInfoDidFinishUpdateWithResult(BKUser& user, const std::optional<std::string>& message) override;

private:
    template <typename Delegate>
    std::shared_ptr<Delegate> delegateOf();

    PersonalInfo& m_screen;
    std::shared_ptr<BKUser> m_updateUser;  // the record that sends the update
};
