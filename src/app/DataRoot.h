#pragma once
// The program's data root (CORVINA_HOME): the folder named by --home; else, for the demo and
// the try-out, a temporary folder of its own that is removed when this goes, and for the
// application the folder the environment names or the platform's default one.

#include <filesystem>
#include <string>
#include <utility>

class Console;

class DataRoot {
public:
    // A temporary root is named `<temporaryName>-XXXXXX` in the folder for temporary files.
    explicit DataRoot(std::string temporaryName = "corvina-demo") : m_temporaryName(std::move(temporaryName)) {}
    ~DataRoot();
    DataRoot(const DataRoot&) = delete;
    DataRoot& operator=(const DataRoot&) = delete;

    enum class Default { Temporary, Environment };
    // Picks the folder (`home` when not empty, else as `fallback` says), creates it and points
    // CORVINA_HOME at it. False with the reason when it cannot be made.
    bool open(const std::string& home, Default fallback, std::string& error);
    const std::filesystem::path& path() const { return m_path; }
    // The path of a file that the program, or a library for it, writes in the root: made an
    // empty 0600 file of the program's own when missing, what stands there otherwise (a link
    // out of the root, say) set aside first (platform::openOwnFile).
    std::filesystem::path ownFile(const std::string& name) const;
    bool temporary() const { return m_temporary; }

private:
    void setAsideLinks() const;

    std::string m_temporaryName;
    std::filesystem::path m_path;
    bool m_temporary = false;
};

// Opens `root` (`home`, else as `fallback` says) and the log corvina.log in it, mirrored on the
// console when `verbose`, and sends the sound library's diagnostics into the root too; false
// (with a warning on the console) when the root or the log cannot be opened. The log's path in
// `log`.
bool openRootAndLog(DataRoot& root, const std::string& home, DataRoot::Default fallback, bool verbose, Console& console,
                    std::filesystem::path& log);
