#pragma once
// A set of distinct engine objects ordered by address; it holds one reference to each.

#include "engine/GXObject.h"

#include <set>

namespace gx {

class GXSet : public GXObject {
public:
    using Members = std::set<GXObject*>;

    GXSet() = default;
    // Copies the members and retains each of them once.
    GXSet(const GXSet& other);
    ~GXSet() override;

    // New sets owned by the caller, each member retained once more.
    GXSet* copy();
    GXSet* mutableCopy();
    GXObject* copyWithZone(GXCopyZone* zone) override;

    unsigned int count() const { return static_cast<unsigned int>(m_set.size()); }
    // Retains and inserts a new member; adding a member again changes nothing.
    void addObject(GXObject* object);
    // Takes a member out and releases it.
    void removeObject(GXObject* object);
    bool containsObject(GXObject* object) const { return m_set.count(object) > 0; }
    // Any member, null when empty.
    GXObject* anyObject() const { return m_set.empty() ? nullptr : *m_set.begin(); }

    // Ascending address order.
    Members::const_iterator begin() const { return m_set.begin(); }
    Members::const_iterator end() const { return m_set.end(); }

    void acceptVisitor(GXDataVisitor& visitor) override;

private:
    Members m_set;
};

}  // namespace gx
