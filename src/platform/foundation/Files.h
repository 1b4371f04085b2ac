#pragma once
// Whole-file reads and atomic whole-file writes.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

std::optional<std::string> readFile(const std::filesystem::path& path, std::string* error = nullptr);

// Writes `data` to a temporary file in the same folder, flushes it to disk, then renames it
// over `path` (and flushes the folder). Readers see the old file or the new one, never a part.
// On failure the old file is left as it was and the temporary file is removed.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view data, std::string* error = nullptr);

// The prefix of the temporary files writeFileAtomically() makes for `path`
// (".<name>.tmp-"); a crash can leave one behind.
std::string atomicTempPrefix(const std::filesystem::path& path);

// Tests: called after the temporary file is complete and before the rename. Returning false
// stops there as a crash would: the temporary file stays and the write reports failure.
void setBeforeRenameHookForTesting(std::function<bool(const std::filesystem::path& temp)> hook);

}  // namespace platform
