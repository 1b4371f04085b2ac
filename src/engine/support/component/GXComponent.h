#pragma once
// A named piece of behaviour attached to a node. The node's per-frame update passes the
// elapsed time to each of its components.

#include "engine/GXObject.h"

#include <string>

namespace gx {

class GXNode;

class GXComponent : public GXObject {
public:
    GXComponent() = default;
    ~GXComponent() override = default;

    static GXComponent* create();
    virtual bool init();
    // Called when added to a node and when removed from it.
    virtual void onEnter();
    virtual void onExit();
    // The per-frame pass; nothing here.
    void update(float delta) override;
    virtual bool serialize(void* data);
    virtual bool isEnabled() const;
    virtual void setEnabled(bool enabled);

    const char* getName() const { return m_strName.c_str(); }
    void setName(const char* name) { m_strName = name ? name : ""; }
    GXNode* getOwner() const { return m_pOwner; }
    void setOwner(GXNode* owner) { m_pOwner = owner; }

protected:
    GXNode* m_pOwner = nullptr;
    std::string m_strName;
    bool m_bEnabled = true;
};

}  // namespace gx
