#pragma once
// One colour bar: a quick cheer of the room's chat input with its picker and chat pictures.

#include <string>

class ColourBar {
public:
    int colourBarId = 0;
    std::string title;
    std::string imageName;   // the picker's picture
    std::string imageName2;  // the chat line's picture
};
