// The data dump visitor's text.
#include "engine/GXArray.h"
#include "engine/GXBool.h"
#include "engine/GXDictionary.h"
#include "engine/GXDouble.h"
#include "engine/GXFloat.h"
#include "engine/GXInteger.h"
#include "engine/GXPrettyPrinter.h"
#include "engine/GXSet.h"
#include "engine/GXString.h"

#include "engine/base/EngineTestSupport.h"

#include <gtest/gtest.h>

namespace {

using PrettyPrinter = enginetest::PoolTest;

// Dumps engine objects to text through the visitor and compares the result with exact strings. A
// fresh printer is used for each call, so no text carries over between checks, and level sets the
// starting depth in tabs.
std::string print(gx::GXObject* object, int level = 0) {
    gx::GXPrettyPrinter printer(level);
    object->acceptVisitor(printer);
    return printer.getResult();
}

TEST_F(PrettyPrinter, ScalarsArraysDictionariesAndSets) {
    auto* array = gx::GXArray::create();
    array->addObject(gx::GXString::create("x"));
    array->addObject(gx::GXString::create("y"));
    EXPECT_EQ(print(array), "\n<array>\n\t00: x\n\t01: y\n</array>");

    auto* dict = gx::GXDictionary::create();
    dict->setObject(gx::GXInteger::create(5), "a");
    EXPECT_EQ(print(dict), "\n<dict>\n\ta: 5\n</dict>");

    auto* outer = gx::GXArray::create();
    auto* inner = gx::GXArray::create();
    inner->addObject(gx::GXBool::create(true));
    outer->addObject(inner);
    // A nested container starts on its own line one level deeper, which is why "00: " is followed
    // directly by a newline.
    EXPECT_EQ(print(outer), "\n<array>\n\t00: \n\t<array>\n\t\t00: true\n\t</array>\n</array>");

    // Made with new, so the test owns it and must release it, unlike the create() objects left to
    // the pool.
    auto* set = new gx::GXSet();
    EXPECT_EQ(print(set), "\n<set>\n\n</set>\n");
    set->release();

    EXPECT_EQ(print(gx::GXFloat::create(0.5f)), "0.500000");
    EXPECT_EQ(print(gx::GXDouble::create(2.25)), "2.250000");
    EXPECT_EQ(print(gx::GXBool::create(false)), "false");
}

TEST_F(PrettyPrinter, LongKeysAndDeepNestingNeedNoFixedBuffer) {
    auto* dict = gx::GXDictionary::create();
    const std::string key(200, 'k');
    auto* deep = gx::GXArray::create();
    gx::GXArray* cur = deep;
    // Adds 120 arrays below deep. Starting at level 3, deep is indented by 4 tabs and the
    // innermost array by 4 + 120 = 124, so the search for 123 tabs also matches inside that longer
    // run.
    for (int i = 0; i < 120; ++i) {
        auto* next = gx::GXArray::create();
        cur->addObject(next);
        cur = next;
    }
    dict->setObject(deep, key);
    const std::string text = print(dict, 3);
    EXPECT_NE(text.find("\t\t\t\t" + key + ": "), std::string::npos);
    EXPECT_NE(text.find(std::string(123, '\t') + "<array>"), std::string::npos);
}

}  // namespace
