#pragma once
// Readers of the leaf widgets: buttons, check boxes, image views, sliders, loading bars,
// labels, atlas labels, bitmap-font labels and text fields. Each reads the common keys through
// WidgetReader, then its own keys (images by resource reference, nine-slice settings, text and
// font), then colour and anchor.

#include "studio/reader/WidgetReader.h"

namespace gx::extension {

#define GX_LEAF_READER_CLASS(Name)                                                                     \
    class Name : public WidgetReader {                                                                 \
    public:                                                                                            \
        static Name* sharedInstance();                                                                 \
        static gx::GXObject* createInstance();                                                         \
        void applyJsonOptions(gx::ui::Widget* widget, const rapidjson::Value& options) override;       \
        void applyBinaryOptions(gx::ui::Widget* widget, GxbLoader* loader, GxbNode* options) override; \
                                                                                                       \
    protected:                                                                                         \
        Name() = default;                                                                              \
    };

GX_LEAF_READER_CLASS(ButtonReader)
GX_LEAF_READER_CLASS(CheckBoxReader)
GX_LEAF_READER_CLASS(ImageViewReader)
GX_LEAF_READER_CLASS(SliderReader)
GX_LEAF_READER_CLASS(LoadingBarReader)
GX_LEAF_READER_CLASS(LabelReader)
GX_LEAF_READER_CLASS(LabelAtlasReader)
GX_LEAF_READER_CLASS(LabelBMFontReader)
GX_LEAF_READER_CLASS(TextFieldReader)

#undef GX_LEAF_READER_CLASS

}  // namespace gx::extension
