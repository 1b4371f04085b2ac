#pragma once
// The program's folders. Everything writable lives under one data root: CORVINA_HOME, or
// ~/.local/share/corvina. The layout follows the phone's sandbox:
//   <root>/Documents, <root>/Library, <root>/Library/Caches, <root>/Library/Preferences, <root>/tmp
// Folders are created on demand, the user's alone (0700). The bundle (read-only resources) is
// CORVINA_BUNDLE, or the build's resources/ folder (the repository's resources/ with the drawn
// picture set), or the repository's resources/ folder where the build has none.
//
// Caches hold more than disposable files (the database lives in Library/Caches/Corvina), so a
// cache is always a named subfolder of caches() and is cleared with clearCacheFolder(),
// which never touches anything beside it.

#include <filesystem>
#include <string>
#include <string_view>

namespace platform::paths {

// The desktop user's home folder: HOME, else the account's home (the password database), else
// "/tmp".
std::filesystem::path userHome();
std::filesystem::path dataRoot();
std::filesystem::path bundle();
std::filesystem::path bundleFile(std::string_view name);

std::filesystem::path documents();
std::filesystem::path library();
std::filesystem::path caches();
// Where caches() is, without making any folder: for a caller that makes its own folders when
// it needs them.
std::filesystem::path cachesPath();
std::filesystem::path preferences();
std::filesystem::path temporary();

// caches()/<name> (a relative path such as "ZodaDizu/image"), created on demand.
// Names that are empty, absolute or climb out with ".." give an empty path.
std::filesystem::path cacheFolder(std::string_view name);

// Removes everything inside caches()/<name> and keeps the (now empty) folder. Returns the
// number of entries removed, or -1 for a refused name.
long clearCacheFolder(std::string_view name);

// Creates `folder` and its parents, each made 0700 (those already there keep their mode);
// false when that fails: the reason goes to `error` when given (the caller says it), else to the
// log.
bool ensureFolder(const std::filesystem::path& folder, std::string* error = nullptr);

}  // namespace platform::paths
