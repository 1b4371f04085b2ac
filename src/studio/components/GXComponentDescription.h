#pragma once
// A component's description as a scene reader hands it to GXComponent::serialize(void*): a
// JSON object, or a gxb node whose children are the description's nodes, read by position
// (class name node 1, name node 2, file data node 3 or 4 with path, plist and resource type
// as its children 0–2, loop node 5, action node 6). Members that are missing, or JSON names
// that are not text, count as absent.

#include <rapidjson/document.h>

#include <string>

namespace gx::extension {

class GxbLoader;
class GxbNode;

struct GXComponentDescription {
    // Exactly one form is set; a record with neither describes nothing.
    const rapidjson::Value* json = nullptr;
    GxbLoader* loader = nullptr;
    const GxbNode* nodes = nullptr;

    static GXComponentDescription fromJson(const rapidjson::Value& value) {
        GXComponentDescription d;
        d.json = &value;
        return d;
    }
    static GXComponentDescription fromGxb(GxbLoader* loader, const GxbNode* nodes) {
        GXComponentDescription d;
        d.loader = loader;
        d.nodes = nodes;
        return d;
    }
};

// Typed reads of either form.
class ComponentDescriptionReader {
public:
    // Null when `data` holds neither form.
    static const GXComponentDescription* from(void* data);

    explicit ComponentDescriptionReader(const GXComponentDescription& description, int fileDataNode)
        : m_d(description), m_fileDataNode(fileDataNode) {}

    bool isGxb() const { return m_d.json == nullptr; }
    // Null when absent.
    const char* className() const;
    const char* name() const;
    bool hasFileData() const;
    const char* path() const;
    const char* plistFile() const;
    // -1 when absent.
    int resourceType() const;
    int loop() const;
    const char* selectedActionName() const;

private:
    const char* nodeText(int index) const;
    const char* fileDataText(const char* key, int index) const;

    const GXComponentDescription& m_d;
    const int m_fileDataNode;
};

}  // namespace gx::extension
