#pragma once
// Registers the personal centre's screens with the screen registry under their class names.

class PersonalScreens {
public:
    static void registerScreens();
};
