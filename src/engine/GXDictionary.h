#pragma once
// A dictionary of engine objects keyed either by texts or by integers, decided by its first
// insertion. Elements iterate in insertion order; replacing an object moves its key to the
// end. The dictionary retains what it holds.

#include "engine/GXObject.h"

#include <uthash.h>
#include <string_view>

namespace gx {

class GXArray;
class GXString;

// Keys longer than this keep only their last kMaxKeyLen bytes.
constexpr size_t kMaxKeyLen = 256;

class GXDictElement {
public:
    const char* getStrKey() const { return m_szKey; }
    size_t getStrKeyLength() const { return m_nKeyLen; }
    int getIntKey() const { return m_iKey; }
    GXObject* getObject() const { return m_pObject; }
    // The element after this one in insertion order, null at the end.
    GXDictElement* next() const { return static_cast<GXDictElement*>(hh.next); }

private:
    friend class GXDictionary;
    GXDictElement(std::string_view key, GXObject* object);
    GXDictElement(int key, GXObject* object);
    ~GXDictElement();

    char m_szKey[kMaxKeyLen + 1];  // empty for integer elements
    int m_iKey;                    // 0 for text elements
    GXObject* m_pObject;           // retained
    size_t m_nKeyLen;

public:
    UT_hash_handle hh;
};

class GXDictionary : public GXObject {
public:
    enum GXDictType { kGXDictUnknown = 0, kGXDictStr, kGXDictInt };

    GXDictionary() = default;
    ~GXDictionary() override;

    static GXDictionary* create();
    // An autoreleased copy of `other` (each value copied).
    static GXDictionary* createWithDictionary(GXDictionary* other);
    // A property-list file read through the engine's file access; null when unreadable.
    static GXDictionary* createWithContentsOfFile(const char* path);
    // The same, not autoreleased: the caller owns the result.
    static GXDictionary* createWithContentsOfFileThreadSafe(const char* path);

    unsigned int count() const;
    GXDictType getDictType() const { return m_eDictType; }

    void setObject(GXObject* object, std::string_view key);
    void setObject(GXObject* object, int key);
    GXObject* objectForKey(std::string_view key) const;
    GXObject* objectForKey(int key) const;
    // The string object of the key, or a new autoreleased empty string. Never null.
    const GXString* valueForKey(std::string_view key) const;
    void removeObjectForKey(std::string_view key);
    void removeObjectForKey(int key);
    // Each element of `keys` that is a string object names a key to remove.
    void removeObjectsForKeys(GXArray* keys);
    // Removes every element in order; the key kind stays.
    void removeAllObjects();

    // First element in insertion order (walk on with next()), null when empty.
    GXDictElement* firstElement() const { return m_pElements; }

    GXObject* copyWithZone(GXCopyZone* zone) override;
    void acceptVisitor(GXDataVisitor& visitor) override;

private:
    void setObjectUnsafe(GXObject* object, std::string_view key);
    void setObjectUnsafe(GXObject* object, int key);
    void removeElement(GXDictElement* element);
    GXDictElement* findElement(std::string_view key) const;
    GXDictElement* findElement(int key) const;
    template <class Key>
    void replaceObject(GXObject* object, Key key);

    GXDictElement* m_pElements = nullptr;
    GXDictType m_eDictType = kGXDictUnknown;
};

// Walks a dictionary in insertion order; the current element may be removed in the body.
#define GXDICT_FOREACH(dict, el)                                                                                      \
    for (::gx::GXDictElement* el = (dict) ? (dict)->firstElement() : nullptr, *el##_next = el ? el->next() : nullptr; \
         el != nullptr; el = el##_next, el##_next = el ? el->next() : nullptr)

}  // namespace gx
