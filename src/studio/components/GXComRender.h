#pragma once
// A component that shows a node built from a file: a sprite (an image, or a frame of a
// sprite sheet), a tiled map, a particle system, an armature or a GUI file in a touch group.
// Entering adds the node to the owner, leaving removes it. A description that made no node
// leaves the component without one, and entering and leaving then do nothing. Main thread
// only.

#include "engine/support/component/GXComponent.h"

#include <rapidjson/document.h>

namespace gx {
class GXNode;
}

namespace gx::extension {

class GXComRender : public gx::GXComponent {
public:
    // Named "GXComRender", initialised, autoreleased; null when init fails.
    static GXComRender* create();
    GXComRender();
    ~GXComRender() override;

    void onEnter() override;
    void onExit() override;
    // `data` is a GXComponentDescription; see the definition for the classes and files.
    bool serialize(void* data) override;

    virtual gx::GXNode* getNode();
    // Retains the new node (null allowed) and releases the old one.
    virtual void setNode(gx::GXNode* node);

    // Parses the file into `document`; false when it is missing, empty or does not parse.
    static bool readJson(const char* path, rapidjson::Document& document);

private:
    // A sprite of a sprite sheet: the sheet's frames are cached first (its picture beside the list).
    bool serializeSheetSprite(const std::string& frameName, const std::string& plist);
    // A GUI file (JSON or binary) in a touch group of its own.
    bool serializeGui(const std::string& path);
    bool serializeArmature(const std::string& path, const char* action);
    void playAction(gx::GXNode* armature, const char* action);

    gx::GXNode* m_node = nullptr;
};

}  // namespace gx::extension
