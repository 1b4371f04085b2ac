#pragma once
// Autorelease pools: each holds objects whose release is deferred to the end of the frame.
// GXPoolManager (one per process) keeps the stack of pools; the director pushes the first
// pool and pops at the end of every frame. Main thread only.

#include "engine/GXObject.h"

namespace gx {

class GXArray;

class GXAutoreleasePool : public GXObject {
public:
    GXAutoreleasePool();
    ~GXAutoreleasePool() override;

    // The pool takes over one reference: the object's count is unchanged.
    void addObject(GXObject* object);
    // Takes the object's entries out without releasing it (used by its destructor).
    void removeObject(GXObject* object);
    // Releases every entry, last first.
    void clear();

    GXArray* managedObjects() const { return m_pManagedObjectArray; }
    // Takes out up to `most` entries of the object, without releasing; returns how many.
    unsigned int removeEntries(GXObject* object, unsigned int most);

private:
    GXArray* m_pManagedObjectArray;
};

class GXPoolManager {
public:
    static GXPoolManager* sharedPoolManager();
    // Destroys the manager; the next sharedPoolManager() makes a fresh one.
    static void purgePoolManager();

    GXPoolManager();
    ~GXPoolManager();
    GXPoolManager(const GXPoolManager&) = delete;
    GXPoolManager& operator=(const GXPoolManager&) = delete;

    // A new pool becomes current; the stack holds its only reference.
    void push();
    // Clears the current pool and drops it unless it is the bottom one.
    void pop();
    void addObject(GXObject* object);
    void removeObject(GXObject* object);

    GXAutoreleasePool* getCurrentPool() const { return m_pCurReleasePool; }
    unsigned int poolCount() const;

private:
    GXArray* m_pReleasePoolStack;
    GXAutoreleasePool* m_pCurReleasePool = nullptr;
};

}  // namespace gx
