#pragma once
// Shared helpers of the engine base tests.

#include "engine/GXAutoreleasePool.h"
#include "engine/GXObject.h"

#include <gtest/gtest.h>

namespace enginetest {

// Counts how many of its instances were destroyed.
class Tracked : public gx::GXObject {
public:
    explicit Tracked(int* destroyed = nullptr) : m_destroyed(destroyed) {}
    ~Tracked() override {
        if (m_destroyed) ++*m_destroyed;
    }
    static Tracked* create(int* destroyed = nullptr) {
        auto* t = new Tracked(destroyed);
        t->autorelease();
        return t;
    }

private:
    int* m_destroyed;
};

// Every test starts with a fresh pool manager holding one pool, and drains it at the end.
class PoolTest : public ::testing::Test {
protected:
    void SetUp() override { gx::GXPoolManager::sharedPoolManager()->push(); }
    void TearDown() override {
        gx::GXPoolManager::sharedPoolManager()->pop();
        gx::GXPoolManager::purgePoolManager();
    }
    static void endFrame() { gx::GXPoolManager::sharedPoolManager()->pop(); }
};

}  // namespace enginetest
