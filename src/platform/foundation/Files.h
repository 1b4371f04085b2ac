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

// Opens the file at `path` as a file of the program's own, for writing (`flags`: O_WRONLY or
// O_RDWR, with O_APPEND or O_TRUNC as wanted), never through a symbolic link: it is made 0600
// when missing; what stands at `path` and is not a regular file of this user with one name (a
// link, a folder, a pipe, a second name of another file) is first set aside (setAside(), what a
// link points at untouched) and a new file made in its place. The file is left 0600. The
// descriptor (close-on-exec), or -1 with the reason.
int openOwnFile(const std::filesystem::path& path, int flags, std::string* error = nullptr);

// Whether `path` names, without following a final link, a regular file of this user with
// one name (a file the program may have made), or nothing at all.
bool isOwnFileOrAbsent(const std::filesystem::path& path);

// Renames what stands at `path` to "<path>.aside-<yyyyMMdd-HHmmss>" (numbered when taken), with
// a log line saying `why`; a link is renamed, not what it points at. The new path, or empty
// when it could not be moved.
std::filesystem::path setAside(const std::filesystem::path& path, std::string_view why);

// Tests: called after the temporary file is complete and before the rename. Returning false
// stops there as a crash would: the temporary file stays and the write reports failure.
void setBeforeRenameHookForTesting(std::function<bool(const std::filesystem::path& temp)> hook);

}  // namespace platform
