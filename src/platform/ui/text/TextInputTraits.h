/*
 * Plain settings that start out with the default keyboard and return key, secure entry off and
 * autocorrection on. The enumerators carry explicit numbers, so moving one within its list does
 * not change its value.
 */
#pragma once
// Keyboard settings shared by the text inputs.

namespace platform::ui {

enum class KeyboardType {
    Default = 0,
    ASCIICapable = 1,
    NumbersAndPunctuation = 2,
    URL = 3,
    NumberPad = 4,
    PhonePad = 5,
    NamePhonePad = 6,
    EmailAddress = 7,
    DecimalPad = 8,
};

enum class ReturnKeyType {
    Default = 0,
    Go = 1,
    Google = 2,
    Join = 3,
    Next = 4,
    Route = 5,
    Search = 6,
    Send = 7,
    Yahoo = 8,
    Done = 9,
    EmergencyCall = 10
};

struct TextInputTraits {
    KeyboardType keyboardType = KeyboardType::Default;
    ReturnKeyType returnKeyType = ReturnKeyType::Default;
    bool secureTextEntry = false;
    bool autocorrection = true;
    int autocapitalization = 2;  // sentences
};

}  // namespace platform::ui
