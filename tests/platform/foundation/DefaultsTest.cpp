/*
 * Tests that stored values, the program's folders and whole-file writes hold up through restarts,
 * failures and concurrent use. The defaults tests share one UserDefaults object: values are set in
 * memory, synchronize() saves them through a temporary file and a rename, and reloadFromDisk()
 * stands for a restart by dropping what is in memory. A hook just before the rename lets a test
 * refuse the write or see its thread. The folder tests depend on environment variables, which they
 * put back or unset after changing them.
 */
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "support/DataRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// UserDefaults::standard() is one object for the whole process, so without these resets values and
// a hook would carry over into the next test.
class Defaults : public ::testing::Test {
protected:
    void SetUp() override {
        // Drop in-memory changes first, then delete the file and reload once more, so that nothing
        // from an earlier test remains in memory or on disk. The error_code form of remove()
        // reports a failure without throwing.
        defaults().reloadFromDisk();
        std::error_code ec;
        fs::remove(defaults().filePath(), ec);
        defaults().reloadFromDisk();
    }
    void TearDown() override { setBeforeRenameHookForTesting(nullptr); }
    static UserDefaults& defaults() { return UserDefaults::standard(); }

    // Lists what interrupted writes left beside the defaults file. rfind() with position 0 can
    // match only at the start, so it tests for the prefix.
    static std::vector<fs::path> strayTempFiles() {
        std::vector<fs::path> out;
        const fs::path file = defaults().filePath();
        for (const auto& e : fs::directory_iterator(file.parent_path()))
            if (e.path().filename().string().rfind(atomicTempPrefix(file), 0) == 0) out.push_back(e.path());
        return out;
    }
};

TEST_F(Defaults, TypedValuesSurviveARestart) {
    auto& d = defaults();
    const Value::Date expiry = Value::Date(std::chrono::seconds(1767225600));
    d.setObjectForKey("中文签名", "checkInfo");
    d.setBoolForKey(true, "everLaunched");
    d.setIntegerForKey(-12, "enterToHomePageCount");
    d.setDoubleForKey(2.5, "ratio");
    d.setObjectForKey(Value(expiry), "DATE");
    d.setObjectForKey(
        Value::dictionary({{"AccessTokenKey", "tok"}, {"ExpirationDateKey", Value(expiry)}, {"UserIDKey", "42"}}),
        "SinaWeiboAuthData");
    d.setObjectForKey(Value::array({"a", 1}), "list");
    // Stored as a string, yet boolForKey() must read it as true, just as the integer -12 must also
    // read as "-12".
    d.setObjectForKey("YES", "haveread");
    d.setObjectForKey("gone", "removed");
    d.removeObjectForKey("removed");
    ASSERT_TRUE(d.synchronize());

    d.reloadFromDisk();
    EXPECT_EQ(d.stringForKey("checkInfo"), "中文签名");
    EXPECT_TRUE(d.boolForKey("everLaunched"));
    EXPECT_EQ(d.integerForKey("enterToHomePageCount"), -12);
    EXPECT_EQ(d.stringForKey("enterToHomePageCount"), "-12");
    EXPECT_DOUBLE_EQ(d.doubleForKey("ratio"), 2.5);
    EXPECT_EQ(d.dateForKey("DATE"), expiry);
    const Value::Dictionary auth = d.dictionaryForKey("SinaWeiboAuthData");
    EXPECT_EQ(auth["AccessTokenKey"].string(), "tok");
    EXPECT_EQ(auth["ExpirationDateKey"].dateValue(), expiry);
    EXPECT_EQ(d.arrayForKey("list").size(), 2u);
    EXPECT_TRUE(d.boolForKey("haveread"));
    EXPECT_TRUE(d.objectForKey("removed").isNull());
    // Absent keys and wrong kinds read empty.
    EXPECT_EQ(d.integerForKey("missing"), 0);
    EXPECT_FALSE(d.boolForKey("missing"));
    EXPECT_EQ(d.stringForKey("list"), "");
    EXPECT_TRUE(d.dictionaryForKey("checkInfo").empty());
}

