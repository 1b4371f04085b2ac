/*
 * Opens a binary tree file held in memory and answers bounds-checked questions about its nodes.
 * The load method reads the header, takes the body in place or inflates it, marks four areas in it
 * and walks the whole tree once before it reports success. A GxbNode is only its 16 raw bytes, so
 * it turns to the loader for descriptors, texts and child nodes. The areas must be marked before
 * the first node is fetched, because those lookups measure their offsets from them.
 */
#include "studio/reader/GxbLoader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace gx::extension {

namespace {

// Takes the lowest byte first on every machine: the bytes 10 01 00 00 (hex) give 0x110, which is
// 272. Each byte is widened before its shift, so a high top byte does not run into the sign bit of
// an int.
std::uint32_t u32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The bits are joined unsigned and then converted, so the bytes FF FF give -1, one of the negative
// indices that mean "none".
std::int16_t i16(const unsigned char* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
}

// Kinds of the type letters "N" to "T"; any other letter reads as null.
int kindOfLetter(int letter) {
    // 78 is the code of "N", so "S" (83) gives 5, a string, while "U" (85) gives 7 and falls back
    // to null.
    const int kind = letter - 78;
    return kind >= GxbNode::kNull && kind <= GxbNode::kNumber ? kind : GxbNode::kNull;
}

int booleanKind(const char* text) { return text[0] == '0' ? GxbNode::kFalse : GxbNode::kTrue; }

// Has static storage, so the pointer handed out for an absent text stays valid after getValue or
// getName returns.
const char kEmpty[] = "";

}  // namespace

// Does no length check of its own: load calls it only after making sure of kSize bytes. The last
// field read ends at byte 87, the end of the header.
GxbHeader GxbHeader::read(const unsigned char* bytes) {
    GxbHeader header;
    header.dataSize = u32(bytes + 64);
    header.compressedSize = u32(bytes + 68);
    header.attributeAreaOffset = u32(bytes + 76);
    header.nodeAreaOffset = u32(bytes + 80);
    header.stringAreaOffset = u32(bytes + 84);
    return header;
}

// --- GxbNode ---

std::int16_t GxbNode::objectIndex() const { return i16(m_bytes); }
std::int16_t GxbNode::attributeIndex() const { return i16(m_bytes + 2); }
int GxbNode::getChildCount() const { return m_bytes[4]; }
std::uint32_t GxbNode::valueOffset() const { return u32(m_bytes + 8); }
std::uint32_t GxbNode::childrenOffset() const { return u32(m_bytes + 12); }

int GxbNode::getType(const GxbLoader& loader) const {
    const int object = objectIndex();
    const int attribute = attributeIndex();
    // The signs of the two indices choose the case: (2, -1) is an object, (-1, -1) an array, (2,
    // 0) a member described by descriptor 2, and (-1, 0) an item of an array of plain values.
    if (object >= 0 && attribute < 0) return kObject;
    if (object < 0 && attribute < 0) return kArray;
    int kind;
    if (object >= 0) {
        GxbAttributeDescriptor descriptor;
        if (!loader.attributeDescriptor(object, attribute, descriptor)) return kNull;
        kind = kindOfLetter(descriptor.typeLetter);
    } else {
        // An item has no descriptor to give its kind, so the byte serves directly: 5 is a string,
        // 6 a number, and 7 or more reads as null.
        kind = getChildCount() <= kNumber ? getChildCount() : kNull;
    }
    // The stored kind settles only that the value is a boolean. A member typed as true whose text
    // is "0" is reported as false.
    if (kind == kFalse || kind == kTrue) {
        const char* text = loader.stringAt(valueOffset());
        return text != nullptr ? booleanKind(text) : kNull;
    }
    return kind;
}

const char* GxbNode::getValue(const GxbLoader& loader) const {
    const char* text = loader.stringAt(valueOffset());
    if (text == nullptr) return kEmpty;
    // A JSON null written as a string reads as empty; the file's bytes are left as they are.
    if (std::strcmp(text, "null") == 0 && getType(loader) == kString) return kEmpty;
    return text;
}

