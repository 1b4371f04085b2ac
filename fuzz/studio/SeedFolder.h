#pragma once
// What the studio seed writers share: the folders named on the command line, and the corpus
// folder the seeds go into, named seed-0, seed-1, ... in the order they are written.

#include "fixtures/studio/ArmatureFixtures.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

// Whether the command line names exactly `count` folders; otherwise writes the usage line
// ("usage: PROGRAM <names>") and the caller exits with 2.
inline bool folderArguments(int argc, char** argv, int count, const char* names) {
    if (argc == count + 1) return true;
    std::fprintf(stderr, "usage: %s %s\n", argv[0], names);
    return false;
}

class SeedFolder {
public:
    explicit SeedFolder(std::filesystem::path dir) : m_dir(std::move(dir)) {}

    // Writes the bytes as the next seed, its name ending in `extension` (".json").
    void write(const std::string& bytes, const char* extension) {
        studiofixtures::writeFile(m_dir / ("seed-" + std::to_string(m_next++) + extension), bytes);
    }

private:
    std::filesystem::path m_dir;
    int m_next = 0;
};