TEST_F(Defaults, UnsynchronisedChangesAreNotOnDisk) {
    auto& d = defaults();
    d.setObjectForKey("kept", "a");
    ASSERT_TRUE(d.synchronize());
    d.setObjectForKey("lost", "a");
    d.reloadFromDisk();
    EXPECT_EQ(d.stringForKey("a"), "kept");
}

TEST_F(Defaults, CrashBeforeRenameLeavesTheOldFileIntact) {
    auto& d = defaults();
    d.setObjectForKey("old", "StoreID");
    ASSERT_TRUE(d.synchronize());
    const auto before = readFile(d.filePath());
    ASSERT_TRUE(before);

    d.setObjectForKey("new", "StoreID");
    // Returning false stops the save after the temporary file is written but before it takes the
    // real name, so the old bytes stay and exactly one temporary file remains.
    setBeforeRenameHookForTesting([](const fs::path&) { return false; });  // "crash" here
    LogCapture log;
    EXPECT_FALSE(d.synchronize());
    EXPECT_TRUE(log.contains("cannot save"));
    EXPECT_EQ(readFile(d.filePath()), before);
    EXPECT_EQ(strayTempFiles().size(), 1u);

    setBeforeRenameHookForTesting(nullptr);
    d.reloadFromDisk();  // the restart after the crash
    EXPECT_EQ(d.stringForKey("StoreID"), "old");
    EXPECT_TRUE(strayTempFiles().empty());  // loading cleans the leftover up
    d.setObjectForKey("newer", "StoreID");
    EXPECT_TRUE(d.synchronize());
    d.reloadFromDisk();
    EXPECT_EQ(d.stringForKey("StoreID"), "newer");
}

TEST_F(Defaults, FailedWriteStaysPendingAndIsRetried) {
    auto& d = defaults();
    d.setObjectForKey("v", "k");
    setBeforeRenameHookForTesting([](const fs::path&) { return false; });
    EXPECT_FALSE(d.synchronize());
    setBeforeRenameHookForTesting(nullptr);
    EXPECT_TRUE(d.synchronize());  // still pending, so written now
    d.reloadFromDisk();
    EXPECT_EQ(d.stringForKey("k"), "v");
}

// With background writes on, synchronize() on the main thread leaves the file to a worker: the
// rename happens on another thread, the latest values reach the disk, and a failed write there
// leaves them pending for the next synchronize.
TEST_F(Defaults, BackgroundWritesLeaveTheDiskToAWorker) {
    auto& d = defaults();
    std::atomic<int> renames{0};
    std::atomic<bool> firstOnMain{false};
    std::atomic<bool> refuse{false};
    setBeforeRenameHookForTesting([&](const fs::path&) {
        // renames++ yields the old count, so only the first write records its thread; a later one
        // may run on the main thread once background writes are switched off.
        if (renames++ == 0) firstOnMain = RunLoop::isMainThread();
        // Makes the main loop check its condition again, since a change to renames alone does not
        // wake a sleeping loop.
        RunLoop::main().wakeUp();
        return !refuse.load();
    });
    d.setWritesInBackground(true);
    d.setObjectForKey("first", "k");
    EXPECT_TRUE(d.synchronize());
    d.setObjectForKey("second", "k");
    EXPECT_TRUE(d.synchronize());
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return renames > 0; }, std::chrono::seconds(60)));
    EXPECT_FALSE(firstOnMain);
    d.setWritesInBackground(false);  // what is left is written here
    d.reloadFromDisk();
    EXPECT_EQ(d.stringForKey("k"), "second");

    d.setWritesInBackground(true);
    refuse = true;
    LogCapture log;
    d.setObjectForKey("third", "k");
    // True although the hook refuses the write: with background writes on, the result does not
    // tell how the write ends. The failure shows in the log, and the value stays pending.
    EXPECT_TRUE(d.synchronize());
    d.setWritesInBackground(false);  // after the worker's write, or in its place: refused either way
    EXPECT_TRUE(log.contains("cannot save"));
    refuse = false;
    EXPECT_TRUE(d.synchronize());  // still pending, so written now
    d.reloadFromDisk();
    EXPECT_EQ(d.stringForKey("k"), "third");
}

