#pragma once
// The image picker: a navigation controller presented modally on a source (photo library,
// camera, saved photos), as the phone's is. Which sources the device has is settable (library
// and saved photos by default, no camera).
//
// What it shows: a bar with its title ("照片", "相机胶卷" or "拍照") and a "取消" button on the
// right (the way back: Escape presses it), over a grid of the library's pictures, four to a row,
// newest first, with their count below them. On this desktop the library is the pictures (PNG
// and JPEG files) in the library folders: the user's pictures folder (XDG_PICTURES_DIR of
// user-dirs.dirs, else ~/Pictures) unless the program names others. The folders are read and
// the thumbnails made on a worker; a tapped picture is read there too (a spinner over it
// meanwhile), then picked. With no picture (or on the camera, which this desktop has none of) it
// says so in the middle.
//
// The user's choice comes from a tapped picture, or from the program or a test through pick():
// the original picture (one pixel a point) and, with editing allowed, the edited one: for a
// tapped picture its centre square at most 640 pixels a side (the phone's crop comes at its
// screen's size, not the photo's), and through pick() the one given, else the original's
// centre square. Cancel (the button, Escape, cancel()) tells the delegate. A
// delegate's default answers dismiss the picker, as the phone's picker does for a delegate
// without them.

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Image.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace platform::ui {

class Button;
class ImagePickerController;
class ImagePickerAlbum;

enum class ImagePickerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };

struct ImagePickerMediaInfo {
    std::shared_ptr<Image> originalImage;
    std::shared_ptr<Image> editedImage;  // with editing allowed
    Rect cropRect;                       // in the original's points
};

class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                                    const ImagePickerMediaInfo& info);
    virtual void imagePickerControllerDidCancel(ImagePickerController& picker);
};

class ImagePickerController : public NavigationController {
public:
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kNoPhotos = "没有照片";
    static constexpr const char* kNoCamera = "没有可用的相机";
    // The most pictures shown: the newest of the folders.
    static constexpr size_t kMostPhotos = 240;

    static std::shared_ptr<ImagePickerController> make();

    static bool isSourceTypeAvailable(ImagePickerSourceType type);
    static void setSourceTypeAvailable(ImagePickerSourceType type, bool available);
    // Back to the device's sources and library folders.
    static void resetSourceTypes();

    // The folders whose pictures make the photo library (and the saved photos). Main thread.
    static std::vector<std::filesystem::path> libraryFolders();
    static void setLibraryFolders(std::vector<std::filesystem::path> folders);
    static void addLibraryFolder(const std::filesystem::path& folder);
    // The desktop user's pictures folder: XDG_PICTURES_DIR of $XDG_CONFIG_HOME/user-dirs.dirs
    // (~/.config when unset), else ~/Pictures.
    static std::filesystem::path userPicturesFolder();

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

    // What the picker shows (its view loaded): the bar's cancel button, a button for each
    // picture shown (in order), the files they show, and whether the folders are still being read.
    std::shared_ptr<Button> cancelButton();
    std::vector<std::shared_ptr<Button>> photoButtons();
    std::vector<std::filesystem::path> photoFiles();
    bool isLoadingPhotos();

    std::string className() const override { return "ImagePickerController"; }

private:
    ImagePickerAlbum& album();

    ImagePickerSourceType m_source = ImagePickerSourceType::PhotoLibrary;
    bool m_allowsEditing = false;
    std::weak_ptr<ImagePickerControllerDelegate> m_delegate;
    std::shared_ptr<ImagePickerAlbum> m_album;
};

}  // namespace platform::ui
