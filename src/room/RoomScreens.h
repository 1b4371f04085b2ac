#pragma once
// Registers the room module's screens with the screen registry under their class names.

class RoomScreens {
public:
    static void registerScreens();
};
