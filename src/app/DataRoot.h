#pragma once
// The program's data root (CORVINA_HOME): the folder named by --home, else the one the
// environment names, else a temporary folder of its own that is removed when this goes.

#include <filesystem>
#include <string>

class DataRoot {
public:
    DataRoot() = default;
    ~DataRoot();
    DataRoot(const DataRoot&) = delete;
    DataRoot& operator=(const DataRoot&) = delete;

    // Picks the folder (`home` when not empty), creates it and points CORVINA_HOME at it.
    // False with the reason when it cannot be made.
    bool open(const std::string& home, std::string& error);
    const std::filesystem::path& path() const { return m_path; }
    bool temporary() const { return m_temporary; }

private:
    std::filesystem::path m_path;
    bool m_temporary = false;
};
