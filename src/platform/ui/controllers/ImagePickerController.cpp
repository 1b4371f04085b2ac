#include "platform/ui/controllers/ImagePickerController.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadCheck.h"

#include <algorithm>
#include <array>

namespace platform::ui {

namespace {
std::array<bool, 3>& sources() {
    static std::array<bool, 3> available{true, false, true};
    return available;
}
}  // namespace

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType type) {
    const auto i = static_cast<size_t>(type);
    return i < sources().size() && sources()[i];
}

void ImagePickerController::setSourceTypeAvailable(ImagePickerSourceType type, bool available) {
    const auto i = static_cast<size_t>(type);
    if (i < sources().size()) sources()[i] = available;
}

void ImagePickerController::resetSourceTypes() { sources() = {true, false, true}; }

void ImagePickerController::setSourceType(ImagePickerSourceType type) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!isSourceTypeAvailable(type)) {
        platform::logf("ImagePickerController: source type {} is not available", static_cast<int>(type));
        return;
    }
    m_source = type;
}

bool ImagePickerController::pick(std::shared_ptr<Image> original, std::shared_ptr<Image> edited) {
    if (!original) return false;
    ImagePickerMediaInfo info;
    info.originalImage = std::move(original);
    const Size s = info.originalImage->size();
    const double side = std::min(s.width, s.height);
    info.cropRect = Rect((s.width - side) / 2, (s.height - side) / 2, side, side);
    if (m_allowsEditing) {
        info.editedImage = edited ? std::move(edited) : info.originalImage->croppedToRect(info.cropRect);
        if (!info.editedImage) info.editedImage = info.originalImage;
    }
    auto self = shared_from_this();
    if (auto d = delegate()) d->imagePickerControllerDidFinishPickingMediaWithInfo(*this, info);
    return true;
}

void ImagePickerController::cancel() {
    auto self = shared_from_this();
    if (auto d = delegate()) d->imagePickerControllerDidCancel(*this);
}

}  // namespace platform::ui
