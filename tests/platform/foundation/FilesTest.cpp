// The program's own files in its data root: never written through a link, modes changed only
// on its own files, and the log kept within its bound by rotation, its lines within theirs.
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/LogFile.h"
#include "support/DataRoot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

mode_t modeOf(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool isLink(const fs::path& p) { return fs::is_symlink(fs::symlink_status(p)); }

void writeText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Names starting with `name` in `folder` besides `name` itself: what was set aside.
int asideCount(const fs::path& folder, const std::string& name) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind(name + ".aside-", 0) == 0) ++n;
    return n;
}

class OwnFiles : public ::testing::Test {
protected:
    testsupport::ScopedDataRoot root;     // the program's data root
    testsupport::ScopedDataRoot outside;  // another folder, the target of the links
};

// Whatever stands at the path, what the program writes goes into a 0600 regular file of its
// own there, and the targets of links (a file of 0644, a folder) keep their bytes and mode.
TEST_F(OwnFiles, AnOwnFileIsWrittenWhateverStoodAtItsPath) {
    const fs::path target = outside.path() / "system-file";
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        bool setAside;
    } cases[] = {
        {"nothing", [](const fs::path&) {}, false},
        {"an own file open to others",
         [](const fs::path& p) {
             writeText(p, "earlier\n");
             ::chmod(p.c_str(), 0644);
         },
         false},
        {"a link to a file outside", [&](const fs::path& p) { fs::create_symlink(target, p); }, true},
        {"a link to nowhere", [&](const fs::path& p) { fs::create_symlink(outside.path() / "missing", p); }, true},
        {"a link to a folder", [&](const fs::path& p) { fs::create_directory_symlink(outside.path(), p); }, true},
        {"a second name of a file outside", [&](const fs::path& p) { fs::create_hard_link(target, p); }, true},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, true},
        {"a pipe", [](const fs::path& p) { ::mkfifo(p.c_str(), 0644); }, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeText(target, "the system's\n");
        ::chmod(target.c_str(), 0644);
        const std::string name = "file-" + std::to_string(n++);
        const fs::path path = root.path() / name;
        c.make(path);
        const std::string before = c.setAside || !fs::exists(path) ? "" : contents(path);
        const mode_t outsideMode = modeOf(outside.path());
        platform::LogCapture log;
        std::string error;
        const int fd = platform::openOwnFile(path, O_WRONLY | O_APPEND, &error);
        ASSERT_GE(fd, 0) << error;
        ASSERT_EQ(::write(fd, "line\n", 5), 5);
        ::close(fd);
        EXPECT_FALSE(isLink(path));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
        EXPECT_EQ(modeOf(path), 0600u);
        EXPECT_EQ(contents(path), before + "line\n");
        EXPECT_EQ(contents(target), "the system's\n");
        EXPECT_EQ(modeOf(target), 0644u);
        EXPECT_EQ(modeOf(outside.path()), outsideMode);
        EXPECT_EQ(asideCount(root.path(), name), c.setAside ? 1 : 0);
        EXPECT_EQ(log.count("set aside as"), c.setAside ? 1u : 0u);
    }
}

// A file opened to be emptied is emptied only once it is known to be the program's own: the
// second name of a file elsewhere is set aside, and that file keeps its bytes.
TEST_F(OwnFiles, OnlyAnOwnFileIsEmptied) {
    const fs::path target = outside.path() / "kept";
    writeText(target, "keep me\n");
    const fs::path path = root.path() / "truncated";
    fs::create_hard_link(target, path);
    const int fd = platform::openOwnFile(path, O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(contents(target), "keep me\n");
    EXPECT_EQ(fs::file_size(path), 0u);
    writeText(path, "mine\n");
    const int again = platform::openOwnFile(path, O_WRONLY | O_TRUNC);
    ASSERT_GE(again, 0);
    ::close(again);
    EXPECT_EQ(fs::file_size(path), 0u);
}

// The log rotates when it has reached its bound: the full file becomes "<name>.1" (the older
// one goes, a link in its place too, not its target) and the writes go on in a new file.
TEST_F(OwnFiles, TheLogRotatesAtItsBoundKeepingOneOldFile) {
    const fs::path path = root.path() / "corvina.log";
    const fs::path target = outside.path() / "old-target";
    writeText(target, "not the log's\n");
    fs::create_symlink(target, root.path() / "corvina.log.1");
    platform::LogFile log;
    std::string error;
    ASSERT_TRUE(log.open(path, error, 100)) << error;
    const std::string line(40, 'a');
    int rotations = 0;
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(::write(log.fd(), (line + "\n").data(), line.size() + 1), static_cast<ssize_t>(line.size() + 1));
        if (log.rotateIfFull()) ++rotations;
        EXPECT_LT(fs::file_size(path), 100u + line.size() + 1);
    }
    EXPECT_EQ(rotations, 3);  // after lines 3, 6 and 9
    EXPECT_EQ(fs::file_size(root.path() / "corvina.log.1"), 3 * (line.size() + 1));
    EXPECT_FALSE(isLink(root.path() / "corvina.log.1"));
    EXPECT_EQ(modeOf(root.path() / "corvina.log.1"), 0600u);
    EXPECT_EQ(fs::file_size(path), line.size() + 1);
    EXPECT_EQ(contents(target), "not the log's\n");
}

// A line longer than the bound (a whole web reply) goes out as its head and its size; shorter
// ones whole; a cut never splits a character.
TEST(LogLines, ALongLineIsCutToItsHeadAndSize) {
    const std::string reply = "loadRechargeType (200): " + std::string(3 * 1024 * 1024, 'x');
    const std::string cut = platform::boundedLogLine(reply);
    EXPECT_LT(cut.size(), platform::kLogLineHead + 60);
    EXPECT_EQ(cut.rfind(reply.substr(0, platform::kLogLineHead), 0), 0u);
    EXPECT_NE(cut.find(std::to_string(reply.size()) + " bytes"), std::string::npos) << cut;
    const std::string whole(platform::kLogLineBound, 'y');
    EXPECT_EQ(platform::boundedLogLine(whole), whole);
    std::string wide = std::string(platform::kLogLineHead - 1, 'z');
    for (int i = 0; i < 400; ++i) wide += "好";
    const std::string cutWide = platform::boundedLogLine(wide);
    EXPECT_EQ(cutWide.rfind(std::string(platform::kLogLineHead - 1, 'z') + " …", 0), 0u) << cutWide.substr(0, 320);
}

}  // namespace
