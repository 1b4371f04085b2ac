#pragma once
// The demo's pictures: each screen the visit passes is drawn into the output folder as
// screen-NN-<name>.png, numbered in the order of the visit, with its view tree beside it in
// screen-NN-<name>.txt. Main thread.

#include <filesystem>
#include <string>
#include <vector>

class DemoCamera {
public:
    // Where the pictures go (made when the first is written); the numbering starts again.
    static void setFolder(std::filesystem::path folder);
    // Draws every visible window; the picture's file name, or "" when it could not be written.
    static std::string snap(const std::string& name);
    // The file names written so far.
    static const std::vector<std::string>& pictures();
};
