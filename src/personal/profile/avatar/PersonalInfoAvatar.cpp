// The profile screen: replacing the avatar (source, picker, crop and scale), uploading it to
// the avatar service, and the level page.
#include "personal/profile/avatar/PersonalInfoAvatar.h"

#include "personal/profile/PersonalInfo.h"
#include "personal/profile/account/PersonalInfoAccount.h"
#include "personal/profile/edit/PersonalInfoEdit.h"
#include "personal/profile/follow/PersonalInfoFollow.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/alerts/ActionSheet.h"

#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "core/web/InterWebView.h"
#include "core/web/ServiceKeys.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/WebImageView.h"
#include "platform/ui/views/Image.h"
#include "shell/common/ViewControllerCustom.h"

#include <fmt/format.h>

#include <algorithm>

using namespace platform::ui;

namespace {

// The avatar part of the profile screen behind a weak share of it, holding the screen (none once
// it has gone).
std::shared_ptr<PersonalInfoAvatar> avatarOf(const std::weak_ptr<ViewController>& weak) {
    auto screen = std::static_pointer_cast<PersonalInfo>(weak.lock());
    // The aliasing constructor yields a pointer to the avatar part that counts as an owner of the
    // whole screen. A reply handler that holds it can use the part to its end, even if every other
    // owner lets go of the screen meanwhile.
    return screen ? std::shared_ptr<PersonalInfoAvatar>(screen, &screen->avatar()) : nullptr;
}

}  // namespace

// Only stores the reference. The picker is left to its first use, because delegateOf() needs a
// screen that is already owned by a shared_ptr.
PersonalInfoAvatar::PersonalInfoAvatar(PersonalInfo& screen) : m_screen(screen) {}

PersonalInfoAvatar::~PersonalInfoAvatar() {
    // Either call may never have been started, hence the null test. Cancelling stops transfers
    // whose replies would find no screen any more.
    for (const auto& call : {m_uploadCall, m_avatarSaveCall})
        if (call) call->cancel();
}

// Makes a delegate pointer that shares ownership with the screen, as this part has no shared_ptr
// of its own. The class has two delegate bases at different addresses, and the static_cast selects
// the one asked for.
template <typename Delegate>
std::shared_ptr<Delegate> PersonalInfoAvatar::delegateOf() {
    // The sheet and the picker ask this part while the screen lives (they hold its share).
    return std::shared_ptr<Delegate>(m_screen.shared_from_this(), static_cast<Delegate*>(this));
}

// Choosing the source ------------------------------------------------------------------

void PersonalInfoAvatar::prepareImagePicker() {
    CORVINA_ASSERT_MAIN_THREAD();
    // The picker is built once and kept, so a second pick reuses it with its delegate and editing
    // already set.
    if (m_imagePicker) return;
    m_imagePicker = ImagePickerController::make();
    // Editing is what lets the pick come back with an editedImage, which the finish handler
    // prefers.
    m_imagePicker->setAllowsEditing(true);
    m_imagePicker->setDelegate(delegateOf<ImagePickerControllerDelegate>());
}

void PersonalInfoAvatar::modifyUserFaceAction() {
    CORVINA_ASSERT_MAIN_THREAD();
    const bool library = ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary);
    const bool camera = ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera);
    // The user is asked only when there is a real choice; with the library alone the picker opens
    // at once.
    if (library && camera) {
        auto sheet = ActionSheet::initWithTitleDelegateCancelButtonTitleDestructiveButtonTitleOtherButtonTitles(
            "请选择图片来源", delegateOf<ActionSheetDelegate>(), "取消", "", {"从相册选择", "拍照"});
        // The tag lets the click handler tell this sheet from others that might report to the same
        // delegate.
        sheet->setTag(PersonalInfo::kSourceSheetTag);
        sheet->showInView(m_screen.view());
        return;
    }
    if (library) {
        presentPicker(ImagePickerSourceType::PhotoLibrary);
        return;
    }
    // Reached whenever the photo library is unavailable, whatever the state of the camera.
    AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles("", PersonalInfo::kNoPhotoAccess, nullptr,
                                                                              "关闭")
        ->show();
}

void PersonalInfoAvatar::actionSheetClickedButtonAtIndex(ActionSheet& sheet, int index) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (sheet.tag() != PersonalInfo::kSourceSheetTag || index == sheet.cancelButtonIndex()) return;
    // The indexes follow the order of the titles given to the sheet: 0 is the album, 1 the camera.
    if (index == 0)
        presentPicker(ImagePickerSourceType::PhotoLibrary);
    else if (index == 1)
        presentPicker(ImagePickerSourceType::Camera);
}

