// The gxb container: writer-made twins of JSON documents walk to the same tree, and cut or
// corrupted files are refused or read as absent, never out of bounds and never looping.
#include "fixtures/studio/ArmatureFixtures.h"
#include "fixtures/studio/GxbWriter.h"
#include "studio/reader/GxbLoader.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <rapidjson/document.h>
#include <sys/mman.h>

#include <fcntl.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

using gx::extension::GxbLoader;
using gx::extension::GxbNode;
namespace fs = std::filesystem;

namespace {

// The pointer borrows the string's storage. A loader reads an uncompressed body where it lies, so
// the string must stay alive and unchanged for as long as the loader is used; that is why the
// tests keep each file in a named variable instead of passing a temporary.
const unsigned char* bytesOf(const std::string& file) { return reinterpret_cast<const unsigned char*>(file.data()); }

// A small GUI-like document with every kind of value.
const char* kPanel = R"({"name": "panel", "visible": true, "hidden": false, "count": 3, "ratio": 0.25,
    "note": "null", "none": null, "texts": ["true", "maybe", "0", "1"],
    "child": {"x": -1.5, "y": [1, 2, [3]]}, "items": [{"a": 1}, {"a": 2, "b": "two"}], "flags": [true, false, null],
    "empty": {}, "nothing": []})";

// The kind a JSON value has in its twin: a null is written as the string "null".
int expectedKind(const rapidjson::Value& v) {
    // There is no default case, so a compiler that checks enum switches can point out a type left
    // without a kind. The return after the switch is reached only by a value outside the enum.
    switch (v.GetType()) {
        case rapidjson::kNullType: return GxbNode::kString;
        case rapidjson::kFalseType: return GxbNode::kFalse;
        case rapidjson::kTrueType: return GxbNode::kTrue;
        case rapidjson::kObjectType: return GxbNode::kObject;
        case rapidjson::kArrayType: return GxbNode::kArray;
        case rapidjson::kStringType: return GxbNode::kString;
        case rapidjson::kNumberType: return GxbNode::kNumber;
    }
    return -1;
}

// Walks the JSON value and its twin node together.
void expectSame(const GxbLoader& loader, const GxbNode& node, const rapidjson::Value& v, const std::string& name,
                const std::string& path) {
    // Each recursion adds a trace, so a failure deep in the tree names its place: the innermost 3
    // of the panel document is reported as /child/y[2][0].
    SCOPED_TRACE(path);
    EXPECT_EQ(node.getType(loader), expectedKind(v));
    EXPECT_EQ(std::string(node.getName(loader)), name);
    if (v.IsString()) {
        const std::string text = v.GetString();
        // The twin cannot tell the string "null" from a JSON null, because both are written as the
        // same text. A string that spells null is therefore expected to read as empty, like the
        // null branch below.
        EXPECT_EQ(std::string(node.getValue(loader)), text == "null" ? "" : text);
    } else if (v.IsNull()) {
        EXPECT_STREQ(node.getValue(loader), "");
    } else if (v.IsNumber()) {
        // Numbers are read from the node as text, so the text is parsed before it is compared with
        // the JSON value. The comparison allows the small rounding error of that round trip.
        EXPECT_DOUBLE_EQ(std::atof(node.getValue(loader)), v.GetDouble());
    }
    if (v.IsObject()) {
        // A wrong count returns from this call before the loop can dereference a child that is not
        // there. It ends only this level; the caller goes on with the next sibling.
        ASSERT_EQ(node.childCount(loader), static_cast<int>(v.MemberCount()));
        int i = 0;
        // Members are matched by position, so the twin must keep the document's member order as
        // well as its names.
        for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m, ++i) {
            expectSame(loader, *node.child(loader, i), m->value, m->name.GetString(), path + "/" + m->name.GetString());
        }
    } else if (v.IsArray()) {
        ASSERT_EQ(node.childCount(loader), static_cast<int>(v.Size()));
        for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
            // Objects in an array are named by their class, the array's key; plain items have no name.
            expectSame(loader, *node.child(loader, static_cast<int>(i)), v[i], v[i].IsObject() ? name : "",
                       path + "[" + std::to_string(i) + "]");
        }
    }
}

