/*
 * Turns a component description into a node and holds one retained reference to it. serialize
 * checks the description, resolves its paths and picks a builder by class name, resource type and
 * file name. Each builder hands its result to setNode, which keeps the ownership in one place.
 * Only onEnter attaches the node to the owner, so the node has to be set before then to appear. A
 * refused description leaves the node held before in place.
 */
#include "studio/components/GXComRender.h"

#include "engine/GXMacros.h"
#include "engine/base_nodes/GXNode.h"
#include "engine/particles/GXParticleSystemQuad.h"
#include "engine/platform/GXCommon.h"
#include "engine/platform/GXFileUtils.h"
#include "engine/sprites/GXSprite.h"
#include "engine/sprites/GXSpriteFrameCache.h"
#include "engine/tilemap/GXTMXTiledMap.h"
#include "studio/armature/GXArmature.h"
#include "studio/armature/animation/GXArmatureAnimation.h"
#include "studio/armature/utils/GXArmatureDataManager.h"
#include "studio/components/GXComponentDescription.h"
#include "studio/gui/TouchGroup.h"
#include "studio/gui/Widget.h"
#include "studio/reader/GUIReader.h"
#include "studio/reader/GxbLoader.h"
#include "studio/reader/JsonFieldHelper.h"

#include <cctype>
#include <memory>
#include <string>

