#pragma once
// The shared store of the timeline actions of the GUI files loaded so far, by file name (the
// part after the last "/"); a later load of a file replaces its actions. Main thread only.

#include "engine/GXObject.h"

#include <rapidjson/document.h>

#include <string>

namespace gx {
class GXArray;
class GXDictionary;
}  // namespace gx

namespace gx::extension {

class GxbLoader;
class GxbNode;

class ActionManager : public gx::GXObject {
public:
    // Created on first use.
    static ActionManager* sharedInstance();

    ActionManager();
    ~ActionManager() override;
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Reads the "animation" section of `fileName` (as the reader was given it): one action per
    // element of "actionlist", their nodes bound to widgets under `root`.
    void loadActionsFromJson(const char* fileName, const rapidjson::Value& animation, gx::GXObject* root);

    // The same from the gxb form: the first "actionlist" child of the "animation" node.
    void loadActionsFromBinary(const char* fileName, gx::GXObject* root, GxbLoader* loader, const GxbNode* animation);

    // The actions stored for a file name (the part after the last "/" is used), in file
    // order; null when none were loaded for it.
    gx::GXArray* actionsForFile(const std::string& fileName) const;

    // The key a file's actions are stored under.
    static std::string fileKey(const std::string& fileName);

private:
    gx::GXDictionary* m_actionsByFile = nullptr;
};

}  // namespace gx::extension