TEST_F(Defaults, UnreadableFileIsKeptAsideNotOverwritten) {
    const fs::path file = defaults().filePath();
    { std::ofstream(file) << "<plist><dict><key>broken"; }
    defaults().reloadFromDisk();
    // The capture begins after the reload, so the message is expected from the first lookup: the
    // file is read then, not in reloadFromDisk().
    LogCapture log;
    EXPECT_TRUE(defaults().objectForKey("anything").isNull());
    EXPECT_TRUE(log.contains("cannot read"));
    EXPECT_TRUE(fs::exists(file.string() + ".unreadable"));
}

TEST_F(Defaults, ConcurrentWritersAndSynchronize) {
    auto& d = defaults();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &d] {
            for (int i = 0; i < 50; ++i) {
                // A key such as t2_17 belongs to one thread, which can therefore expect its own
                // value back at once while the others write. The synchronize() calls at i = 0, 10,
                // 20, 30 and 40 save in the midst of those changes.
                const std::string key = "t" + std::to_string(t) + "_" + std::to_string(i);
                d.setIntegerForKey(i, key);
                EXPECT_EQ(d.integerForKey(key), i);
                if (i % 10 == 0) d.synchronize();
            }
        });
    }
    for (auto& th : threads) th.join();
    ASSERT_TRUE(d.synchronize());
    d.reloadFromDisk();
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 50; ++i) EXPECT_EQ(d.integerForKey("t" + std::to_string(t) + "_" + std::to_string(i)), i);
}

// ---- folders ----

TEST(Paths, FoldersLiveUnderTheDataRoot) {
    // Copied into a path at once, because the setenv() calls below may invalidate the pointer from
    // getenv(). The variable must be set beforehand, as a path cannot be built from null.
    const fs::path root = std::getenv("CORVINA_HOME");
    EXPECT_EQ(paths::dataRoot(), root);
    for (const fs::path& p :
         {paths::documents(), paths::library(), paths::caches(), paths::preferences(), paths::temporary()}) {
        EXPECT_TRUE(fs::is_directory(p)) << p;
        EXPECT_EQ(p.string().rfind(root.string(), 0), 0u) << p;
    }
    EXPECT_EQ(paths::caches(), root / "Library" / "Caches");
    EXPECT_EQ(paths::cachesPath(), root / "Library" / "Caches");

    // cachesPath() only names the folder: under a root that is not there, nothing is made.
    const fs::path absent = root / "absent-root";
    ::setenv("CORVINA_HOME", absent.c_str(), 1);
    const fs::path named = paths::cachesPath();
    ::setenv("CORVINA_HOME", root.c_str(), 1);
    EXPECT_EQ(named, absent / "Library" / "Caches");
    EXPECT_FALSE(fs::exists(absent));
}

