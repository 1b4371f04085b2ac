#pragma once
// The image picker: a screen presented modally on a source (photo library, camera, saved
// photos). Which sources the device has is settable (library and saved photos by
// default, no camera). The user's choice comes from the program or a test through
// pick(): the original picture and, with editing allowed, the edited one — the centre
// square of the original when none is given.

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Image.h"

namespace platform::ui {

class ImagePickerController;

enum class ImagePickerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };

struct ImagePickerMediaInfo {
    std::shared_ptr<Image> originalImage;
    std::shared_ptr<Image> editedImage;  // with editing allowed
    Rect cropRect;                       // in the original's points
};

class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& /*picker*/,
                                                                    const ImagePickerMediaInfo& /*info*/) {}
    virtual void imagePickerControllerDidCancel(ImagePickerController& /*picker*/) {}
};

class ImagePickerController : public ViewController {
public:
    static std::shared_ptr<ImagePickerController> make() { return std::make_shared<ImagePickerController>(); }

    static bool isSourceTypeAvailable(ImagePickerSourceType type);
    static void setSourceTypeAvailable(ImagePickerSourceType type, bool available);
    static void resetSourceTypes();

    ImagePickerSourceType sourceType() const { return m_source; }
    // Refused (logged) for a source the device lacks.
    void setSourceType(ImagePickerSourceType type);
    bool allowsEditing() const { return m_allowsEditing; }
    void setAllowsEditing(bool allows) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_allowsEditing = allows;
    }
    std::shared_ptr<ImagePickerControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<ImagePickerControllerDelegate>& d) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_delegate = d;
    }

    // The user's choice; false without an original picture.
    bool pick(std::shared_ptr<Image> original, std::shared_ptr<Image> edited = nullptr);
    void cancel();

private:
    ImagePickerSourceType m_source = ImagePickerSourceType::PhotoLibrary;
    bool m_allowsEditing = false;
    std::weak_ptr<ImagePickerControllerDelegate> m_delegate;
};

}  // namespace platform::ui
