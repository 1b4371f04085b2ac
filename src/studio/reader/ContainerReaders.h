#pragma once
// Readers of the container widgets: layouts (the editor's "Panel"), scroll views, list views
// and page views. Each adds its keys to the common ones of WidgetReader; a page view has no
// keys of its own.

#include "studio/reader/WidgetReader.h"

namespace gx::extension {

class LayoutReader : public WidgetReader {
public:
    static LayoutReader* sharedInstance();
    static gx::GXObject* createInstance();
    // Size again (the window size with "adaptScreen"), clipping, background colour, gradient
    // and image, cap insets, layout type, then colour and anchor.
    void applyJsonOptions(gx::ui::Widget* widget, const rapidjson::Value& options) override;
    void applyBinaryOptions(gx::ui::Widget* widget, GxbLoader* loader, GxbNode* options) override;

protected:
    LayoutReader() = default;
};

class ScrollViewReader : public LayoutReader {
public:
    static ScrollViewReader* sharedInstance();
    static gx::GXObject* createInstance();
    // The layout's keys, then the inner container size, direction and bounce.
    void applyJsonOptions(gx::ui::Widget* widget, const rapidjson::Value& options) override;
    void applyBinaryOptions(gx::ui::Widget* widget, GxbLoader* loader, GxbNode* options) override;

protected:
    ScrollViewReader() = default;
};

class ListViewReader : public ScrollViewReader {
public:
    static ListViewReader* sharedInstance();
    static gx::GXObject* createInstance();
    // The scroll view's keys, then the direction once more (horizontal by default), gravity
    // and item margin.
    void applyJsonOptions(gx::ui::Widget* widget, const rapidjson::Value& options) override;
    void applyBinaryOptions(gx::ui::Widget* widget, GxbLoader* loader, GxbNode* options) override;

protected:
    ListViewReader() = default;
};

class PageViewReader : public LayoutReader {
public:
    static PageViewReader* sharedInstance();
    static gx::GXObject* createInstance();
    void applyJsonOptions(gx::ui::Widget* widget, const rapidjson::Value& options) override;
    void applyBinaryOptions(gx::ui::Widget* widget, GxbLoader* loader, GxbNode* options) override;

protected:
    PageViewReader() = default;
};

}  // namespace gx::extension