// Every name, value and kind of the tree, as a reader would touch them.
int touchAll(const GxbLoader& loader, const GxbNode& node) {
    // Returns the number of nodes in the subtree, this one included, so a lone root gives 1. It
    // recurses without a limit of its own and ends only because a loaded tree has no cycles and a
    // bounded depth.
    int visited = 1;
    // strlen has to read up to the terminator, so an unterminated name or value would run off the
    // buffer here. The volatile sink keeps the compiler from dropping the reads as unused.
    volatile std::size_t sink = std::strlen(node.getName(loader)) + std::strlen(node.getValue(loader)) +
                                static_cast<std::size_t>(node.getType(loader));
    (void)sink;
    for (int i = 0; i < node.childCount(loader); ++i) visited += touchAll(loader, *node.child(loader, i));
    return visited;
}

// Returns the first child whose name equals the key, or null when there is none or the node itself
// is null. The key is a std::string, so the comparison is by text and not by pointer.
const GxbNode* member(const GxbLoader& loader, const GxbNode* node, const std::string& key) {
    for (int i = 0; node != nullptr && i < node->childCount(loader); ++i) {
        if (node->child(loader, i)->getName(loader) == key) return node->child(loader, i);
    }
    return nullptr;
}

// Where a node sits in an uncompressed image's body.
std::size_t offsetOf(const GxbLoader& loader, const GxbNode* node) {
    // Nodes are pointers straight into the loader's body, so a subtraction gives the offset. The
    // node must come from this same loader; with an uncompressed file the result also indexes the
    // body of the image it was made from, which is what the poke helpers need.
    return static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(node) - loader.body());
}

// Loads three documents, each stored plain and compressed, and compares every node with its JSON
// source. Both storage forms must give the same tree; only who owns the body differs.
TEST(GxbLoaderTest, TwinsWalkLikeTheirDocuments) {
    studiofixtures::ArmJsonOptions armature;
    armature.version = 0.2f;
    armature.configFilePaths = {"hero0.png"};
    for (const std::string& json :
         {std::string(kPanel), studiofixtures::armJson(), studiofixtures::armJson(armature)}) {
        rapidjson::Document document;
        document.Parse(json.c_str());
        for (bool compress : {false, true}) {
            SCOPED_TRACE(compress ? "zlib" : "plain");
            const std::string file = studiofixtures::gxb(json, compress);
            GxbLoader loader;
            ASSERT_TRUE(loader.load(bytesOf(file), file.size()));
            EXPECT_EQ(loader.ownsBody(), compress);
            // A plain body must start inside the file's own bytes, while an inflated one must lie
            // elsewhere, in memory the loader owns.
            const bool inFile = loader.body() >= bytesOf(file) && loader.body() < bytesOf(file) + file.size();
            EXPECT_EQ(inFile, !compress) << "read in place only when stored uncompressed";
            expectSame(loader, *loader.getRoot(), document, "root", "");
        }
    }
}

TEST(GxbLoaderTest, BooleansAreDecidedByTheirText) {
    // Point the boolean "visible" at each text of "texts" in turn.
    studiofixtures::GxbImage image = studiofixtures::gxbImage(kPanel);
    // The string and its reader stay open for the whole test, since the visible and texts nodes
    // found below point into them.
    const std::string plain = studiofixtures::gxbFile(image);
    GxbLoader reader;
    ASSERT_TRUE(reader.load(bytesOf(plain), plain.size()));
    const GxbNode* visible = member(reader, reader.getRoot(), "visible");
    const GxbNode* texts = member(reader, reader.getRoot(), "texts");
    ASSERT_NE(visible, nullptr);
    ASSERT_NE(texts, nullptr);
    EXPECT_EQ(visible->getType(reader), GxbNode::kTrue);
    EXPECT_EQ(member(reader, reader.getRoot(), "hidden")->getType(reader), GxbNode::kFalse);
    // This item spells "true" but stays a string: the text decides between true and false only for
    // a node that is described as a boolean.
    EXPECT_EQ(texts->child(reader, 0)->getType(reader), GxbNode::kString);

    // The items index "texts", which holds "true", "maybe", "0" and "1". Of these only "0" turns
    // the flag false; an unknown word such as "maybe" counts as true.
    const struct {
        int item;
        int kind;
    } cases[] = {{0, GxbNode::kTrue}, {1, GxbNode::kTrue}, {2, GxbNode::kFalse}, {3, GxbNode::kTrue}};
    for (const auto& c : cases) {
        // Each case patches a fresh copy, so no earlier poke carries over. The layout is
        // unchanged, so offsets taken from the reader hold in the copy.
        studiofixtures::GxbImage patched = image;
        // Byte 8 of a node holds its value's offset into the string area. Copying the item's
        // offset makes "visible" share that text without touching the strings themselves.
        studiofixtures::poke32(patched.body, offsetOf(reader, visible) + 8,
                               texts->child(reader, c.item)->valueOffset());
        const std::string file = studiofixtures::gxbFile(patched);
        GxbLoader loader;
        ASSERT_TRUE(loader.load(bytesOf(file), file.size()));
        const GxbNode* flag = member(loader, loader.getRoot(), "visible");
        EXPECT_EQ(flag->getType(loader), c.kind) << flag->getValue(loader);
    }
    // Plain items of an array decide the same way.
    const GxbNode* flags = member(reader, reader.getRoot(), "flags");
    EXPECT_EQ(flags->child(reader, 0)->getType(reader), GxbNode::kTrue);
    EXPECT_EQ(flags->child(reader, 1)->getType(reader), GxbNode::kFalse);
}

