#pragma once
// The reference-counted base of every engine object.
//
// An object starts with one reference owned by whoever made it. Create functions hand it
// out autoreleased: the current autorelease pool owns that reference and drops it at the
// end of the frame, unless someone retained the object meanwhile. Main thread only.

#include <cstdint>

namespace gx {

class GXObject;
class GXDataVisitor;

// Carries the object to copy into; a null object means "make a new one".
struct GXCopyZone {
    GXObject* m_pCopyObject = nullptr;
};

class GXCopying {
public:
    virtual ~GXCopying() = default;
    // A new object (or the zone's object filled in), owned by the caller; null by default.
    virtual GXObject* copyWithZone(GXCopyZone* zone);
    // copyWithZone(nullptr): the caller owns the single reference of the result.
    GXObject* copy();
};

class GXObject : public GXCopying {
public:
    GXObject();
    ~GXObject() override;
    GXObject(const GXObject&) = delete;
    GXObject& operator=(const GXObject&) = delete;

    void retain() { ++m_uReference; }
    // Drops one reference; the object is destroyed when none is left.
    void release();
    // Hands one reference to the current autorelease pool; returns this object.
    GXObject* autorelease();
    unsigned int retainCount() const { return m_uReference; }

    // True only for the very same object unless a class says otherwise.
    virtual bool isEqual(const GXObject* other) const;
    virtual void acceptVisitor(GXDataVisitor& visitor);
    virtual void update(float delta);

    unsigned int getID() const { return m_uID; }
    unsigned int autoreleaseCount() const { return m_uAutoReleaseCount; }

    // Unique per object: the first object made by the process gets 1.
    const unsigned int m_uID;
    // 0: the object has no peer in a script engine.
    unsigned int m_nScriptID = 0;

protected:
    unsigned int m_uReference = 1;
    // Number of entries this object has in autorelease pools.
    unsigned int m_uAutoReleaseCount = 0;

    friend class GXAutoreleasePool;
};

// Creation convention shared by the engine's create functions: run `init` on a fresh
// object; on failure destroy it and return null, else return it autoreleased.
template <typename T, typename Init>
T* gxCreateWith(T* object, Init&& init) {
    if (object != nullptr && init(object)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

}  // namespace gx
