/*
 * Exercises the engine's containers, strings and value visitor from the outside, using retain
 * counts, capacities and key order as evidence of what the containers do inside. The tests share
 * one ownership pattern: what they get from new, copy or mutableCopy they release themselves,
 * while results of the create functions are left unreleased. Many expectations are running totals,
 * so a count checked late in a test depends on the adds, removes and releases before it. Tables of
 * cases drive the key length and string conversion tests, and print the failing input with most of
 * their checks.
 */
#include "EngineTestSupport.h"

#include "engine/GXArray.h"
#include "engine/GXBool.h"
#include "engine/GXDataVisitor.h"
#include "engine/GXDictionary.h"
#include "engine/GXDouble.h"
#include "engine/GXFloat.h"
#include "engine/GXInteger.h"
#include "engine/GXSet.h"
#include "engine/GXString.h"

#include <fstream>
#include <string>
#include <vector>

using namespace gx;
using enginetest::PoolTest;
using enginetest::Tracked;

using ContainerTest = PoolTest;

namespace {
// Builds each key from pointer and length rather than up to a terminator, and copies it, so the
// result stays valid when the dictionary changes later. The order is that of GXDICT_FOREACH.
std::vector<std::string> keysInOrder(GXDictionary* dict) {
    std::vector<std::string> keys;
    GXDICT_FOREACH(dict, el) keys.emplace_back(el->getStrKey(), el->getStrKeyLength());
    return keys;
}
}  // namespace

TEST_F(ContainerTest, ArrayIdentityLookupAndAbsentIndexHasAllBitsSet) {
    GXArray* array = GXArray::create();
    EXPECT_EQ(array->capacity(), 1u);
    EXPECT_EQ(array->lastObject(), nullptr);
    GXString* a = GXString::create("x");
    GXString* b = GXString::create("x");  // equal text, another object
    array->addObject(a);
    // Lookup compares addresses, not text, so b is absent although it equals a. The absent result
    // is the largest 32-bit unsigned value, not a negative number; a test such as "< 0" on the
    // unsigned result would never catch it.
    EXPECT_EQ(array->indexOfObject(b), 0xFFFFFFFFu);
    EXPECT_FALSE(array->containsObject(b));
    EXPECT_TRUE(array->containsObject(a));
    // A requested capacity of 0 is raised to 1. Growth by doubling could never leave 0.
    EXPECT_EQ(GXArray::createWithCapacity(0)->capacity(), 1u);
}

TEST_F(ContainerTest, ArrayGrowsByDoublingAndInsertsInOrder) {
    GXArray* array = GXArray::create();
    std::vector<GXObject*> objects;
    for (int i = 0; i < 5; ++i) objects.push_back(GXInteger::create(i));
    for (int i = 0; i < 4; ++i) array->addObject(objects[i]);
    // Four adds from the initial capacity of 1 double it twice: 1, 2, 4. The array is now exactly
    // full, which the next insert relies on.
    EXPECT_EQ(array->capacity(), 4u);
    array->insertObject(objects[4], 1);  // full: doubles
    EXPECT_EQ(array->capacity(), 8u);
    const int expected[] = {0, 4, 1, 2, 3};
    for (unsigned int i = 0; i < 5; ++i)
        EXPECT_EQ(static_cast<GXInteger*>(array->objectAtIndex(i))->getValue(), expected[i]);
    array->insertObject(objects[0], array->count());  // index == count appends
    EXPECT_EQ(array->lastObject(), objects[0]);
    // objects[0] now sits at both ends, so removal by index must take the front one and leave 4
    // first.
    array->removeObjectAtIndex(0);
    EXPECT_EQ(static_cast<GXInteger*>(array->objectAtIndex(0))->getValue(), 4);
    array->removeAllObjects();
    EXPECT_EQ(array->count(), 0u);
    // Emptying the array drops its elements but keeps the storage it had grown to.
    EXPECT_EQ(array->capacity(), 8u);
}

TEST_F(ContainerTest, ArrayHoldingAnObjectTwiceRemovesTheFirstAndReleasesBoth) {
    auto* t = new Tracked();
    auto* other = new Tracked();
    auto* array = new GXArray();
    array->addObject(t);
    array->addObject(other);
    array->addObject(t);
    // One reference from new plus one for each of the two slots that hold t.
    EXPECT_EQ(t->retainCount(), 3u);
    array->removeObject(t);
    // The first t, at index 0, is gone, so other moves down to 0 and the second t from 2 to 1.
    EXPECT_EQ(array->indexOfObject(t), 1u);
    EXPECT_EQ(array->objectAtIndex(0), other);
    array->removeObject(t, false);  // not released: the caller took the reference
    // The first removal took the count from 3 to 2. The second left it there, so the slot's
    // reference now belongs to the test and the release below pays it back.
    EXPECT_EQ(t->retainCount(), 2u);
    t->release();
    array->addObject(t);
    array->addObject(t);
    array->removeAllObjects();
    // The two new adds raised the count from 1 to 3, and emptying the array gives back one
    // reference per slot, not one per distinct object.
    EXPECT_EQ(t->retainCount(), 1u);
    array->release();
    EXPECT_EQ(other->retainCount(), 1u);
    t->release();
    other->release();
}

