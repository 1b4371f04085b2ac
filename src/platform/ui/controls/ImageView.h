#pragma once
// Shows an image (and another while highlighted). Ignores touches unless user
// interaction is turned on.

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/View.h"

namespace platform::ui {

// How the image fills the view: stretched to its bounds, scaled whole into them keeping its
// proportions, scaled to cover them keeping its proportions (reaching outside unless the view
// clips), or at its own size in the middle.
enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center };

class ImageView : public View {
public:
    static std::shared_ptr<ImageView> make(const Rect& frame = {});
    // Sized to the image.
    static std::shared_ptr<ImageView> initWithImage(std::shared_ptr<Image> image);
    explicit ImageView(const Rect& frame = {});

    const std::shared_ptr<Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<Image> image) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_image = std::move(image);
    }
    const std::shared_ptr<Image>& highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(std::shared_ptr<Image> image) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_highlightedImage = std::move(image);
    }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_highlighted = highlighted;
    }
    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_contentMode = mode;
    }
    // The image on screen now.
    std::shared_ptr<Image> currentImage() const;
    Size sizeThatFits(Size) const override { return m_image ? m_image->size() : Size{}; }

    std::string className() const override { return "ImageView"; }
    std::vector<std::string> texts() const override;

protected:
    void describeProperties(std::string& out) const override;

private:
    std::shared_ptr<Image> m_image;
    std::shared_ptr<Image> m_highlightedImage;
    bool m_highlighted = false;
    ContentMode m_contentMode = ContentMode::ScaleToFill;
};

}  // namespace platform::ui
