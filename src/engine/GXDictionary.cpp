/*
 * Keeps retained objects in a uthash table keyed by text or by integer, where an element holds its
 * own copy of the key and one reference to its object. The setters fix the key kind on the first
 * insertion and go through replaceObject(), which looks the key up and leaves allocation and
 * linking to setObjectUnsafe(). Removals end in removeElement(), which unlinks before it deletes.
 * Copies are filled through the same setters, and the create functions differ in whether the
 * caller or the autorelease pool holds the new reference.
 */
#include "engine/GXDictionary.h"

#include "engine/GXArray.h"
#include "engine/GXDataVisitor.h"
#include "engine/GXMacros.h"
#include "engine/GXString.h"
#include "engine/support/gxFileAccess.h"

#include <cstring>

namespace gx {

GXDictElement::GXDictElement(std::string_view key, GXObject* object) : m_iKey(0), m_pObject(object) {
    // The tail of a long key is kept: a 300-byte key loses its first 44 bytes. The buffer is one
    // byte larger than kMaxKeyLen, so the terminator still fits after 256 bytes.
    if (key.size() > kMaxKeyLen) key.remove_prefix(key.size() - kMaxKeyLen);
    std::memcpy(m_szKey, key.data(), key.size());
    m_szKey[key.size()] = '\0';
    m_nKeyLen = key.size();
    std::memset(&hh, 0, sizeof(hh));
    m_pObject->retain();
}

GXDictElement::GXDictElement(int key, GXObject* object) : m_iKey(key), m_pObject(object), m_nKeyLen(0) {
    m_szKey[0] = '\0';
    std::memset(&hh, 0, sizeof(hh));
    m_pObject->retain();
}

GXDictElement::~GXDictElement() { GX_SAFE_RELEASE(m_pObject); }

GXDictionary::~GXDictionary() { removeAllObjects(); }

GXDictionary* GXDictionary::create() {
    auto* dict = new GXDictionary();
    dict->autorelease();
    return dict;
}

GXDictionary* GXDictionary::createWithDictionary(GXDictionary* other) {
    if (other == nullptr) return nullptr;
    // The copy arrives with a reference owned by the caller, and autorelease() hands that
    // reference to the pool.
    auto* dict = static_cast<GXDictionary*>(other->copy());
    dict->autorelease();
    return dict;
}

GXDictionary* GXDictionary::createWithContentsOfFile(const char* path) {
    GXDictionary* dict = createWithContentsOfFileThreadSafe(path);
    if (dict != nullptr) dict->autorelease();
    return dict;
}

GXDictionary* GXDictionary::createWithContentsOfFileThreadSafe(const char* path) { return readPlistDictionary(path); }

unsigned int GXDictionary::count() const { return HASH_COUNT(m_pElements); }

GXDictElement* GXDictionary::findElement(std::string_view key) const {
    if (m_eDictType == kGXDictUnknown || m_pElements == nullptr) return nullptr;
    GXDictElement* element = nullptr;
    HASH_FIND(hh, m_pElements, key.data(), static_cast<unsigned>(key.size()), element);
    return element;
}

GXDictElement* GXDictionary::findElement(int key) const {
    if (m_eDictType == kGXDictUnknown || m_pElements == nullptr) return nullptr;
    GXDictElement* element = nullptr;
    HASH_FIND_INT(m_pElements, &key, element);
    return element;
}

// Stores the object under the key. An object already there is kept alive until the new one is
// stored, in case it is what keeps the new one alive.
template <class Key>
void GXDictionary::replaceObject(GXObject* object, Key key) {
    // Storing the object that the key already holds changes nothing, so the key also keeps its
    // place in the order.
    GXDictElement* element = findElement(key);
    if (element == nullptr) {
        setObjectUnsafe(object, key);
    } else if (element->m_pObject != object) {
        GXObject* old = element->m_pObject;
        old->retain();
        removeElement(element);
        setObjectUnsafe(object, key);
        old->release();
    }
}

void GXDictionary::setObject(GXObject* object, std::string_view key) {
    GX_ASSERT(object != nullptr, "Invalid argument!");
    if (m_eDictType == kGXDictUnknown) m_eDictType = kGXDictStr;
    // Cut here as well as in the element's constructor, so that the lookup in replaceObject()
    // compares the same bytes that are stored. Otherwise a second insertion of a long key would
    // miss the first one and add a duplicate.
    if (key.size() > kMaxKeyLen) key.remove_prefix(key.size() - kMaxKeyLen);
    replaceObject(object, key);
}

void GXDictionary::setObject(GXObject* object, int key) {
    GX_ASSERT(object != nullptr, "Invalid argument!");
    if (m_eDictType == kGXDictUnknown) m_eDictType = kGXDictInt;
    replaceObject(object, key);
}

void GXDictionary::setObjectUnsafe(GXObject* object, std::string_view key) {
    auto* element = new GXDictElement(key, object);
    // The table keeps a pointer to the key, not a copy. It points into the element's own buffer
    // and so stays valid while the element is linked. Nothing here looks for an existing key, so
    // callers must have done that.
    HASH_ADD_KEYPTR(hh, m_pElements, element->m_szKey, static_cast<unsigned>(element->m_nKeyLen), element);
}

void GXDictionary::setObjectUnsafe(GXObject* object, int key) {
    auto* element = new GXDictElement(key, object);
    HASH_ADD_INT(m_pElements, m_iKey, element);
}

GXObject* GXDictionary::objectForKey(std::string_view key) const {
    GXDictElement* element = findElement(key);
    return element ? element->m_pObject : nullptr;
}

GXObject* GXDictionary::objectForKey(int key) const {
    GXDictElement* element = findElement(key);
    return element ? element->m_pObject : nullptr;
}

const GXString* GXDictionary::valueForKey(std::string_view key) const {
    // A missing key and an object of another class both lead to the empty string.
    if (auto* string = dynamic_cast<GXString*>(objectForKey(key))) return string;
    return GXString::create("");
}

void GXDictionary::removeElement(GXDictElement* element) {
    // Unlinking comes first because the hash handle lives inside the element, and because deleting
    // releases the object, whose destructor may run code that looks at this dictionary.
    HASH_DEL(m_pElements, element);
    delete element;
}

void GXDictionary::removeObjectForKey(std::string_view key) {
    if (GXDictElement* element = findElement(key)) removeElement(element);
}

void GXDictionary::removeObjectForKey(int key) {
    if (GXDictElement* element = findElement(key)) removeElement(element);
}

void GXDictionary::removeObjectsForKeys(GXArray* keys) {
    if (keys == nullptr) return;
    for (GXObject* key : *keys) {
        // A null entry ends the walk, so keys after it are not removed.
        if (key == nullptr) break;
        if (auto* text = dynamic_cast<GXString*>(key)) removeObjectForKey(text->m_sString);
    }
}

void GXDictionary::removeAllObjects() {
    // Each element leaves the table before its object is released.
    while (m_pElements != nullptr) removeElement(m_pElements);
}

GXObject* GXDictionary::copyWithZone(GXCopyZone*) {
    auto* copied = new GXDictionary();
    // Copying an emptied dictionary gives one whose key kind is undecided again, even if the
    // source had one.
    if (m_pElements == nullptr || m_eDictType == kGXDictUnknown) return copied;
    for (GXDictElement* element = m_pElements; element != nullptr; element = element->next()) {
        GXObject* value = element->m_pObject->copy();
        // A value that cannot be copied is left out rather than stored as null.
        if (value == nullptr) continue;
        if (m_eDictType == kGXDictStr)
            copied->setObject(value, std::string_view(element->m_szKey, element->m_nKeyLen));
        else
            copied->setObject(value, element->m_iKey);
        // setObject() has retained the value, so the reference that came from copy() is given back
        // here.
        value->release();
    }
    return copied;
}

void GXDictionary::acceptVisitor(GXDataVisitor& visitor) { visitor.visit(this); }

}  // namespace gx
