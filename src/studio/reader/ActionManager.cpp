/*
 * Keeps lists of timeline actions in a dictionary keyed by bare file name. Either loader builds an
 * ActionObject per list element, which reads its own data and binds to widgets under the given
 * root, and then stores the finished array in one step. Lookups go through the same key function
 * as the loads, so a caller may give a path or a bare name.
 */
#include "studio/reader/ActionManager.h"

#include "engine/GXArray.h"
#include "engine/GXDictionary.h"
#include "engine/GXMacros.h"
#include "studio/reader/ActionObject.h"
#include "studio/reader/GxbLoader.h"
#include "studio/reader/JsonFieldHelper.h"

namespace gx::extension {

ActionManager* ActionManager::sharedInstance() {
    static ActionManager* const manager = new ActionManager();
    return manager;
}

ActionManager::ActionManager() {
    m_actionsByFile = gx::GXDictionary::create();
    m_actionsByFile->retain();
}

ActionManager::~ActionManager() {
    m_actionsByFile->removeAllObjects();
    GX_SAFE_RELEASE(m_actionsByFile);
}

// For example "ui/menu/Main.json" gives "Main.json", and a name without a slash comes back whole.
// Files of the same name in different folders therefore share one key.
std::string ActionManager::fileKey(const std::string& fileName) {
    const size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

void ActionManager::loadActionsFromJson(const char* fileName, const rapidjson::Value& animation, gx::GXObject* root) {
    JsonFieldHelper* json = JsonFieldHelper::sharedInstance();
    gx::GXArray* actions = gx::GXArray::create();
    const int count = json->getArrayCount(animation, "actionlist");
    for (int i = 0; i < count; ++i) {
        auto* action = new ActionObject();
        action->initFromJson(json->getArrayMemberItem(animation, "actionlist", i), root);
        actions->addObject(action);
        // The array holds its own reference by now, so this gives up the one from new.
        action->release();
    }
    m_actionsByFile->setObject(actions, fileKey(fileName != nullptr ? fileName : ""));
}

void ActionManager::loadActionsFromBinary(const char* fileName, gx::GXObject* root, GxbLoader* loader,
                                          const GxbNode* animation) {
    if (loader == nullptr || animation == nullptr) return;
    const GxbNode* list = nullptr;
    const int members = animation->childCount(*loader);
    for (int i = 0; i < members; ++i) {
        const GxbNode* member = animation->child(*loader, i);
        if (std::string(member->getName(*loader)) == "actionlist") {
            list = member;
            break;
        }
    }
    gx::GXArray* actions = gx::GXArray::create();
    // A section without an "actionlist" still stores an empty array, so a later lookup gives an
    // empty list, not null.
    const int count = list != nullptr ? list->childCount(*loader) : 0;
    for (int i = 0; i < count; ++i) {
        auto* action = new ActionObject();
        action->initFromBinary(loader, list->child(*loader, i), root);
        actions->addObject(action);
        action->release();
    }
    m_actionsByFile->setObject(actions, fileKey(fileName != nullptr ? fileName : ""));
}

gx::GXArray* ActionManager::actionsForFile(const std::string& fileName) const {
    return static_cast<gx::GXArray*>(m_actionsByFile->objectForKey(fileKey(fileName)));
}

}  // namespace gx::extension