// The file is mapped with read permission only, so a loader that wrote into its input, for
// instance to blank out a "null" text, would fault here instead of passing unnoticed.
TEST(GxbLoaderTest, NullStringsReadEmptyFromReadOnlyBytes) {
    // The environment must define CORVINA_HOME before this test runs, because getenv returns null
    // for an unset variable and no path can be built from that.
    const fs::path path = fs::path(std::getenv("CORVINA_HOME")) / "panel.gxb";
    studiofixtures::writeFile(path, studiofixtures::gxb(kPanel));
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const std::size_t size = fs::file_size(path);
    // The mapping stays valid after the descriptor is closed, so the descriptor need not outlive
    // this call.
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    ASSERT_NE(mapped, MAP_FAILED);
    {
        // The inner scope destroys the loader before the mapping is removed, as its nodes are read
        // directly from the mapped bytes.
        GxbLoader loader;
        ASSERT_TRUE(loader.load(static_cast<const unsigned char*>(mapped), size));
        // One key holds the string "null" and the other a JSON null. Both are stored as the text
        // "null", which getValue turns into an empty string while stringAt returns it as stored.
        for (const char* key : {"note", "none"}) {
            const GxbNode* node = member(loader, loader.getRoot(), key);
            ASSERT_NE(node, nullptr) << key;
            EXPECT_STREQ(node->getValue(loader), "");
            EXPECT_STREQ(node->getValue(loader), "") << "and again";
            EXPECT_STREQ(loader.stringAt(node->valueOffset()), "null") << "the file's bytes are left alone";
        }
        EXPECT_STREQ(member(loader, loader.getRoot(), "name")->getValue(loader), "panel");
    }
    ::munmap(mapped, size);
}

TEST(GxbLoaderTest, ASecondLoadKeepsTheFirstFile) {
    const std::string first = studiofixtures::gxb(kPanel);
    const std::string second = studiofixtures::gxb(R"({"name": "other"})");
    GxbLoader loader;
    ASSERT_TRUE(loader.load(bytesOf(first), first.size()));
    // Loading into a loader that already holds a tree reports success but changes nothing, so a
    // true result does not prove that the new bytes are the ones being read.
    EXPECT_TRUE(loader.load(bytesOf(second), second.size()));
    EXPECT_STREQ(member(loader, loader.getRoot(), "name")->getValue(loader), "panel");

    // A refused file leaves the loader empty, so the next one loads.
    GxbLoader fresh;
    // The bytes are those of a good file; only the size passed in is cut short, so the refusal
    // comes from the length alone.
    EXPECT_FALSE(fresh.load(bytesOf(first), 87));
    EXPECT_EQ(fresh.getRoot(), nullptr);
    EXPECT_TRUE(fresh.load(bytesOf(second), second.size()));
    EXPECT_STREQ(member(fresh, fresh.getRoot(), "name")->getValue(fresh), "other");
}

