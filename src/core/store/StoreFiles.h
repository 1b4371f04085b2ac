#pragma once
// The files of a store on disk: private modes, identity, and setting a damaged one aside.

#include <sys/types.h>

#include <optional>
#include <string>

class StoreFiles {
public:
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const Identity&) const = default;
    };
    // The device and inode of what is at `path`; none when nothing is there.
    static std::optional<Identity> identity(const std::string& path);
    // Makes the folder when missing (its parent must exist) and leaves it 0700; a link or
    // anything else in its place is set aside first (what a link points at is not touched).
    static bool privateFolder(const std::string& folder);
    // Makes the file when missing and leaves it and its journals (those present) 0600; a link
    // or anything else that is not a file of the program's own is set aside first.
    static bool privateFile(const std::string& path);
    // "<path>.damaged-<time>", numbered when taken.
    static std::string asideName(const std::string& path);
    // Moves what is at `path` (a damaged file with its journals, or a folder) to
    // "<path>.damaged-<time>" and drops its shared-memory index. The new name, or empty when
    // it could not be moved (logged).
    static std::string setAside(const std::string& path, const std::string& reason);
    // Removes the file and its journals.
    static void remove(const std::string& path);
};
