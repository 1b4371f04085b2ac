// File utilities: search order, lookup dictionary, whole files, zip members, property lists.
#include "engine/GXArray.h"
#include "engine/GXAutoreleasePool.h"
#include "engine/GXDictionary.h"
#include "engine/GXString.h"
#include "engine/platform/GXFileUtilsLinux.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each test gets its own autorelease pool, a bundle directory under CORVINA_HOME and a fresh file
// utilities instance with that bundle as its root. Relative names in the tests resolve below the
// bundle, while root also holds files outside it.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        gx::GXPoolManager::sharedPoolManager()->push();
        // CORVINA_HOME has to be set before the tests start, since its value goes straight into a
        // path.
        root = fs::path(std::getenv("CORVINA_HOME")) / "fileutils";
        bundle = root / "bundle";
        fs::create_directories(bundle);
        utils = static_cast<gx::GXFileUtilsLinux*>(gx::GXFileUtils::sharedFileUtils());
        utils->setBundlePath(bundle.string());
    }
    void TearDown() override {
        // The shared instance goes first, taking its search lists and cache with it. Popping the
        // pool then releases the autoreleased objects of the test, and the files are removed last.
        gx::GXFileUtils::purgeFileUtils();
        gx::GXPoolManager::sharedPoolManager()->pop();
        gx::GXPoolManager::purgePoolManager();
        fs::remove_all(root);
    }
    // Missing parent directories are made on the way. The stream is a temporary, so it is closed
    // and flushed when the statement ends and the next line can read the file. Binary mode and
    // std::string keep embedded zero bytes.
    static void write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    fs::path root, bundle;
    gx::GXFileUtilsLinux* utils = nullptr;
};

TEST_F(FileUtilsTest, SearchPathsAndResolutionDirectoriesAreTriedInOrder) {
    const fs::path abs = root / "abs";
    utils->setSearchPaths({"a", abs.string()});
    utils->setSearchResolutionsOrder({"hd"});
    // Entries get a trailing slash, and an empty entry is appended if there is none. That empty
    // entry stands for the bundle root, or for no resolution directory.
    EXPECT_EQ(utils->getSearchPaths(), (std::vector<std::string>{"a/", abs.string() + "/", ""}));
    EXPECT_EQ(utils->getSearchResolutionsOrder(), (std::vector<std::string>{"hd/", ""}));

    // Three search paths times two resolution entries give six places. The search path is the
    // outer loop, and the resolution directory goes between the name's directory and the file:
    // img/x.png is tried as img/hd/x.png first.
    const std::vector<fs::path> order = {bundle / "a/img/hd/x.png", bundle / "a/img/x.png",  abs / "img/hd/x.png",
                                         abs / "img/x.png",         bundle / "img/hd/x.png", bundle / "img/x.png"};
    for (const fs::path& p : order) write(p, "x");
    for (const fs::path& expected : order) {
        // All six files exist at first, and each round deletes the winner so that the next place
        // has to win. Without emptying the cache the lookup would return the path just deleted.
        utils->purgeCachedEntries();
        EXPECT_EQ(utils->fullPathForFilename("img/x.png"), expected.string());
        fs::remove(expected);
    }
    utils->purgeCachedEntries();
    EXPECT_EQ(utils->fullPathForFilename("img/x.png"), "img/x.png");  // not found: the name itself
}

TEST_F(FileUtilsTest, ListsNormaliseAndTheCacheKeepsFoundPaths) {
    utils->setSearchPaths({});
    EXPECT_EQ(utils->getSearchPaths(), std::vector<std::string>{""});
    utils->addSearchResolutionsOrder("sd");
    // Adding puts the entry after the default one, so the plain directory is tried before sd. The
    // text is kept as given, without the slash that setSearchResolutionsOrder adds.
    EXPECT_EQ(utils->getSearchResolutionsOrder(), (std::vector<std::string>{"", "sd"}));

    write(bundle / "p.png", "root");
    const std::string first = utils->fullPathForFilename("p.png");
    EXPECT_EQ(first, (bundle / "p.png").string());
    write(bundle / "better/p.png", "better");
    utils->addSearchPath("better");
    // Setting replaces the whole list, so the entry added just before does not appear twice and a
    // single removal is enough below.
    utils->setSearchPaths({"better"});  // empties the cache
    EXPECT_EQ(utils->fullPathForFilename("p.png"), (bundle / "better/p.png").string());
    utils->removeSearchPath("better");
    // Removing a path that is not in the list changes nothing.
    utils->removeSearchPath("never-added");
    EXPECT_EQ(utils->getSearchPaths(), std::vector<std::string>{""});
    // Removing does not empty the cache: the found path stays.
    EXPECT_EQ(utils->fullPathForFilename("p.png"), (bundle / "better/p.png").string());
    // An absolute name skips the search and comes back unchanged, even though no such file exists.
    EXPECT_EQ(utils->fullPathForFilename("/abs/name.png"), "/abs/name.png");
}

