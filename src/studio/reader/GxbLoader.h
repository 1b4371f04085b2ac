#pragma once
// The editor's binary file (gxb): the same tree of objects, arrays and values as its JSON
// documents, every value stored as text, key names shared in descriptor tables and the body
// optionally zlib-compressed. GxbLoader opens a file's bytes in memory; GxbNode walks the
// tree. Readers use them as they use JsonFieldHelper: by key name and value text.
//
// Files are not trusted: load refuses a header or area that does not fit the file, an inflate
// that fails or falls short, and a tree that points back at an ancestor or nests too deep.
// Every node, descriptor and string access is checked against its area; one that would leave
// it reads as absent (kind null, empty text, no children).
//
// The records are read byte by byte, so a file's areas may sit at any alignment.

#include <cstddef>
#include <cstdint>

namespace gx::extension {

class GxbLoader;

// The 88-byte file header. Bytes 0–63 and 72–75 are not read.
struct GxbHeader {
    static constexpr std::size_t kSize = 88;
    // Size of the body when uncompressed.
    std::uint32_t dataSize = 0;
    // Size of the zlib stream that follows the header; 0 when the body is stored as it is.
    std::uint32_t compressedSize = 0;
    // Offsets in the body of the attribute descriptors, the node area (its first node is the
    // root) and the string area.
    std::uint32_t attributeAreaOffset = 0;
    std::uint32_t nodeAreaOffset = 0;
    std::uint32_t stringAreaOffset = 0;

    // The fields of the first kSize bytes.
    static GxbHeader read(const unsigned char* bytes);
};

// A 12-byte record of the object descriptor table, at the start of the body.
struct GxbObjectDescriptor {
    static constexpr std::size_t kSize = 12;
    // Offset in the string area of the object's class name.
    std::uint32_t nameOffset = 0;
    // Offset, from the attribute area, of the object's attribute list.
    std::uint32_t attributeListOffset = 0;
};

// An 8-byte record of an attribute list.
struct GxbAttributeDescriptor {
    static constexpr std::size_t kSize = 8;
    // "N" to "T": the value's kind plus 78.
    signed char typeLetter = 0;
    // Offset in the string area of the key name.
    std::uint32_t nameOffset = 0;
};

// A 16-byte node of the node area. Nodes are only ever seen in place, through pointers the
// loader hands out (GxbLoader::getRoot, GxbNode::getChildren).
class GxbNode {
public:
    static constexpr std::size_t kSize = 16;

    // Kinds as in the JSON document model.
    enum Kind { kNull = 0, kFalse = 1, kTrue = 2, kObject = 3, kArray = 4, kString = 5, kNumber = 6 };

    // Index in the object descriptor table; negative for none.
    std::int16_t objectIndex() const;
    // Index in the object's attribute list; negative for none.
    std::int16_t attributeIndex() const;
    std::uint32_t valueOffset() const;
    std::uint32_t childrenOffset() const;

    // An object when it has a descriptor and no attribute; a member of an object takes its
    // kind from its attribute's type letter; an array has neither; an item of an array of
    // plain values stores its kind in the child-count byte. Booleans are decided by the value
    // text: false when it starts with "0", true otherwise.
    int getType(const GxbLoader& loader) const;
    // The value text; a string "null" reads as the empty text. Never null.
    const char* getValue(const GxbLoader& loader) const;
    // The key name (members), the value text or else the class name (objects), the name
    // text (array items) or the value text (arrays). Never null.
    const char* getName(const GxbLoader& loader) const;
    // The stored child count (for an array item, its kind code).
    int getChildCount() const;
    // The first of this node's children, which follow it as consecutive records; null when
    // the node has none or they do not all lie inside the node area.
    const GxbNode* getChildren(const GxbLoader& loader) const;
    // How many children getChildren reaches: getChildCount when they are in the node area,
    // otherwise 0.
    int childCount(const GxbLoader& loader) const;
    // Child `index`, or null when the node does not have it.
    const GxbNode* child(const GxbLoader& loader, int index) const;

private:
    unsigned char m_bytes[kSize];
};

class GxbLoader {
public:
    GxbLoader() = default;
    ~GxbLoader();
    GxbLoader(const GxbLoader&) = delete;
    GxbLoader& operator=(const GxbLoader&) = delete;

    // Opens the `size` bytes of a file, which the caller keeps alive (and unchanged) while the
    // loader and its nodes are in use. Refuses (false) a file under 88 bytes, a body of more
    // than 64 MB, a body or area that does not fit, an inflate that fails or falls short, and
    // a tree that loops or nests deeper than 256. A loader that already holds a body keeps it
    // and returns true at once.
    bool load(const unsigned char* bytes, std::size_t size);

    const GxbHeader& header() const { return m_header; }
    // The body: in the caller's bytes, or the loader's own inflated copy; null before a load.
    const unsigned char* body() const { return m_body; }
    std::size_t bodySize() const { return m_bodySize; }
    bool ownsBody() const { return m_ownedBody != nullptr; }
    // The first node of the node area; null before a successful load.
    const GxbNode* getRoot() const { return m_root; }

    // Checked accesses used by GxbNode; each returns false (or null) outside its area.
    bool objectDescriptor(int index, GxbObjectDescriptor& out) const;
    bool attributeDescriptor(int objectIndex, int attributeIndex, GxbAttributeDescriptor& out) const;
    // The zero-terminated text at `offset` in the string area; null when it does not begin
    // and end inside the area.
    const char* stringAt(std::uint32_t offset) const;
    // `count` consecutive nodes from `offset` in the node area; null unless all lie inside.
    const GxbNode* nodesAt(std::uint32_t offset, std::size_t count) const;

    static constexpr std::uint32_t kMaxDataSize = 64u << 20;
    static constexpr int kMaxDepth = 256;

private:
    struct Area {
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    bool walk() const;
    void reset();
    // The body after the header, inflated into a buffer of its own when it is compressed.
    bool readBody(const unsigned char* bytes, std::size_t size);
    // The four areas of the body; false when an area starts past its end.
    bool markAreas();

    GxbHeader m_header;
    const unsigned char* m_body = nullptr;
    std::size_t m_bodySize = 0;
    unsigned char* m_ownedBody = nullptr;
    const GxbNode* m_root = nullptr;
    Area m_objects;
    Area m_attributes;
    Area m_nodes;
    Area m_strings;
};

}  // namespace gx::extension
