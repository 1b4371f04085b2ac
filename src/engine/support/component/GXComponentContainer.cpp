/*
 * Keeps a node's components in a dictionary that is created on the first add, and drives their
 * enter, update and exit calls. The dictionary is keyed by the component's name at the time of
 * adding, while visit and removeAll look components up by their current name, so a name must not
 * change while its component is held. Callbacks may alter the dictionary, so both passes walk a
 * retained snapshot and check that each component is still present.
 */
#include "engine/support/component/GXComponentContainer.h"

#include "engine/GXDictionary.h"
#include "engine/base_nodes/GXNode.h"
#include "engine/support/component/GXComponent.h"

#include <string>
#include <vector>

namespace gx {

GXComponentContainer::GXComponentContainer(GXNode* owner) : m_pOwner(owner) {}

GXComponentContainer::~GXComponentContainer() {
    if (m_pComponents != nullptr) m_pComponents->release();
}

GXComponent* GXComponentContainer::get(const char* name) const {
    if (name == nullptr || m_pComponents == nullptr) return nullptr;
    return dynamic_cast<GXComponent*>(m_pComponents->objectForKey(name));
}

bool GXComponentContainer::add(GXComponent* component) {
    if (component == nullptr) return false;
    if (m_pComponents == nullptr) m_pComponents = new GXDictionary();
    // A taken name is refused before the component is touched, so its owner stays unchanged.
    if (m_pComponents->objectForKey(component->getName()) != nullptr) return false;
    // Owner and dictionary entry are both in place before onEnter, which can therefore use
    // getOwner and find itself by name.
    component->setOwner(m_pOwner);
    m_pComponents->setObject(component, component->getName());
    component->onEnter();
    return true;
}

bool GXComponentContainer::remove(const char* name) {
    GXComponent* component = get(name);
    if (component == nullptr) return false;
    // Keeps the component alive through onExit and the removal, also when name points into the
    // component's own string.
    component->retain();
    component->onExit();
    component->setOwner(nullptr);
    m_pComponents->removeObjectForKey(name);
    component->release();
    return true;
}

bool GXComponentContainer::remove(GXComponent* component) {
    if (m_pComponents == nullptr) return false;
    GXDICT_FOREACH(m_pComponents, element) {
        if (element->getObject() != component) continue;
        // The key is held in a local string, so it does not depend on the element while onExit
        // runs.
        const std::string key = element->getStrKey();
        component->retain();
        component->onExit();
        component->setOwner(nullptr);
        m_pComponents->removeObjectForKey(key);
        component->release();
        // The dictionary has just changed under the loop, so the walk must not go on.
        break;
    }
    return true;
}

namespace {

// The components in dictionary order, each retained: callbacks may change the dictionary.
std::vector<GXComponent*> retainedComponents(GXDictionary* components) {
    std::vector<GXComponent*> list;
    list.reserve(components->count());
    GXDICT_FOREACH(components, element) {
        auto* component = static_cast<GXComponent*>(element->getObject());
        component->retain();
        list.push_back(component);
    }
    return list;
}

}  // namespace

void GXComponentContainer::removeAll() {
    if (m_pComponents != nullptr) {
        for (GXComponent* component : retainedComponents(m_pComponents)) {
            // A component that an earlier onExit removed is not removed twice.
            if (m_pComponents->objectForKey(component->getName()) == component) {
                const std::string key = component->getName();
                // Unlike in remove, the entry goes before onExit runs, so the callback no longer
                // finds the component by name; the snapshot's reference keeps it alive.
                m_pComponents->removeObjectForKey(key);
                component->onExit();
                component->setOwner(nullptr);
            }
            // Balances the snapshot's retain, also for a component that was skipped.
            component->release();
        }
    }
    if (m_pOwner != nullptr) m_pOwner->unscheduleUpdate();
}

void GXComponentContainer::visit(float delta) {
    if (m_pComponents == nullptr || m_pComponents->count() == 0) return;
    // An update may remove components (itself or others): each is kept alive for the pass,
    // and one removed earlier in the pass is skipped.
    for (GXComponent* component : retainedComponents(m_pComponents)) {
        if (m_pComponents->objectForKey(component->getName()) == component) component->update(delta);
        component->release();
    }
}

bool GXComponentContainer::isEmpty() const { return m_pComponents == nullptr || m_pComponents->count() == 0; }

}  // namespace gx