// A dictionary file is accepted only with version 1 in its metadata. Its filenames entries are
// applied before the search, so asking for a.png finds b.png on disk.
TEST_F(FileUtilsTest, LookupDictionaryRenamesButCachesUnderTheAskedName) {
    write(bundle / "b.png", "b");
    write(bundle / "lookup.plist",
          "<plist version=\"1.0\"><dict><key>metadata</key><dict><key>version</key><integer>1</integer></dict>"
          "<key>filenames</key><dict><key>a.png</key><string>b.png</string><key>c.png</key><string></string>"
          "</dict></dict></plist>");
    write(bundle / "lookup2.plist",
          "<plist><dict><key>metadata</key><dict><key>version</key><integer>2</integer></dict>"
          "<key>filenames</key><dict></dict></dict></plist>");
    utils->loadFilenameLookupDictionaryFromFile("lookup.plist");
    EXPECT_EQ(utils->fullPathForFilename("a.png"), (bundle / "b.png").string());
    EXPECT_EQ(utils->getNewFilename("c.png"), "c.png");            // an empty entry is ignored
    utils->loadFilenameLookupDictionaryFromFile("lookup2.plist");  // wrong version: kept
    EXPECT_EQ(utils->getNewFilename("a.png"), "b.png");
    // The new name is put behind the directory of the second argument, here maps/. No file is
    // needed for this: neither t.png nor the level exists. With no directory in the second
    // argument only the renamed file is left.
    EXPECT_STREQ(utils->fullPathFromRelativeFile("t.png", "maps/level1.tmx"), "maps/t.png");
    EXPECT_STREQ(utils->fullPathFromRelativeFile("a.png", "level1.tmx"), "b.png");
    // Null clears the dictionary, so names pass through as they are.
    utils->setFilenameLookupDictionary(nullptr);
    EXPECT_EQ(utils->getNewFilename("a.png"), "a.png");
}

