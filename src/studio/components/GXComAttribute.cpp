/*
 * Loads a JSON attribute file into a component. serialize checks the description, names the
 * component and resolves the path, then parseFile reads the bytes and fills m_document. The
 * attributes dictionary is made separately by init and is not filled from the file.
 */
#include "studio/components/GXComAttribute.h"

#include "engine/GXDictionary.h"
#include "engine/GXMacros.h"
#include "engine/platform/GXFileUtils.h"
#include "studio/components/GXComponentDescription.h"
#include "studio/reader/JsonFieldHelper.h"

#include <memory>

namespace gx::extension {

GXComAttribute* GXComAttribute::create() {
    auto* component = new GXComAttribute();
    if (!component->init()) {
        delete component;
        return nullptr;
    }
    component->autorelease();
    return component;
}

GXComAttribute::GXComAttribute() { setName("GXComAttribute"); }

GXComAttribute::~GXComAttribute() { GX_SAFE_RELEASE(m_attributes); }

bool GXComAttribute::init() {
    if (m_attributes == nullptr) {
        m_attributes = gx::GXDictionary::create();
        // The retain is paired with the release in the destructor. The null test above keeps a
        // repeated init from replacing the dictionary.
        m_attributes->retain();
    }
    return true;
}

bool GXComAttribute::serialize(void* data) {
    const GXComponentDescription* description = ComponentDescriptionReader::from(data);
    if (description == nullptr) return false;
    const ComponentDescriptionReader reader(*description, 3);
    const char* className = reader.className();
    const char* path = reader.path();
    if (className == nullptr || !reader.hasFileData() || path == nullptr || reader.resourceType() != 0) return false;
    const char* name = reader.name();
    // The name is set before the file is read, so it stays changed even when parsing then fails.
    setName(name != nullptr ? name : className);
    const std::string fullPath = gx::GXFileUtils::sharedFileUtils()->fullPathForFilename(path);
    return parseFile(fullPath.c_str());
}

bool GXComAttribute::parseFile(const char* path) {
    unsigned long size = 0;
    // Owns the returned buffer, so it is freed on every return path.
    std::unique_ptr<unsigned char[]> bytes(
        gx::GXFileUtils::sharedFileUtils()->getFileData(path != nullptr ? path : "", "r", &size));
    // Returning here leaves the document from an earlier parse untouched.
    if (bytes == nullptr || size == 0) return false;
    JsonFieldHelper::parseDocument(m_document, reinterpret_cast<const char*>(bytes.get()), size);
    return !m_document.HasParseError();
}

}  // namespace gx::extension
