#pragma once
// Recognises a drag once the finger has moved 10 points: Began, Changed on every move,
// Ended on lift. The translation is measured from where the finger went down (or from the
// point set by setTranslationInView).

#include "platform/ui/views/GestureRecognizer.h"

namespace platform::ui {

class PanGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<PanGestureRecognizer> make(Action action = nullptr);
    Point translationInView(const View* view) const;
    void setTranslationInView(Point translation, const View* view);
    std::string className() const override { return "PanGestureRecognizer"; }

    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;

private:
    Point m_start;  // root coordinates
};

}  // namespace platform::ui