TEST_F(FileUtilsTest, WholeFilesAreRegularFilesOnly) {
    // The explicit length keeps the zero byte; a plain literal would end at "a".
    write(bundle / "data.bin", std::string("a\0b", 3));
    write(bundle / "empty.bin", "");
    fs::create_directories(bundle / "folder");
    // The preset 99 shows that the call really writes the size, also when it writes 0.
    unsigned long size = 99;
    unsigned char* data = utils->getFileData("data.bin", "rb", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(data[2], 'b');
    delete[] data;
    // An empty file is a success: the buffer is not null and the size is 0. Callers tell it from a
    // failure by the pointer alone, and they own the buffer in either case.
    data = utils->getFileData("empty.bin", "rb", &size);
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(size, 0u);
    delete[] data;
    size = 99;
    // On Linux fopen can open a directory for reading, so a successful open does not prove that
    // there is a file. The absolute path below bypasses the search and must meet the same check.
    EXPECT_EQ(utils->getFileData("folder", "rb", &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(utils->getFileData((bundle / "folder").c_str(), "rb", &size), nullptr);
    EXPECT_EQ(utils->getFileData("missing.bin", "rb", &size), nullptr);
    EXPECT_FALSE(utils->isFileExist("folder"));
    EXPECT_TRUE(utils->isFileExist("data.bin"));
    EXPECT_FALSE(utils->isFileExist(""));
}

// A zip with one member stored uncompressed, so its bytes can be damaged in place.
std::string makeZip(const fs::path& path, const std::string& name, const std::string& content) {
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(zip, nullptr);
    zip_fileinfo info{};
    // The last two arguments are method 0 and level 0, which store the member as it is. The
    // content can then be found word for word in the archive's bytes. The checks use EXPECT
    // because ASSERT needs a function that returns void.
    EXPECT_EQ(zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0), ZIP_OK);
    EXPECT_EQ(zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size())), ZIP_OK);
    EXPECT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    // Closing the archive writes its central directory, so the bytes are read back only after
    // this.
    EXPECT_EQ(zipClose(zip, nullptr), ZIP_OK);
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(FileUtilsTest, ZipMembersAreReadWholeAndCheckedAgainstTheirChecksum) {
    const fs::path zipPath = root / "one.zip";
    const std::string content = "member contents 0123456789";
    std::string bytes = makeZip(zipPath, "dir/Member.txt", content);

    unsigned long size = 0;
    unsigned char* data = utils->getFileDataFromZip(zipPath.c_str(), "dir/Member.txt", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), content);
    delete[] data;
    EXPECT_EQ(utils->getFileDataFromZip(zipPath.c_str(), "dir/member.txt", &size), nullptr);  // case-sensitive
    EXPECT_EQ(utils->getFileDataFromZip("", "dir/Member.txt", &size), nullptr);
    EXPECT_EQ(utils->getFileDataFromZip(zipPath.c_str(), nullptr, &size), nullptr);

    const size_t at = bytes.find(content);
    ASSERT_NE(at, std::string::npos);
    // Flipping bit 0x20 turns the 'b' of "member" into 'B'. The length and the zip structure stay
    // valid, so only the CRC-32 of the member can reveal the change. A failed read must also reset
    // the size, here from 7 to 0.
    bytes[at + 3] ^= 0x20;  // corrupt one stored byte
    std::ofstream(zipPath, std::ios::binary | std::ios::trunc) << bytes;
    size = 7;
    EXPECT_EQ(utils->getFileDataFromZip(zipPath.c_str(), "dir/Member.txt", &size), nullptr);
    EXPECT_EQ(size, 0u);

    // The central directory stands at the end of a zip, so the first half alone cannot be opened
    // as an archive.
    std::ofstream(zipPath, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
    EXPECT_EQ(utils->getFileDataFromZip(zipPath.c_str(), "dir/Member.txt", &size), nullptr);
}

// Numbers stay as their source text and booleans become "1" or "0", all held as strings. Data and
// date elements are dropped together with their keys, and the long key of 300 characters is
// dropped with its value. What is left is n, b, f, r, s and list, which makes the count 6.
TEST_F(FileUtilsTest, PropertyListsConvertValuesAsText) {
    write(bundle / "mixed.plist",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
          "<key>n</key><integer>3</integer><key>b</key><true/><key>f</key><false/>"
          "<key>r</key><real>0.5</real><key>d</key><data>AAAA</data><key>t</key><date>2020-01-01T00:00:00Z</date>"
          "<key>s</key><string> 中文 &amp; &lt;x&gt; </string>"
          "<key>list</key><array><integer>1</integer><data>AA==</data><dict><key>k</key><string>v</string></dict>"
          "<array/></array><key>" +
              std::string(300, 'k') + "</key><string>long</string></dict></plist>");
    gx::GXDictionary* dict = utils->createGXDictionaryWithContentsOfFile("mixed.plist");
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(dict->valueForKey("n")->getString(), "3");
    EXPECT_EQ(dict->valueForKey("b")->getString(), "1");
    EXPECT_EQ(dict->valueForKey("f")->getString(), "0");
    EXPECT_EQ(dict->valueForKey("r")->getString(), "0.5");
    EXPECT_EQ(dict->objectForKey("d"), nullptr);
    EXPECT_EQ(dict->objectForKey("t"), nullptr);
    EXPECT_EQ(dict->valueForKey("s")->getString(), " 中文 & <x> ");
    EXPECT_EQ(dict->count(), 6u);  // the long key is left out
    auto* list = dynamic_cast<gx::GXArray*>(dict->objectForKey("list"));
    ASSERT_NE(list, nullptr);
    // Of the four elements the data is skipped without leaving a gap, so the dictionary moves up
    // to index 1 and the empty array comes last.
    ASSERT_EQ(list->count(), 3u);
    EXPECT_NE(dynamic_cast<gx::GXDictionary*>(list->objectAtIndex(1)), nullptr);
    // The create function hands its caller the only reference, so the caller releases it. The
    // createWithContentsOfFile result below is left to the autorelease pool instead.
    EXPECT_EQ(dict->retainCount(), 1u);
    dict->release();

    // Through the engine core's hook as well.
    gx::GXDictionary* same = gx::GXDictionary::createWithContentsOfFile("mixed.plist");
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->valueForKey("r")->getString(), "0.5");
}

