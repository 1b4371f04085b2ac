#pragma once
// What a text field asks of and tells its delegate while it is edited. Apart from the field, for the
// classes that only answer it.

#include "platform/ui/views/Geometry.h"

#include <string>

namespace platform::ui {

class TextField;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField& /*field*/) { return true; }
    virtual void textFieldDidBeginEditing(TextField& /*field*/) {}
    virtual bool textFieldShouldEndEditing(TextField& /*field*/) { return true; }
    virtual void textFieldDidEndEditing(TextField& /*field*/) {}
    virtual bool textFieldShouldChangeCharactersInRangeReplacementString(TextField& /*field*/, Range /*range*/,
                                                                         const std::string& /*replacement*/) {
        return true;
    }
    virtual bool textFieldShouldClear(TextField& /*field*/) { return true; }
    virtual bool textFieldShouldReturn(TextField& /*field*/) { return true; }
};

}  // namespace platform::ui
