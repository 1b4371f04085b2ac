#pragma once
// Registers the offline-message screens made by name.

class OffMsgScreens {
public:
    static void registerScreens();
};