// The two loaders fail differently: the dictionary one returns null, while the array one returns
// an empty array that the caller still has to release. A list whose root is an array counts as a
// failure for the dictionary loader.
TEST_F(FileUtilsTest, MalformedOrMissingPropertyListsFailCleanly) {
    write(bundle / "bad.plist", "<plist><dict><key>a</key><string>x</dict>");
    write(bundle / "arr.plist", "<plist><array><string>a</string><true/></array></plist>");
    EXPECT_EQ(utils->createGXDictionaryWithContentsOfFile("bad.plist"), nullptr);
    EXPECT_EQ(utils->createGXDictionaryWithContentsOfFile("missing.plist"), nullptr);
    EXPECT_EQ(utils->createGXDictionaryWithContentsOfFile("arr.plist"), nullptr);
    gx::GXArray* empty = utils->createGXArrayWithContentsOfFile("bad.plist");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->count(), 0u);
    empty->release();
    gx::GXArray* array = utils->createGXArrayWithContentsOfFile("arr.plist");
    ASSERT_EQ(array->count(), 2u);
    EXPECT_STREQ(static_cast<gx::GXString*>(array->objectAtIndex(1))->getCString(), "1");
    array->release();
}

// The text value holds characters that XML reserves, so reading it back unchanged shows that
// writing escapes them. The nested dictionary and the empty array inside the list must survive as
// containers.
TEST_F(FileUtilsTest, DictionariesRoundTripThroughAWrittenPropertyList) {
    auto* dict = gx::GXDictionary::create();
    dict->setObject(gx::GXString::create("值 <&> \"q\""), "text");
    auto* inner = gx::GXDictionary::create();
    inner->setObject(gx::GXString::create("1.25"), "scale");
    dict->setObject(inner, "inner");
    auto* list = gx::GXArray::create();
    list->addObject(gx::GXString::create("a"));
    list->addObject(gx::GXArray::create());
    dict->setObject(list, "list");
    auto* boxed = new gx::GXDictionary();  // a non-container object in an array is left out
    boxed->release();

    // The path is absolute, so reading the list back does not go through the search paths.
    const std::string path = utils->getWritablePath() + "round.plist";
    ASSERT_TRUE(utils->writeToFile(dict, path));
    gx::GXDictionary* back = utils->createGXDictionaryWithContentsOfFile(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->valueForKey("text")->getString(), "值 <&> \"q\"");
    auto* backInner = dynamic_cast<gx::GXDictionary*>(back->objectForKey("inner"));
    ASSERT_NE(backInner, nullptr);
    EXPECT_EQ(backInner->valueForKey("scale")->getString(), "1.25");
    auto* backList = dynamic_cast<gx::GXArray*>(back->objectForKey("list"));
    ASSERT_NE(backList, nullptr);
    EXPECT_EQ(backList->count(), 2u);
    // Insertion order is kept.
    EXPECT_STREQ(back->firstElement()->getStrKey(), "text");
    back->release();

    // Writing does not create missing directories; it reports failure.
    EXPECT_FALSE(utils->writeToFile(dict, (root / "no/such/folder/x.plist").string()));
    dict->setObject(dict, "self");  // a dictionary holding itself cannot be written
    // Following the contents would never end here, so the writer has to notice the cycle and
    // return false.
    EXPECT_FALSE(utils->writeToFile(dict, path));
    // The dictionary holds a reference to itself while the entry is there. Taking it out breaks
    // that cycle, so the pool can free the dictionary.
    dict->removeObjectForKey("self");
}

}  // namespace
