#pragma once
// Registers the debate module's screens with the screen registry under their class names.

class DebateScreens {
public:
    static void registerScreens();
};