TEST_F(ContainerTest, ArrayCopyHoldsDistinctEqualStringsAndSkipsUncopyable) {
    GXArray* array = GXArray::create();
    array->addObject(GXString::create("one"));
    array->addObject(GXString::create("two"));
    array->addObject(Tracked::create());  // has no copy
    auto* copy = static_cast<GXArray*>(array->copy());
    ASSERT_EQ(copy->count(), 2u);
    // Capacity follows the three source elements, while the count is 2 because the Tracked element
    // yields no copy.
    EXPECT_EQ(copy->capacity(), 3u);
    for (unsigned int i = 0; i < 2; ++i) {
        EXPECT_NE(copy->objectAtIndex(i), array->objectAtIndex(i));
        EXPECT_TRUE(copy->objectAtIndex(i)->isEqual(array->objectAtIndex(i)));
        // The new array holds the only reference to each copied string, so releasing that array
        // frees them.
        EXPECT_EQ(copy->objectAtIndex(i)->retainCount(), 1u);
    }
    // The copy is not in an autorelease pool; the caller owns it and must release it.
    EXPECT_EQ(copy->autoreleaseCount(), 0u);
    copy->release();
}

TEST_F(ContainerTest, DictionaryKeepsInsertionOrderAndReplacementMovesTheKeyToTheEnd) {
    GXDictionary* dict = GXDictionary::create();
    GXString* a = GXString::create("A");
    GXString* b = GXString::create("B");
    GXString* c = GXString::create("C");
    for (int i = 0; i < 100; ++i) dict->setObject(a, "k" + std::to_string(i));  // several bucket expansions
    // Removing every even key leaves k1, k3, up to k99. Their order must survive both the bucket
    // growth and the gaps.
    for (int i = 0; i < 100; i += 2) dict->removeObjectForKey("k" + std::to_string(i));
    std::vector<std::string> expected;
    for (int i = 1; i < 100; i += 2) expected.push_back("k" + std::to_string(i));
    EXPECT_EQ(keysInOrder(dict), expected);

    dict->removeAllObjects();
    dict->setObject(a, "x");
    dict->setObject(b, "y");
    const unsigned int countBefore = a->retainCount();
    dict->setObject(a, "x");  // the same object again: nothing changes
    EXPECT_EQ(a->retainCount(), countBefore);
    EXPECT_EQ(keysInOrder(dict), (std::vector<std::string>{"x", "y"}));
    dict->setObject(c, "x");  // another object: key moves to the end
    EXPECT_EQ(keysInOrder(dict), (std::vector<std::string>{"y", "x"}));
    EXPECT_EQ(dict->objectForKey("x"), c);
    // Replacing the value under "x" gives back the dictionary's reference to a.
    EXPECT_EQ(a->retainCount(), countBefore - 1);
}

