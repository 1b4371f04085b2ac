#pragma once
// A file of a cache folder as the purge sorts it.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Clock.h"

class FileNode {
public:
    FileNode() = default;
    // Reads "<folder>/<name>"; leaves the fields empty (and logs) when it cannot be read.
    void initFileNodeByFilePathFileName(const std::string& folder, const std::string& name);

    std::string fileName;
    std::string fileOwner;
    std::optional<platform::WallTime> fileCreationDate;
    std::optional<platform::WallTime> fileModifyDate;
    std::optional<uint64_t> fileSize;
};