void PersonalInfoAvatar::presentPicker(ImagePickerSourceType source) {
    // Must come first, since m_imagePicker is null until the first call.
    prepareImagePicker();
    m_imagePicker->setSourceType(source);
    // Set before presenting, because the profile's disappearance that reads it is caused by the
    // presentation.
    m_doNotShowNav = true;
    m_screen.presentViewControllerAnimatedCompletion(m_imagePicker, true);
}

// Picking ------------------------------------------------------------------------------

std::shared_ptr<Image> PersonalInfoAvatar::imageCenterInSize(const std::shared_ptr<Image>& image, Size size) {
    if (!image) return nullptr;
    const Size own = image->size();
    // Draws the picture at its own size with its centre on the centre of the canvas, so whatever
    // sticks out is cut off. A 300x500 picture on a 300x300 canvas is placed at y = (300 - 500) /
    // 2 = -100 and loses 100 at the top and 100 at the bottom.
    return image->drawnInCanvas(
        size, {(size.width - own.width) / 2, (size.height - own.height) / 2, own.width, own.height}, 1);
}

std::shared_ptr<Image> PersonalInfoAvatar::reSizeImageToSize(const std::shared_ptr<Image>& image, Size size) {
    if (!image) return nullptr;
    // Fills the whole canvas without keeping the proportions, which is why larger picks are cut to
    // a square beforehand.
    return image->drawnInCanvas(size, {0, 0, size.width, size.height}, 1);
}

void PersonalInfoAvatar::imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                                            const ImagePickerMediaInfo& info) {
    CORVINA_ASSERT_MAIN_THREAD();
    // Closed before any test, so the early returns below never leave the picker open.
    picker.dismissViewControllerAnimatedCompletion(true);
    std::shared_ptr<Image> picture = info.editedImage ? info.editedImage : info.originalImage;
    // The original is required even when an edited picture exists, because its size decides about
    // the crop.
    if (!picture || !info.originalImage) return;
    const Size original = info.originalImage->size();
    // The crop is skipped only if the original is under both limits. At 300x500 the height reaches
    // 480, so an unedited pick is cut to its shorter side, 300x300. The limits look at the
    // original, while the side comes from the picture in use.
    if (!(original.width < 320 && original.height < 480)) {
        const double side = std::min(picture->size().width, picture->size().height);
        picture = imageCenterInSize(picture, {side, side});
    }
    picture = reSizeImageToSize(picture, {PersonalInfo::kAvatarSide, PersonalInfo::kAvatarSide});
    if (!picture) return;
    // A download of the old avatar that is still running could otherwise finish later and replace
    // the pick.
    m_screen.userFaceImageView()->cancelCurrentImageLoad();
    m_screen.userFaceImageView()->setImage(picture);
    // Marks the picture as not yet stored; saveAvatar clears the mark once the service confirms.
    m_userFaceChanged = true;
}

void PersonalInfoAvatar::imagePickerControllerDidCancel(ImagePickerController& picker) {
    CORVINA_ASSERT_MAIN_THREAD();
    picker.dismissViewControllerAnimatedCompletion(true);
}

// Upload -------------------------------------------------------------------------------

