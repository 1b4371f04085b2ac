#pragma once
// What a text view asks of and tells its delegate while it is edited. Apart from the view, for
// the classes that only answer it.

#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/views/Geometry.h"

#include <string>

namespace platform::ui {

class TextView;

class TextViewDelegate : public ScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(TextView& /*view*/) { return true; }
    virtual void textViewDidBeginEditing(TextView& /*view*/) {}
    virtual bool textViewShouldEndEditing(TextView& /*view*/) { return true; }
    virtual void textViewDidEndEditing(TextView& /*view*/) {}
    virtual bool textViewShouldChangeTextInRangeReplacementText(TextView& /*view*/, Range /*range*/,
                                                                const std::string& /*text*/) {
        return true;
    }
    virtual void textViewDidChange(TextView& /*view*/) {}
};

}  // namespace platform::ui
