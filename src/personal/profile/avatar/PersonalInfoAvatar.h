#pragma once
// The profile screen's avatar: who may replace it, the source sheet, the picker, the crop and
// scale of a pick, its upload to the avatar service and the save that follows; and the level
// page behind the level figure. It is the delegate of the source sheet and the picker. Owned by
// the profile screen (PersonalInfo::avatar()), which it never outlives; the sheet, the picker
// and the web calls reach it through the screen's share.
//
// Threads: main thread only (checked on the entry points); the web replies come back on it.

#include "platform/http/Http.h"
#include "platform/ui/alerts/ActionSheetDelegate.h"
#include "platform/ui/controllers/ImagePickerController.h"

#include <memory>
#include <string>

class PersonalInfo;

class PersonalInfoAvatar final : public platform::ui::ImagePickerControllerDelegate,
                                 public platform::ui::ActionSheetDelegate {
public:
    explicit PersonalInfoAvatar(PersonalInfo& screen);
    ~PersonalInfoAvatar() override;
    PersonalInfoAvatar(const PersonalInfoAvatar&) = delete;
    PersonalInfoAvatar& operator=(const PersonalInfoAvatar&) = delete;

    void modifyUserFaceAction();
    void prepareImagePicker();
    void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int index) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(platform::ui::ImagePickerController& picker,
                                                            const platform::ui::ImagePickerMediaInfo& info) override;
    void imagePickerControllerDidCancel(platform::ui::ImagePickerController& picker) override;
    static std::shared_ptr<platform::ui::Image> imageCenterInSize(const std::shared_ptr<platform::ui::Image>& image,
                                                                  platform::ui::Size size);
    static std::shared_ptr<platform::ui::Image> reSizeImageToSize(const std::shared_ptr<platform::ui::Image>& image,
                                                                  platform::ui::Size size);
    void saveUserFace();
    void levelBtnAction();

    bool userFaceChanged() const { return m_userFaceChanged; }
    void setUserFaceChanged(bool changed) { m_userFaceChanged = changed; }
    const std::shared_ptr<platform::ui::ImagePickerController>& imagePicker() const { return m_imagePicker; }
    // Set while the picker covers the screen, so that its disappearance keeps the bar hidden.
    bool doNotShowNav() const { return m_doNotShowNav; }
    void setDoNotShowNav(bool set) { m_doNotShowNav = set; }

private:
    template <typename Delegate>
    std::shared_ptr<Delegate> delegateOf();
    void presentPicker(platform::ui::ImagePickerSourceType source);
    void saveAvatar(const std::string& key);

    PersonalInfo& m_screen;
    bool m_userFaceChanged = false;
    bool m_doNotShowNav = false;
    std::shared_ptr<platform::ui::ImagePickerController> m_imagePicker;
    platform::http::CallPtr m_uploadCall;
    platform::http::CallPtr m_avatarSaveCall;
};
