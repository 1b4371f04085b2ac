#pragma once
// A text widget drawn from a bitmap-font file: one GXLabelBMFont renderer (plain node child
// at z −1, tag −1). Text set before the font file is kept and shown once the font is set.
// Flips have no visible effect. Main thread only.

#include "studio/gui/NodeLabel.h"

#include <string>

namespace gx {
class GXLabelBMFont;
}

namespace gx::ui {

class LabelBMFont : public NodeLabel {
public:
    LabelBMFont() = default;
    ~LabelBMFont() override = default;

    // Autoreleased new label; null when init fails.
    static LabelBMFont* create();

    // A fresh renderer on the font file, in the widget's colour and opacity, showing the
    // stored text. A null or empty name does nothing; a file that does not load leaves a
    // renderer that shows nothing.
    void setFntFile(const char* fileName);
    // A null text does nothing; before a font file the text is only stored.
    void setText(const char* value);
    const char* getStringValue() const { return m_strStringValue.c_str(); }
    const std::string& getFntFile() const { return m_strFntFileName; }
    GXLabelBMFont* getBMFontRenderer() const;

    std::string getDescription() const override;

    void createRenderer() override;
    Widget* newCloneInstance() override;
    void copyOwnProperties(Widget* model) override;

protected:
    bool m_bFntFileHasInit = false;
    std::string m_strFntFileName;
    std::string m_strStringValue;
};

}  // namespace gx::ui