void PersonalInfoAvatar::saveUserFace() {
    CORVINA_ASSERT_MAIN_THREAD();
    const auto status = UserStatus::getGlobalUserStatus();
    const std::string plain = fmt::format("{}|01|{}", status->username().value_or(""),
                                          platform::md5UpperHex(status->password().value_or("")));
    // The avatar key: "<account>|01|<MD5 of the password>" encrypted under the service key.
    const std::optional<std::string> cipher = ServiceKeys::encrypt(plain);
    // Without a key neither request can be addressed. This return and the one for a missing
    // picture leave the changed mark as it is.
    if (!cipher) {
        platform::log("PersonalInfo: the avatar key could not be made; the avatar is not sent");
        return;
    }
    const std::string key = *cipher;
    auto picture = m_screen.userFaceImageView()->image();
    // A missing image becomes an empty string, so one test covers both no picture and a failed
    // encoding.
    const std::string jpeg = picture ? picture->jpegData(1.0) : std::string();
    if (jpeg.empty()) {
        platform::log("PersonalInfo: no avatar picture to send");
        return;
    }
    const std::string root = ServiceRoots::avatarRoot() + PersonalInfo::kAvatarPath;
    // The key goes in the query, while the body carries a name field and the JPEG as the file part
    // "img".
    auto request =
        platform::http::multipartPost(root + "?act=upload&key=" + key, {{"name", PersonalInfo::kAvatarMarker}},
                                      {{"img", "avatar.jpg", "image/jpeg", jpeg}});
    // A second save while an upload is running replaces it, and with it the step that would have
    // followed.
    if (m_uploadCall) m_uploadCall->cancel();
    std::weak_ptr<ViewController> weak = m_screen.weak_from_this();
    // A transfer that fails is only logged and ends the sequence. One that gets an answer,
    // whatever its status, leads on to saveAvatar.
    m_uploadCall = platform::http::start(
        std::move(request),
        {.onFailure = [](const std::string& error) { platform::logf("PersonalInfo: avatar upload failed: {}", error); },
         .onFinish =
             [weak, key](const platform::http::Response& response, const std::string&) {
                 // Whatever the upload answered, the save follows.
                 platform::logf("PersonalInfo: avatar upload answered {}", response.status);
                 // The save names the picture by the same key as the upload, so the key is
                 // captured by value and handed on.
                 if (auto avatar = avatarOf(weak)) avatar->saveAvatar(key);
             }});
}

void PersonalInfoAvatar::saveAvatar(const std::string& key) {
    // Asks the service to keep a rectangle of the uploaded picture. It starts at 0,0 and w and h
    // both take argument {0}, so it spans the whole square that the pick was scaled to.
    auto request = platform::http::get(ServiceRoots::avatarRoot() + PersonalInfo::kAvatarPath + "?act=save&key=" + key +
                                       fmt::format("&x=0&y=0&w={0}&h={0}&size=1", PersonalInfo::kAvatarSide));
    request.timeout = std::chrono::seconds(PersonalInfo::kAvatarSaveTimeout);
    if (m_avatarSaveCall) m_avatarSaveCall->cancel();
    std::weak_ptr<ViewController> weak = m_screen.weak_from_this();
    m_avatarSaveCall = platform::http::start(
        std::move(request),
        {.onFailure = [](const std::string& error) { platform::logf("PersonalInfo: avatar save failed: {}", error); },
         .digest = platform::http::readJson([weak](const platform::http::Response&, platform::http::JsonReply& json) {
             // Holding the part, and through it the screen, for the whole handler keeps the access
             // to m_userFaceChanged valid.
             auto avatar = avatarOf(weak);
             if (!avatar) return;
             // An empty reply means the answer could not be read as JSON, and the user is told.
             // JSON that is not a dictionary ends quietly with the mark still set.
             const auto& reply = json.json;
             if (!reply) {
                 Toast::showText(PersonalInfo::kAvatarSaveFailed);
                 return;
             }
             if (!reply->isDictionary()) return;
             // Only "ret" equal to "1" is success; a missing or different value is reported as a
             // failed save.
             if ((*reply)["ret"].stringValue() != "1") {
                 Toast::showText(PersonalInfo::kAvatarSaveFailed);
                 return;
             }
             // Cleared at this point and not after the upload, so a picture that was sent but not
             // saved still counts as changed.
             avatar->m_userFaceChanged = false;
             auto status = UserStatus::getGlobalUserStatus();
             // Emptied first so that the next line is a change of value even when the service
             // returns the same path as before.
             status->setFaceImageUrl(std::nullopt);
             status->setFaceImageUrl("http://" + (*reply)["path"].stringValue());
         })});
}

// Level page ---------------------------------------------------------------------------

void PersonalInfoAvatar::levelBtnAction() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!custom::connectedToNetWork(m_screen)) {
        custom::showMsgBox(m_screen);
        return;
    }
    auto page = InterWebView::initWithNibNameBundle();
    auto navigation = m_screen.navigationController();
    // Tested before the load is scheduled; without a navigation controller the new page is simply
    // released.
    if (!navigation) return;
    navigation->pushViewControllerAnimated(page, true);
    std::weak_ptr<InterWebView> weak = page;
    const std::string url = ServiceRoots::webRoot() + PersonalInfo::kLevelPage;
    // The address is loaded a moment after the push. The page is held weakly, so if the user has
    // gone back and it no longer exists, the load is dropped.
    platform::RunLoop::main().performAfter(platform::secondsToNanos(PersonalInfo::kLateCall), [weak, url] {
        if (auto p = weak.lock()) p->loadInterWeb(url);
    });
}
