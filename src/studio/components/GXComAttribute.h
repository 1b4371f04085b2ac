#pragma once
// A component holding a JSON attribute file: the description names the file (resource type
// 0), which is read as text and parsed into the component's document. Main thread only.

#include "engine/support/component/GXComponent.h"

#include <rapidjson/document.h>

namespace gx {
class GXDictionary;
}

namespace gx::extension {

class GXComAttribute : public gx::GXComponent {
public:
    // Named "GXComAttribute", initialised, autoreleased; null when init fails.
    static GXComAttribute* create();
    GXComAttribute();
    ~GXComAttribute() override;

    // Makes the attributes dictionary.
    bool init() override;
    // `data` is a GXComponentDescription: class name, a file path and resource type 0 are
    // needed; the file is then parsed. False for anything else.
    bool serialize(void* data) override;
    // Reads the file as text and parses it; false for a missing or empty file and for text
    // that does not parse.
    bool parseFile(const char* path);

    gx::GXDictionary* getAttributes() const { return m_attributes; }
    const rapidjson::Document& getDocument() const { return m_document; }

private:
    gx::GXDictionary* m_attributes = nullptr;
    rapidjson::Document m_document;
};

}  // namespace gx::extension
