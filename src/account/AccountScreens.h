#pragma once
// Registers the accounts module's screens with the screen registry under their class names.

class AccountScreens {
public:
    static void registerScreens();
};