// Every folder the program makes in a fresh data root is the user's alone, as its files are,
// whatever the umask lets others read; one already there keeps its mode.
TEST(Paths, EveryFolderMadeIsTheUsersAlone) {
    const testsupport::ScopedDataRoot root;
    ASSERT_FALSE(root.path().empty());
    const fs::path own = root.path() / "own";
    fs::create_directory(own);
    // Set explicitly, because create_directory() is subject to the umask and the last mode check
    // needs exactly 0755.
    fs::permissions(own, fs::perms(0755));
    // Under 022 a folder made with the usual 0777 would come out as 0755, so 0700 must come from
    // the code under test. The umask belongs to the whole process and is restored after use.
    const mode_t before = ::umask(022);
    // The calls make their folders while the list is built; the last entry is only a path until
    // ensureFolder() makes it and its missing parent.
    const std::vector<fs::path> made{paths::documents(),
                                     paths::library(),
                                     paths::caches(),
                                     paths::preferences(),
                                     paths::temporary(),
                                     paths::cacheFolder("WebImages"),
                                     paths::cacheFolder("a/b/c"),
                                     root.path() / "own" / "x" / "y"};
    EXPECT_TRUE(paths::ensureFolder(made.back()));
    ::umask(before);
    size_t folders = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root.path())) {
        if (!entry.is_directory() || entry.path() == own) continue;
        ++folders;
        EXPECT_EQ(entry.status().permissions() & fs::perms::all, fs::perms::owner_all) << entry.path();
    }
    // Five standard folders, WebImages, then a, a/b and a/b/c, and finally x and x/y under own: 5
    // + 1 + 3 + 2 = 11.
    EXPECT_EQ(folders, 11u);
    EXPECT_EQ(fs::status(own).permissions() & fs::perms::all, fs::perms(0755));
    // A file where a folder goes: no folder, and the reason.
    std::ofstream(root.path() / "file") << "x";
    std::string reason;
    EXPECT_FALSE(paths::ensureFolder(root.path() / "file" / "below", &reason));
    EXPECT_FALSE(reason.empty());
}

TEST(Paths, ClearingACacheNeverTouchesTheDatabaseBesideIt) {
    const fs::path db = paths::cacheFolder("Corvina") / "corvina.db";
    { std::ofstream(db) << "database"; }
    const fs::path image = paths::cacheFolder("ZodaDizu/image");
    ASSERT_EQ(image, paths::caches() / "ZodaDizu" / "image");
    { std::ofstream(image / "a.jpg") << "x"; }
    fs::create_directories(image / "sub");
    { std::ofstream(image / "sub" / "b.jpg") << "y"; }
    { std::ofstream(paths::caches() / "beside.txt") << "z"; }

    // Two files go, a.jpg and sub/b.jpg; the folder sub is removed too but not counted.
    EXPECT_EQ(paths::clearCacheFolder("ZodaDizu/image"), 2);
    EXPECT_TRUE(fs::is_directory(image));
    EXPECT_TRUE(fs::is_empty(image));
    EXPECT_TRUE(fs::exists(db));
    EXPECT_TRUE(fs::exists(paths::caches() / "beside.txt"));
    // An empty name and "." mean the cache root itself, as "../Caches" does by a detour; ".." and
    // "a/../../x" climb out of it, and an absolute path would replace the root when joined to it.
    for (const char* refused : {"", ".", "..", "../Caches", "/tmp", "a/../../x"}) {
        EXPECT_EQ(paths::clearCacheFolder(refused), -1) << refused;
    }
    EXPECT_TRUE(fs::exists(db));
}

TEST(Paths, BundleComesFromTheEnvironmentOrTheSourceTree) {
    ::unsetenv("CORVINA_BUNDLE");
    EXPECT_EQ(paths::bundle().filename(), "resources");
    ::setenv("CORVINA_BUNDLE", "/opt/corvina/bundle", 1);
    EXPECT_EQ(paths::bundleFile("emotion.plist"), fs::path("/opt/corvina/bundle/emotion.plist"));
    ::unsetenv("CORVINA_BUNDLE");
}

TEST(Files, AtomicWriteReplacesWholeFiles) {
    const fs::path file = paths::temporary() / "config.xml";
    ASSERT_TRUE(writeFileAtomically(file, "one"));
    ASSERT_TRUE(writeFileAtomically(file, "two, longer"));
    EXPECT_EQ(readFile(file).value_or("?"), "two, longer");
    std::string error;
    // The folders no/such are missing and the write does not make them, so it fails and gives a
    // reason.
    EXPECT_FALSE(writeFileAtomically(paths::temporary() / "no" / "such" / "x", "data", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(readFile(paths::temporary() / "absent", &error));
}

}  // namespace
