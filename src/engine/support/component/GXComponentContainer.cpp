#include "engine/support/component/GXComponentContainer.h"

#include "engine/GXDictionary.h"
#include "engine/base_nodes/GXNode.h"
#include "engine/support/component/GXComponent.h"

#include <string>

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
    if (m_pComponents->objectForKey(component->getName()) != nullptr) return false;
    component->setOwner(m_pOwner);
    m_pComponents->setObject(component, component->getName());
    component->onEnter();
    return true;
}

bool GXComponentContainer::remove(const char* name) {
    GXComponent* component = get(name);
    if (component == nullptr) return false;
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
        const std::string key = element->getStrKey();
        component->retain();
        component->onExit();
        component->setOwner(nullptr);
        m_pComponents->removeObjectForKey(key);
        component->release();
        break;
    }
    return true;
}

void GXComponentContainer::removeAll() {
    if (m_pComponents != nullptr) {
        GXDICT_FOREACH(m_pComponents, element) {
            auto* component = static_cast<GXComponent*>(element->getObject());
            const std::string key = element->getStrKey();
            component->retain();
            m_pComponents->removeObjectForKey(key);
            component->onExit();
            component->setOwner(nullptr);
            component->release();
        }
    }
    if (m_pOwner != nullptr) m_pOwner->unscheduleUpdate();
}

void GXComponentContainer::visit(float delta) {
    if (m_pComponents == nullptr) return;
    GXDICT_FOREACH(m_pComponents, element) { element->getObject()->update(delta); }
}

bool GXComponentContainer::isEmpty() const { return m_pComponents == nullptr || m_pComponents->count() == 0; }

}  // namespace gx