TEST(GxbLoaderTest, TheInflatedCopyIsFreedWithTheLoader) {
    // The options make the document large, so that its inflated body outweighs the small
    // allocations around it. It must not grow without care: glibc leaves blocks it serves through
    // mmap out of uordblks, and a body allocated that way would escape the count below.
    studiofixtures::ArmJsonOptions options;
    options.bones = 20;
    options.framesPerTrack = 20;
    options.movements = 4;
    const std::string file = studiofixtures::gxb(studiofixtures::armJson(options), true);
    // Taken after the file is built, so the difference measured later covers the loader and its
    // inflated body but not the fixture.
    const std::size_t before = ::mallinfo2().uordblks;
    // Held by pointer so that the loader can be destroyed at a chosen moment, between the two
    // later measurements.
    auto loader = std::make_unique<GxbLoader>();
    ASSERT_TRUE(loader->load(bytesOf(file), file.size()));
    ASSERT_TRUE(loader->ownsBody());
    const std::size_t body = loader->bodySize();
    EXPECT_GT(body, file.size()) << "the copy is the inflated body";
    const std::size_t held = ::mallinfo2().uordblks;
    loader.reset();
    const std::size_t after = ::mallinfo2().uordblks;
    // If loading left the count unchanged, the figures say nothing about the body, and the checks
    // below would fail or pass for no reason.
    if (held == before) GTEST_SKIP() << "this allocator does not report its use";
    EXPECT_GE(held - before, body);
    // Half a body of slack absorbs unrelated allocations and still catches a leak: with a body of
    // 100000 bytes, less than 50000 may remain above the starting count.
    EXPECT_LT(after, before + body / 2);
}

// --- Corruption ---

struct Corruption {
    const char* name;
    // Turns the fixture's plain image (and the loader open on it) into the file to load.
    std::function<std::string(studiofixtures::GxbImage&, const GxbLoader&)> make;
    // The result load must return. When it is false, the loader must also have no root, and check
    // is never called.
    bool loads;
    // What the loaded file reads as, when it loads.
    std::function<void(const GxbLoader&)> check;
};

std::string compressed(studiofixtures::GxbImage& image) { return studiofixtures::gxbFile(image, true); }

