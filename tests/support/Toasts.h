#pragma once
// The toasts the screens put up: their texts, oldest first, and their dismissal.

#include "platform/ui/alerts/Toast.h"
#include "platform/ui/testing/UiTesting.h"

#include <memory>
#include <string>
#include <vector>

inline std::vector<std::string> toastTexts() {
    std::vector<std::string> texts;
    for (const auto& v : platform::ui::UiTesting::findByClass("Toast"))
        texts.push_back(std::static_pointer_cast<platform::ui::Toast>(v)->text());
    return texts;
}

inline void dismissToasts() {
    for (const auto& v : platform::ui::UiTesting::findByClass("Toast"))
        std::static_pointer_cast<platform::ui::Toast>(v)->dismiss();
}