TEST_F(ContainerTest, DictionaryReplacementNeverDestroysTheObjectEarly) {
    int destroyed = 0;
    auto* dict = new GXDictionary();
    auto* only = new Tracked(&destroyed);
    dict->setObject(only, "a");
    only->release();  // the dictionary holds the only reference
    // The dictionary's reference is the last one, so releasing the old value before retaining the
    // new one would destroy the object during this call.
    dict->setObject(only, "a");
    // The value passed in is borrowed from the dictionary itself; storing it under "b" must add a
    // second reference.
    dict->setObject(dict->objectForKey("a"), "b");
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(dict->count(), 2u);
    dict->release();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(ContainerTest, DictionaryKeyLengthTable) {
    struct Case {
        // Key lengths around the limit of 256. Longer keys are stored by their last 256
        // characters, but lookup does not shorten its key, so a 257-character key is stored from
        // its second character on and not found by its full text.
        size_t length;
        bool foundByFullKey;
    } cases[] = {{0, true}, {1, true}, {255, true}, {256, true}, {257, false}, {300, false}};
    for (const Case& k : cases) {
        GXDictionary* dict = GXDictionary::create();
        std::string key;
        for (size_t i = 0; i < k.length; ++i) key += static_cast<char>('a' + i % 26);
        GXString* value = GXString::create("v");
        dict->setObject(value, key);
        EXPECT_EQ(dict->objectForKey(key) != nullptr, k.foundByFullKey) << k.length;
        const std::string stored = key.size() > 256 ? key.substr(key.size() - 256) : key;
        EXPECT_EQ(dict->objectForKey(stored), value) << k.length;
        EXPECT_EQ(dict->firstElement()->getStrKeyLength(), stored.size());
        // Setting the full key again replaces the element under the stored key.
        dict->setObject(GXString::create("w"), key);
        EXPECT_EQ(dict->count(), 1u) << k.length;
    }
}

TEST_F(ContainerTest, DictionaryKeyKindIsFixedByTheFirstInsertion) {
    GXDictionary* dict = GXDictionary::create();
    EXPECT_EQ(dict->objectForKey("a"), nullptr);
    EXPECT_EQ(dict->objectForKey(1), nullptr);
    GXString* v = GXString::create("v");
    dict->setObject(v, 7);
    EXPECT_EQ(dict->getDictType(), GXDictionary::kGXDictInt);
    EXPECT_EQ(dict->objectForKey(7), v);
    // The text "7" is a single byte, so it cannot match the integer key's four.
    EXPECT_EQ(dict->objectForKey("7"), nullptr);
    // A text lookup matches an integer element only by its exact 4 bytes.
    const int seven = 7;
    EXPECT_EQ(dict->objectForKey(std::string_view(reinterpret_cast<const char*>(&seven), 4)), v);
    // Negative and zero keys are ordinary keys; neither is reserved to mean "no key".
    dict->setObject(v, -1);
    dict->setObject(v, 0);
    EXPECT_EQ(dict->objectForKey(-1), v);
    dict->removeObjectForKey(-1);
    EXPECT_EQ(dict->objectForKey(-1), nullptr);
    dict->removeAllObjects();
    EXPECT_EQ(dict->count(), 0u);
    // Emptying the dictionary does not reset its key kind, so it remains an integer dictionary.
    EXPECT_EQ(dict->getDictType(), GXDictionary::kGXDictInt);
}

TEST_F(ContainerTest, DictionaryValueForKeyRemoveForKeysAndCopy) {
    GXDictionary* dict = GXDictionary::create();
    dict->setObject(GXString::create("text"), "s");
    dict->setObject(GXInteger::create(3), "i");
    dict->setObject(GXString::create("gone"), "g");
    EXPECT_STREQ(dict->valueForKey("s")->getCString(), "text");
    // Unlike objectForKey, valueForKey gives a non-null string for a missing key, and the same
    // text for a value that is not a string. Use objectForKey to tell those cases apart.
    ASSERT_NE(dict->valueForKey("missing"), nullptr);
    EXPECT_STREQ(dict->valueForKey("missing")->getCString(), "");
    EXPECT_STREQ(dict->valueForKey("i")->getCString(), "");

    GXArray* keys = GXArray::create();
    keys->addObject(GXString::create("g"));
    keys->addObject(GXInteger::create(5));  // not a string: skipped
    keys->addObject(GXString::create("absent"));
    dict->removeObjectsForKeys(keys);
    // Only "g" goes, leaving "s" and "i"; the absent key is ignored.
    EXPECT_EQ(dict->count(), 2u);

    GXDictionary* copy = GXDictionary::createWithDictionary(dict);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(keysInOrder(copy), (std::vector<std::string>{"s"}));  // the integer box has no copy
    // The copy is deep: its string is a separate object, held by the copy alone.
    EXPECT_NE(copy->objectForKey("s"), dict->objectForKey("s"));
    EXPECT_EQ(copy->objectForKey("s")->retainCount(), 1u);

    auto* empty = static_cast<GXDictionary*>(GXDictionary::create()->copy());
    EXPECT_EQ(empty->getDictType(), GXDictionary::kGXDictUnknown);
    empty->release();
    EXPECT_EQ(GXDictionary::createWithContentsOfFile("/nonexistent.plist"), nullptr);
}

TEST_F(ContainerTest, SetMembershipAndReferenceCounts) {
    auto* t = new Tracked();
    auto* u = new Tracked();
    auto* set = new GXSet();
    set->addObject(t);
    set->addObject(t);
    set->addObject(u);
    EXPECT_EQ(set->count(), 2u);
    // The second add of t is ignored and takes no reference, so the count is one from new plus one
    // from the set.
    EXPECT_EQ(t->retainCount(), 2u);
    GXSet* copy = set->mutableCopy();
    // The set's copy is shallow: it shares the members and retains them, where the array and
    // dictionary copies duplicate theirs.
    EXPECT_EQ(t->retainCount(), 3u);
    EXPECT_TRUE(copy->containsObject(u));
    GXObject* previous = nullptr;
    for (GXObject* member : *copy) {
        // Iteration runs in ascending address order, not insertion order. Starting from null lets
        // the first member pass the same check.
        EXPECT_LT(previous, member);
        previous = member;
    }
    copy->release();
    set->removeObject(t);
    // Releasing the copy and the first removal bring t down to 1. Removing it again must not
    // release it a second time.
    set->removeObject(t);
    EXPECT_EQ(t->retainCount(), 1u);
    set->release();
    EXPECT_EQ(u->retainCount(), 1u);
    t->release();
    u->release();
}

TEST_F(ContainerTest, StringConversionTable) {
    // Parsing skips leading space and stops at the first character that does not fit: " 42abc"
    // gives 42, and "1e2" is 1 as an integer but 100 as a double. boolValue is case-sensitive and
    // does not parse words: "false" is false, yet "FALSE" and "no" are true.
    struct Case {
        const char* text;
        int i;
        double d;
        bool b;
    } cases[] = {{"", 0, 0, false},        {"0", 0, 0, false},         {"false", 0, 0, false}, {"FALSE", 0, 0, true},
                 {"False", 0, 0, true},    {"no", 0, 0, true},         {"1", 1, 1, true},      {"yes", 0, 0, true},
                 {" 42abc", 42, 42, true}, {"-3.75", -3, -3.75, true}, {"1e2", 1, 100, true}};
    for (const Case& c : cases) {
        GXString s(c.text);
        EXPECT_EQ(s.intValue(), c.i) << c.text;
        EXPECT_DOUBLE_EQ(s.doubleValue(), c.d) << c.text;
        EXPECT_FLOAT_EQ(s.floatValue(), static_cast<float>(c.d)) << c.text;
        EXPECT_EQ(s.boolValue(), c.b) << c.text;
    }
}

TEST_F(ContainerTest, StringDataFormatAndFile) {
    const unsigned char bytes[] = {'a', 'b', 0, 'c', 'd'};
    GXString* s = GXString::createWithData(bytes, 5);
    ASSERT_NE(s, nullptr);
    // The text ends at the first zero byte, so "cd" is not counted even though five bytes were
    // passed.
    EXPECT_EQ(s->length(), 2u);
    EXPECT_EQ(GXString::createWithData(nullptr, 3), nullptr);

    EXPECT_STREQ(GXString::createWithFormat("{%.1f,%d}", 1.5, 2)->getCString(), "{1.5,2}");
    const std::string big(200000, 'x');
    // Formatted output is cut at 102399 characters, one short of 102400, without failing.
    EXPECT_EQ(GXString::createWithFormat("%s", big.c_str())->length(), 102400u - 1);

    EXPECT_FALSE(GXString("a").isEqual(nullptr));
    EXPECT_FALSE(GXString("7").isEqual(GXInteger::create(7)));
    EXPECT_STREQ(engineVersion(), "gx 1.0");

    const std::string path = std::string(std::getenv("CORVINA_HOME")) + "/text.txt";
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before it is read back. CORVINA_HOME must be set, since the path is built straight from
    // getenv.
    std::ofstream(path, std::ios::binary) << "hello";
    GXString* fromFile = GXString::createWithContentsOfFile(path.c_str());
    ASSERT_NE(fromFile, nullptr);
    EXPECT_STREQ(fromFile->getCString(), "hello");
    EXPECT_EQ(GXString::createWithContentsOfFile(std::getenv("CORVINA_HOME")), nullptr);  // a directory
    EXPECT_EQ(GXString::createWithContentsOfFile("/nonexistent/file"), nullptr);
}

TEST_F(ContainerTest, EachValueCallsTheVisitorOperationOfItsKind) {
    // Each override appends its own letter, so the final string shows both which overload ran and
    // in what order. Tracked has no overload of its own and arrives at visitObject.
    struct Recorder : GXDataVisitor {
        std::string seen;
        void visitObject(const GXObject*) override { seen += "o"; }
        void visit(const GXBool*) override { seen += "b"; }
        void visit(const GXInteger*) override { seen += "i"; }
        void visit(const GXFloat*) override { seen += "f"; }
        void visit(const GXDouble*) override { seen += "d"; }
        void visit(const GXString*) override { seen += "s"; }
        void visit(const GXArray*) override { seen += "a"; }
        void visit(const GXDictionary*) override { seen += "D"; }
        void visit(const GXSet*) override { seen += "S"; }
    } recorder;
    GXSet set;
    GXObject* values[] = {Tracked::create(),     GXBool::create(true),   GXInteger::create(1),
                          GXFloat::create(1.0f), GXDouble::create(1.0),  GXString::create(""),
                          GXArray::create(),     GXDictionary::create(), &set};
    for (GXObject* v : values) v->acceptVisitor(recorder);
    EXPECT_EQ(recorder.seen, "obifdsaDS");
}