const char* GxbNode::getName(const GxbLoader& loader) const {
    const int object = objectIndex();
    const int attribute = attributeIndex();
    const char* text = nullptr;
    if (object >= 0 && attribute >= 0) {
        GxbAttributeDescriptor descriptor;
        if (loader.attributeDescriptor(object, attribute, descriptor)) text = loader.stringAt(descriptor.nameOffset);
    } else if (object >= 0) {
        text = loader.stringAt(valueOffset());
        if (text == nullptr || text[0] == '\0') {
            GxbObjectDescriptor descriptor;
            text = loader.objectDescriptor(object, descriptor) ? loader.stringAt(descriptor.nameOffset) : nullptr;
        }
    } else if (attribute >= 0) {
        text = loader.stringAt(childrenOffset());
    } else {
        text = loader.stringAt(valueOffset());
    }
    return text != nullptr ? text : kEmpty;
}

const GxbNode* GxbNode::getChildren(const GxbLoader& loader) const {
    // An item of an array of plain values has no children: its count byte is its kind and its
    // children offset points at its name.
    if (objectIndex() < 0 && attributeIndex() >= 0) return nullptr;
    if (getChildCount() == 0) return nullptr;
    // The count is a single byte, so at most 255 nodes are asked for, and nodesAt grants all of
    // them or none.
    return loader.nodesAt(childrenOffset(), static_cast<std::size_t>(getChildCount()));
}

// Goes through getChildren, so an item of plain values counts 0 although its count byte may hold a
// kind such as 5. This also keeps child inside the checked run.
int GxbNode::childCount(const GxbLoader& loader) const { return getChildren(loader) != nullptr ? getChildCount() : 0; }

const GxbNode* GxbNode::child(const GxbLoader& loader, int index) const {
    if (index < 0 || index >= childCount(loader)) return nullptr;
    return getChildren(loader) + index;
}

// --- GxbLoader ---

GxbLoader::~GxbLoader() { delete[] m_ownedBody; }

// After a failed inflate, area check or walk, this leaves no pointer into the body behind, so load
// can be called again. The areas keep their old values, but the accessors test m_body before using
// them and markAreas sets them anew.
void GxbLoader::reset() {
    delete[] m_ownedBody;
    m_ownedBody = nullptr;
    m_body = nullptr;
    m_bodySize = 0;
    m_root = nullptr;
    m_header = GxbHeader();
}

bool GxbLoader::load(const unsigned char* bytes, std::size_t size) {
    // m_body doubles as the sign of a finished load: a later call does not look at its arguments,
    // even if they describe another file.
    if (m_body != nullptr) return true;
    if (bytes == nullptr || size < GxbHeader::kSize) return false;
    m_header = GxbHeader::read(bytes);
    // The size limit is tested before readBody, which may allocate dataSize bytes: a header that
    // announces 100 MB is refused before memory is asked for.
    if (m_header.dataSize > kMaxDataSize || !readBody(bytes, size)) return false;
    // markAreas ends the last area at m_bodySize, so the size must be set first.
    m_bodySize = m_header.dataSize;
    if (!markAreas()) {
        reset();
        return false;
    }
    m_root = nodesAt(0, 1);
    // walk starts from m_root, so the root is stored before the tree is accepted and taken back by
    // reset if it is not.
    if (m_root == nullptr || !walk()) {
        reset();
        return false;
    }
    return true;
}

bool GxbLoader::readBody(const unsigned char* bytes, std::size_t size) {
    const GxbHeader& h = m_header;
    // load has already refused fewer than 88 bytes, so this subtraction cannot wrap around.
    const std::size_t available = size - GxbHeader::kSize;
    if (h.compressedSize == 0) {
        if (h.dataSize > available) return false;
        m_body = bytes + GxbHeader::kSize;
        return true;
    }
    if (h.compressedSize > available || h.dataSize == 0) return false;
    m_ownedBody = new unsigned char[h.dataSize];
    // uncompress takes the capacity of the buffer here and writes back the count it produced.
    // Longer output fails for want of room, but shorter output still ends with Z_OK, so only the
    // comparison with dataSize catches it.
    uLongf produced = h.dataSize;
    const int result = ::uncompress(m_ownedBody, &produced, bytes + GxbHeader::kSize, h.compressedSize);
    if (result != Z_OK || produced < h.dataSize) {
        reset();
        return false;
    }
    m_body = m_ownedBody;
    return true;
}