namespace gx::extension {

namespace {

// From the last "." on, upper-cased; empty without a ".".
std::string upperExtension(const std::string& path) {
    // The tail from the last dot is taken whole: "a.pvr.gxz" gives ".GXZ", and a dot in a folder
    // name, as in "v1.2/data", gives ".2/DATA", which matches none of the types tested for.
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return {};
    std::string extension = path.substr(dot);
    // toupper is undefined for negative values and char may be signed, hence the step through
    // unsigned char.
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension;
}

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

GXComRender* GXComRender::create() {
    auto* component = new GXComRender();
    if (!component->init()) {
        delete component;
        return nullptr;
    }
    component->autorelease();
    return component;
}

GXComRender::GXComRender() { setName("GXComRender"); }

GXComRender::~GXComRender() { GX_SAFE_RELEASE(m_node); }

void GXComRender::onEnter() {
    if (m_node != nullptr && m_pOwner != nullptr) m_pOwner->addChild(m_node);
}

void GXComRender::onExit() {
    // The true asks for cleanup, which stops the node's actions. The component's own reference
    // keeps the node alive after the removal, so entering again can add it back.
    if (m_node != nullptr && m_pOwner != nullptr) m_pOwner->removeChild(m_node, true);
}

gx::GXNode* GXComRender::getNode() { return m_node; }

void GXComRender::setNode(gx::GXNode* node) {
    if (node == m_node) return;
    // The new node is retained before the old one is released, because the old one may hold the
    // last other reference to it, for example as its parent.
    GX_SAFE_RETAIN(node);
    GX_SAFE_RELEASE(m_node);
    m_node = node;
}

bool GXComRender::readJson(const char* path, rapidjson::Document& document) {
    unsigned long size = 0;
    std::unique_ptr<unsigned char[]> bytes(
        gx::GXFileUtils::sharedFileUtils()->getFileData(path != nullptr ? path : "", "r", &size));
    if (bytes == nullptr || size == 0) return false;
    JsonFieldHelper::parseDocument(document, reinterpret_cast<const char*>(bytes.get()), size);
    return !document.HasParseError();
}

void GXComRender::playAction(gx::GXNode* node, const char* action) {
    auto* armature = dynamic_cast<GXArmature*>(node);
    // A node that is no armature, or an empty action name, is passed over: the armature is still
    // shown, just without a starting action.
    if (armature == nullptr || action == nullptr || action[0] == '\0') return;
    GXArmatureAnimation* animation = armature->armatureAnimation();
    if (animation != nullptr) animation->playByName(action, -1, -1, -1, 10000);
}

// Both file forms register the file with the data manager before creating the armature, since the
// armature is created by name from that data. The JSON form takes the name from the first
// "armature_data" entry and fails when no armature comes of it.
bool GXComRender::serializeArmature(const std::string& path, const char* action) {
    const std::string extension = upperExtension(path);
    GXArmatureDataManager* manager = GXArmatureDataManager::sharedInstance();
    if (extension == ".JSON" || extension == ".ARMJSON") {
        rapidjson::Document document;
        if (!readJson(path.c_str(), document)) {
            gx::printLog("read json file[%s] error!\n", path.c_str());
            return false;
        }
        JsonFieldHelper* json = JsonFieldHelper::sharedInstance();
        const rapidjson::Value& first = json->getArrayMemberItem(document, "armature_data", 0);
        const char* name = json->getStringValue(first, "name");
        manager->addConfigFile(path.c_str());
        GXArmature* armature = GXArmature::create(name);
        if (armature == nullptr) return false;
        setNode(armature);
        playAction(armature, action);
        return true;
    }
    if (extension == ".GXB") {
        unsigned long size = 0;
        std::unique_ptr<unsigned char[]> bytes(
            gx::GXFileUtils::sharedFileUtils()->getFileData(path.c_str(), "rb", &size));
        if (bytes == nullptr || size == 0) return false;
        GxbLoader loader;
        if (!loader.load(bytes.get(), size) || loader.getRoot() == nullptr) return false;
        const GxbNode* root = loader.getRoot();
        bool made = false;
        const int members = root->childCount(loader);
        for (int i = 0; i < members; ++i) {
            const GxbNode* member = root->child(loader, i);
            if (std::string(member->getName(loader)) != "armature_data") continue;
            const GxbNode* first = member->child(loader, 0);
            const int keys = first != nullptr ? first->childCount(loader) : 0;
            for (int k = 0; k < keys; ++k) {
                const GxbNode* key = first->child(loader, k);
                if (std::string(key->getName(loader)) != "name" || key->getValue(loader)[0] == '\0') continue;
                manager->addConfigFile(path.c_str());
                GXArmature* armature = GXArmature::create(key->getValue(loader));
                // A name that yields no armature is skipped and the scan goes on. Should several
                // names succeed, each setNode replaces the one before and the last armature stays.
                if (armature == nullptr) continue;
                setNode(armature);
                playAction(armature, action);
                made = true;
            }
        }
        return made;
    }
    return false;
}

bool GXComRender::serializeSheetSprite(const std::string& frameName, const std::string& plist) {
    const size_t at = plist.find(".plist");
    if (at == std::string::npos) return false;
    // For "ui/icons.plist" the match is at 8, so the image is "ui/icons.png". The frames must be
    // cached before the sprite is created, because the sprite looks its frame up by name in that
    // cache.
    const std::string image = plist.substr(0, at) + ".png";
    gx::GXSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(plist.c_str(), image.c_str());
    setNode(gx::GXSprite::createWithSpriteFrameName(frameName.c_str()));
    return true;
}

bool GXComRender::serializeGui(const std::string& path) {
    const std::string extension = upperExtension(path);
    gx::ui::Widget* widget = nullptr;
    if (extension == ".JSON" || extension == ".ARMJSON") {
        widget = GUIReader::sharedInstance()->loadWidgetFromJson(path.c_str());
    } else if (extension == ".GXB") {
        widget = GUIReader::sharedInstance()->loadWidgetFromBinary(path.c_str());
    } else {
        return false;
    }
    gx::ui::TouchGroup* group = gx::ui::TouchGroup::create();
    // When the reader returns no widget, an empty touch group still becomes the node and the
    // result is true.
    if (widget != nullptr) group->addWidget(widget);
    setNode(group);
    return true;
}

bool GXComRender::serialize(void* data) {
    const GXComponentDescription* description = ComponentDescriptionReader::from(data);
    if (description == nullptr) return false;
    const ComponentDescriptionReader reader(*description, 4);
    const char* className = reader.className();
    if (className == nullptr || !reader.hasFileData()) return false;
    const char* pathText = reader.path();
    const char* plistText = reader.plistFile();
    // One of the two texts is enough to go on. Absent text may be null or empty, so both are
    // tested, here and where the paths are resolved.
    if ((pathText == nullptr || pathText[0] == '\0') && (plistText == nullptr || plistText[0] == '\0')) return false;
    const char* name = reader.name();
    // The name is set before class and type are matched, so a description refused further down
    // still renames the component.
    setName(name != nullptr ? name : className);
    gx::GXFileUtils* files = gx::GXFileUtils::sharedFileUtils();
    const std::string path = pathText != nullptr && pathText[0] != '\0' ? files->fullPathForFilename(pathText) : "";
    const std::string plist = plistText != nullptr && plistText[0] != '\0' ? files->fullPathForFilename(plistText) : "";
    const std::string kind = className;
    const int type = reader.resourceType();

    // Type 1 uses the path as the name of a frame in the sheet and accepts sprites only. After it,
    // any type but 0 is refused, including the -1 that stands for a missing one.
    if (type == 1) return kind == "GXSprite" && serializeSheetSprite(path, plist);
    if (type != 0) return false;
    // These tests find the text anywhere in the path and are case-sensitive, unlike
    // upperExtension: "a.png" passes and "a.PNG" does not.
    if (kind == "GXSprite" && (contains(path, ".png") || contains(path, ".pvr.gxz"))) {
        setNode(gx::GXSprite::create(path.c_str()));
        return true;
    }
    if (kind == "GXTMXTiledMap" && contains(path, ".tmx")) {
        setNode(gx::GXTMXTiledMap::create(path.c_str()));
        return true;
    }
    if (kind == "GXParticleSystemQuad" && contains(path, ".plist")) {
        gx::GXParticleSystemQuad* particles = gx::GXParticleSystemQuad::create(path.c_str());
        if (particles != nullptr) particles->setPosition(gx::GXPoint(0.0f, 0.0f));
        setNode(particles);
        return true;
    }
    if (kind == "GXArmature") return serializeArmature(path, reader.selectedActionName());
    if (kind == "GUIComponent") return serializeGui(path);
    return false;
}

}  // namespace gx::extension
