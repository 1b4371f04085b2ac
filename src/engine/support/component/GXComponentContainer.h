#pragma once
// The components of one node, by name (one component per name), in order of addition.

namespace gx {

class GXComponent;
class GXDictionary;
class GXNode;

class GXComponentContainer {
public:
    explicit GXComponentContainer(GXNode* owner);
    // Releases the components without calling their onExit.
    virtual ~GXComponentContainer();
    GXComponentContainer(const GXComponentContainer&) = delete;
    GXComponentContainer& operator=(const GXComponentContainer&) = delete;

    // Null for a null name or one not present.
    virtual GXComponent* get(const char* name) const;
    // False when a component of that name is present already.
    virtual bool add(GXComponent* component);
    // True when a component of that name was removed.
    virtual bool remove(const char* name);
    // False only when the container never held a component.
    virtual bool remove(GXComponent* component);
    // Removes every component, then unschedules the owner's per-frame update.
    virtual void removeAll();
    // Passes the elapsed seconds to every component's update.
    virtual void visit(float delta);
    bool isEmpty() const;

private:
    GXDictionary* m_pComponents = nullptr;
    GXNode* m_pOwner;
};

}  // namespace gx