bool GxbLoader::markAreas() {
    const GxbHeader& h = m_header;
    // Each area runs from its offset to the next area's (or to the end of the body).
    const std::size_t starts[] = {0, h.attributeAreaOffset, h.nodeAreaOffset, h.stringAreaOffset};
    // A start equal to the body size passes and gives an empty area.
    for (std::size_t start : starts) {
        if (start > m_bodySize) return false;
    }
    auto areaFrom = [&](std::size_t start) {
        Area area{start, m_bodySize};
        // Picks the nearest larger start, so the areas may lie in any order. With starts 0, 120,
        // 200 and 360 in a body of 500 bytes, the attributes run from 120 to 200 and the strings
        // from 360 to 500. Equal starts get the same area.
        for (std::size_t other : starts) {
            if (other > start) area.end = std::min(area.end, other);
        }
        return area;
    };
    m_objects = areaFrom(0);
    m_attributes = areaFrom(h.attributeAreaOffset);
    m_nodes = areaFrom(h.nodeAreaOffset);
    m_strings = areaFrom(h.stringAreaOffset);
    return true;
}

// Visits the tree once from the root. More visits than the node area has nodes means that
// some children point back at an ancestor (or are shared over and over); either way the
// readers, which recurse, could not finish.
bool GxbLoader::walk() const {
    // Counts whole nodes only: an area of 70 bytes holds 4.
    const std::size_t capacity = (m_nodes.end - m_nodes.begin) / GxbNode::kSize;
    std::size_t visits = 0;
    struct Step {
        const GxbNode* node;
        int depth;
    };
    // The stack is a vector rather than recursion, so the nesting of a file does not use up the
    // call stack during this check.
    std::vector<Step> pending{{m_root, 0}};
    while (!pending.empty()) {
        const Step step = pending.back();
        pending.pop_back();
        // The root has depth 0, so a node at depth 256 still passes and one at 257 is refused.
        if (++visits > capacity || step.depth > kMaxDepth) return false;
        const GxbNode* children = step.node->getChildren(*this);
        if (children == nullptr) continue;
        // Every pending node is visited later: refuse early rather than queue more than fit.
        if (visits + pending.size() + static_cast<std::size_t>(step.node->getChildCount()) > capacity) return false;
        for (int i = 0; i < step.node->getChildCount(); ++i) pending.push_back({children + i, step.depth + 1});
    }
    return true;
}

bool GxbLoader::objectDescriptor(int index, GxbObjectDescriptor& out) const {
    if (m_body == nullptr || index < 0) return false;
    // Record 3 of a table at 0 needs bytes 36 to 47, and the whole record must fit, not just its
    // start.
    const std::size_t at = m_objects.begin + static_cast<std::size_t>(index) * GxbObjectDescriptor::kSize;
    if (at + GxbObjectDescriptor::kSize > m_objects.end) return false;
    out.nameOffset = u32(m_body + at + 4);
    out.attributeListOffset = u32(m_body + at + 8);
    return true;
}

bool GxbLoader::attributeDescriptor(int objectIndex, int attributeIndex, GxbAttributeDescriptor& out) const {
    GxbObjectDescriptor object;
    if (attributeIndex < 0 || !objectDescriptor(objectIndex, object)) return false;
    // The list offset counts from the attribute area, not from the body: with the area at 120, a
    // list at 16 and index 2, the record starts at 120 + 16 + 16 = 152.
    const std::size_t at = m_attributes.begin + static_cast<std::size_t>(object.attributeListOffset) +
                           static_cast<std::size_t>(attributeIndex) * GxbAttributeDescriptor::kSize;
    if (at + GxbAttributeDescriptor::kSize > m_attributes.end) return false;
    out.typeLetter = static_cast<signed char>(m_body[at]);
    out.nameOffset = u32(m_body + at + 4);
    return true;
}

const char* GxbLoader::stringAt(std::uint32_t offset) const {
    if (m_body == nullptr) return nullptr;
    const std::size_t at = m_strings.begin + offset;
    if (at >= m_strings.end) return nullptr;
    // The search stops at the end of the area, so a text without a terminator reads as absent
    // instead of running on into other bytes.
    const void* terminator = std::memchr(m_body + at, 0, m_strings.end - at);
    return terminator != nullptr ? reinterpret_cast<const char*>(m_body + at) : nullptr;
}

const GxbNode* GxbLoader::nodesAt(std::uint32_t offset, std::size_t count) const {
    if (m_body == nullptr) return nullptr;
    const std::size_t at = m_nodes.begin + offset;
    // The first test keeps the subtraction from wrapping, and dividing the space left avoids a
    // product of count and size that could overflow.
    if (at > m_nodes.end || count > (m_nodes.end - at) / GxbNode::kSize) return nullptr;
    // A GxbNode is nothing but a byte array, so the cast needs no alignment. The pointer is valid
    // only as long as the body.
    return reinterpret_cast<const GxbNode*>(m_body + at);
}

}  // namespace gx::extension
