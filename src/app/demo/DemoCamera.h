#pragma once
// The demo's pictures: each screen the visit passes is drawn into the output folder as
// screen-NN-<name>.png, numbered in the order of the visit, with its view tree beside it in
// screen-NN-<name>.txt. The screen is drawn on the main thread; the picture is encoded and the
// files are written off it (platform::BackgroundFiles: flush() before reading them). Main thread.

#include <filesystem>
#include <string>
#include <vector>

class DemoCamera {
public:
    // Where the pictures go (made when the first is written); the numbering starts again.
    static void setFolder(std::filesystem::path folder);
    // Draws every visible window once what the screen is loading has come (settle); the
    // picture's file name, or "" when nothing could be drawn.
    static std::string snap(const std::string& name);
    // The same at once, for a moment of an animation.
    static std::string snapNow(const std::string& name);
    // Runs the main loop until no indicator turns, no web picture is on its way and no view is
    // moving to where it comes to rest, as a person would wait before looking (10 s at most: a
    // remote page in the window may take its engine a few seconds to bring up the first time).
    static void settle();
    // The file names written so far.
    static const std::vector<std::string>& pictures();
};