// Each case damages one thing in an otherwise good file. Damage to sizes, areas or the compressed
// stream, and a cycle, must refuse the whole file; a bad offset or index in a single node must
// leave the rest of the tree readable.
TEST(GxbLoaderTest, CorruptFilesAreRefusedOrReadAsAbsent) {
    using studiofixtures::poke16;
    using studiofixtures::poke32;
    const studiofixtures::GxbImage fixture = studiofixtures::gxbImage(kPanel);
    const std::string fixtureFile = studiofixtures::gxbFile(fixture);
    GxbLoader original;
    ASSERT_TRUE(original.load(bytesOf(fixtureFile), fixtureFile.size()));
    const GxbNode* root = original.getRoot();
    // Offsets are looked up in the undamaged original. They hold for each case's image because
    // that image starts as a copy of the fixture with the same layout.
    auto at = [&](const char* key) { return offsetOf(original, member(original, root, key)); };
    const std::size_t nodeCount = (fixture.stringAreaOffset - fixture.nodeAreaOffset) / GxbNode::kSize;

    const Corruption cases[] = {
        {"87 bytes", [](auto& image, auto&) { return studiofixtures::gxbFile(image).substr(0, 87); }, false, nullptr},
        {"data size of 4 GB",
         [](auto& image, auto&) {
             std::string file = studiofixtures::gxbFile(image);
             poke32(file, studiofixtures::kGxbDataSize, 0xffffffffu);
             return file;
         },
         false, nullptr},
        {"body shorter than its data size",
         [](auto& image, auto&) {
             const std::string file = studiofixtures::gxbFile(image);
             return file.substr(0, file.size() - 1);
         },
         false, nullptr},
        {"node area past the body",
         [](auto& image, auto&) {
             // The offset is changed in the image before the file is written, and the body stays
             // intact: a body of 1000 bytes would claim its nodes start at 1016.
             image.nodeAreaOffset = static_cast<std::uint32_t>(image.body.size() + 16);
             return studiofixtures::gxbFile(image);
         },
         false, nullptr},
        {"string area past the body",
         [](auto& image, auto&) {
             image.stringAreaOffset = 0x7fffffffu;
             return studiofixtures::gxbFile(image);
         },
         false, nullptr},
        {"string offset past the body",
         [&](auto& image, auto&) {
             poke32(image.body, at("name") + 8, 0x10000000u);
             return studiofixtures::gxbFile(image);
         },
         true,
         [](const GxbLoader& loader) {
             const GxbNode* name = loader.getRoot()->child(loader, 0);
             EXPECT_STREQ(name->getValue(loader), "");
             EXPECT_STREQ(name->getName(loader), "name") << "its key is still there";
         }},
        {"last string without its terminator",
         [](auto& image, auto&) {
             // Overwrites the final terminator, so the last text runs right up to the end of the
             // body.
             image.body.back() = 'x';
             return studiofixtures::gxbFile(image);
         },
         true,
         [&](const GxbLoader& loader) {
             // The nodes whose value is the area's last text read it as empty.
             const std::size_t stringArea = fixture.body.size() - fixture.stringAreaOffset;
             // Finds where the last text starts, using the undamaged fixture. The search begins
             // before the final terminator and stops at the one ending the previous text. If the
             // area starts at 100 and holds ab and cd, each terminated, the body is 106 bytes, the
             // search from 104 finds 102, and the text starts at offset 3.
             const std::uint32_t last = static_cast<std::uint32_t>(fixture.body.rfind('\0', fixture.body.size() - 2) +
                                                                   1 - fixture.stringAreaOffset);
             ASSERT_LT(last, stringArea);
             int found = 0;
             // A std::function is used because the visitor has to call itself.
             std::function<void(const GxbNode&)> visit = [&](const GxbNode& node) {
                 if (node.valueOffset() == last) {
                     ++found;
                     EXPECT_STREQ(node.getValue(loader), "");
                 }
                 for (int i = 0; i < node.childCount(loader); ++i) visit(*node.child(loader, i));
             };
             visit(*loader.getRoot());
             // Without this the check would pass even if no node used the last text.
             EXPECT_GT(found, 0);
         }},
        {"children past the node area",
         [&](auto& image, auto&) {
             // Byte 12 of a node holds the offset of its children in the node area. This one
             // points at the last 16-byte node, but "child" has two children: with 10 nodes the
             // offset is 144, and the pair would end at 176 in an area of 160 bytes.
             poke32(image.body, at("child") + 12, static_cast<std::uint32_t>(nodeCount * 16 - 16));
             return studiofixtures::gxbFile(image);
         },
         true,
         [](const GxbLoader& loader) {
             const GxbNode* child = member(loader, loader.getRoot(), "child");
             EXPECT_EQ(child->getChildren(loader), nullptr);
             EXPECT_EQ(child->childCount(loader), 0);
             EXPECT_EQ(child->getChildCount(), 2) << "the stored count is kept";
         }},
        {"child count larger than the children",
         [&](auto& image, auto&) {
             // "nothing" is an empty array, so it gets both a count of 200 and, on the next line,
             // an offset with room for just two nodes.
             image.body[at("nothing") + 4] = static_cast<char>(200);
             poke32(image.body, at("nothing") + 12, static_cast<std::uint32_t>(nodeCount * 16 - 32));
             return studiofixtures::gxbFile(image);
         },
         true,
         [](const GxbLoader& loader) {
             // The count is not trimmed to the two nodes that would fit; a child range that
             // overruns the area is dropped as a whole.
             EXPECT_EQ(member(loader, loader.getRoot(), "nothing")->childCount(loader), 0);
         }},
        {"a child pointing at its parent",
         [&](auto& image, auto&) {
             // Offset 0 is the root, so "child" would contain the node that contains it. This is
             // refused outright, since a recursive walk such as touchAll would never finish.
             poke32(image.body, at("child") + 12, 0);
             return studiofixtures::gxbFile(image);
         },
         false, nullptr},
        {"descriptor index past its table",
         [&](auto& image, auto&) {
             // The first two bytes of a node are its descriptor index. A number and an object are
             // both damaged because they fall back differently: the number loses its kind and
             // name, the object keeps both.
             poke16(image.body, at("count"), 30000);
             poke16(image.body, at("child"), 30000);
             return studiofixtures::gxbFile(image);
         },
         true,
         [](const GxbLoader& loader) {
             // The node is found by position, since its name now reads as empty and a lookup by
             // key would miss it.
             const GxbNode* count = loader.getRoot()->child(loader, 3);
             EXPECT_EQ(count->getType(loader), GxbNode::kNull);
             EXPECT_STREQ(count->getName(loader), "");
             const GxbNode* child = loader.getRoot()->child(loader, 8);
             EXPECT_EQ(child->getType(loader), GxbNode::kObject);
             EXPECT_STREQ(child->getName(loader), "child") << "its value text names it";
             EXPECT_STREQ(child->child(loader, 0)->getName(loader), "x");
         }},
        {"attribute index past its list",
         [&](auto& image, auto&) {
             // The attribute index sits at byte 2, after a descriptor index that is left valid
             // here, so this reaches the second of the two lookups.
             poke16(image.body, at("count") + 2, 32767);
             return studiofixtures::gxbFile(image);
         },
         true,
         [](const GxbLoader& loader) {
             EXPECT_EQ(loader.getRoot()->child(loader, 3)->getType(loader), GxbNode::kNull);
         }},
        {"compressed size past the file",
         [](auto& image, auto&) {
             std::string file = compressed(image);
             // The whole file's size is more than what follows the header, so the stream claims to
             // run past the end by the length of the header.
             poke32(file, studiofixtures::kGxbCompressedSize, static_cast<std::uint32_t>(file.size()));
             return file;
         },
         false, nullptr},
        {"short zlib body",
         [](auto& image, auto&) {
             std::string file = compressed(image);
             // The stored size is cut to match the shortened stream, so the sizes agree and only
             // inflating can reveal the damage. A stream of 300 bytes becomes 150, both in the
             // header and in the file.
             const std::uint32_t shorter = static_cast<std::uint32_t>(file.size() - studiofixtures::kGxbHeaderSize) / 2;
             poke32(file, studiofixtures::kGxbCompressedSize, shorter);
             return file.substr(0, studiofixtures::kGxbHeaderSize + shorter);
         },
         false, nullptr},
        {"broken zlib body",
         [](auto& image, auto&) {
             std::string file = compressed(image);
             // The damage starts four bytes into the stream, past the two-byte zlib header, so it
             // lies in the compressed data and not in the stream's signature.
             for (std::size_t i = studiofixtures::kGxbHeaderSize + 4; i < file.size(); i += 7)
                 file[i] = static_cast<char>(~file[i]);
             return file;
         },
         false, nullptr},
        {"inflates to fewer bytes than its data size",
         [](auto& image, auto&) {
             std::string file = compressed(image);
             // The stream itself is whole but yields 64 bytes fewer than promised. Accepting it
             // would leave the end of the body without data from the file.
             poke32(file, studiofixtures::kGxbDataSize, static_cast<std::uint32_t>(image.body.size() + 64));
             return file;
         },
         false, nullptr},
    };
    for (const Corruption& c : cases) {
        SCOPED_TRACE(c.name);
        studiofixtures::GxbImage image = fixture;
        const std::string file = c.make(image, original);
        // The loader sees exactly the file's bytes, so that AddressSanitizer catches any read past them.
        std::unique_ptr<unsigned char[]> bytes(new unsigned char[file.size()]);
        std::memcpy(bytes.get(), file.data(), file.size());
        GxbLoader loader;
        ASSERT_EQ(loader.load(bytes.get(), file.size()), c.loads);
        if (!c.loads) {
            EXPECT_EQ(loader.getRoot(), nullptr);
            continue;
        }
        // Reads the whole tree before the specific check, so a bad pointer anywhere shows up, not
        // just at the damaged node. More than one visit proves that the damage did not cost the
        // root its children.
        EXPECT_GT(touchAll(loader, *loader.getRoot()), 1);
        if (c.check) c.check(loader);
    }
}

TEST(GxbLoaderTest, NestingIsBounded) {
    auto nested = [](int depth) {
        // Builds arrays nested one in another: a depth of 3 gives [[[]]], which is three nodes,
        // each but the innermost holding one child.
        return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
    };
    // The root is level 0, so kMaxDepth + 1 arrays put the innermost exactly at the limit, and one
    // more must be refused.
    const std::string deepest = studiofixtures::gxb(nested(GxbLoader::kMaxDepth + 1));
    const std::string tooDeep = studiofixtures::gxb(nested(GxbLoader::kMaxDepth + 2));
    GxbLoader fits;
    EXPECT_TRUE(fits.load(bytesOf(deepest), deepest.size()));
    // The count shows that every level can be reached, so the deepest file allowed is read whole
    // and not cut off.
    EXPECT_EQ(touchAll(fits, *fits.getRoot()), GxbLoader::kMaxDepth + 1);
    GxbLoader refused;
    EXPECT_FALSE(refused.load(bytesOf(tooDeep), tooDeep.size()));
}

}  // namespace
