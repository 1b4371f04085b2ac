// The XML form of an older exporter that worked from Flash timelines: angles in degrees, a y
// axis pointing down, keyframes given by durations, colours as Flash colour transforms, and
// bone tracks that may be laid out relative to their parent bone's track. Everything is turned
// into the engine's conventions while reading.
//
// Choices made where exports always carry the data: a document without a root "version" is
// of tool version 0; elements without "name" get the empty name; colour-transform attributes
// that are missing count as offset 0 and multiplier 100, except blue, whose offset defaults to
// 100 and multiplier to 0. An animation whose armature is not loaded, or a track naming a bone
// the armature lacks, is read without a parent track; a sub-texture without a size keeps the
// pivot 0.5; a track without keyframes gets no closing keyframe.
#include "studio/armature/utils/GXDataReaderHelper.h"

#include "studio/armature/datas/GXDatas.h"
#include "studio/armature/utils/GXArmatureDataManager.h"
#include "studio/armature/utils/GXDataReaderSupport.h"
#include "studio/armature/utils/GXTransformMath.h"

#include <tinyxml2.h>

#include <cstring>
#include <vector>

namespace gx::extension {

namespace {

using namespace readersupport;
using tinyxml2::XMLElement;

// From this tool version on, positions and pivots are stored under "gx_"-prefixed names.
constexpr float kToolVersionPrefixedNames = 2.0f;
constexpr float kDegrees = static_cast<float>(kPi / 180.0);

void setString(std::string& field, const XMLElement& element, const char* name) {
    if (const char* value = element.Attribute(name)) field = value;
}

// A "twE" value: "NaN" is linear; the exporter's 2 (ease in and out) is the engine's 3.
void readEasing(const XMLElement& element, int& field) {
    const char* text = element.Attribute("twE");
    if (text == nullptr) return;
    if (std::strcmp(text, "NaN") == 0) {
        field = 0;
        return;
    }
    int value = 0;
    if (element.QueryIntAttribute("twE", &value) == tinyxml2::XML_SUCCESS) field = value == 2 ? 3 : value;
}

// The later of two 1-based delays: a "dl" above 1 counts from 1.
float delayOf(float value) { return value > 1.0f ? value - 1.0f : value; }

struct Reader {
    ArmatureLoadContext& context;

    bool prefixed() const { return context.toolVersion >= kToolVersionPrefixedNames; }

    // Position and skews of a keyframe element: y and the skew about y turn to the engine's
    // upward axis, degrees become radians.
    void readPose(const XMLElement& element, GXBaseData& data) const {
        float value = 0.0f;
        if (element.QueryFloatAttribute(prefixed() ? "gx_x" : "x", &value) == tinyxml2::XML_SUCCESS) data.x = value;
        if (element.QueryFloatAttribute(prefixed() ? "gx_y" : "y", &value) == tinyxml2::XML_SUCCESS) data.y = -value;
        if (element.QueryFloatAttribute("kX", &value) == tinyxml2::XML_SUCCESS) data.skewX = value * kDegrees;
        if (element.QueryFloatAttribute("kY", &value) == tinyxml2::XML_SUCCESS) data.skewY = value * -kDegrees;
    }

    Held<GXDisplayData> readDisplayXml(const XMLElement& element) const {
        int isArmature = 0;
        Held<GXDisplayData> display;
        if (element.QueryIntAttribute("isArmature", &isArmature) == tinyxml2::XML_SUCCESS && isArmature != 0) {
            display.reset(make<GXArmatureDisplayData>().release());
        } else {
            display.reset(make<GXSpriteDisplayData>().release());
        }
        setString(display->displayName, element, "name");
        return display;
    }

    // The rest transform is not part of this form: it keeps the record defaults.
    Held<GXBoneData> readBoneXml(const XMLElement& element) const {
        auto bone = make<GXBoneData>();
        bone->init();
        setString(bone->name, element, "name");
        setString(bone->parentName, element, "parent");
        element.QueryIntAttribute("z", &bone->zOrder);
        for (const XMLElement* d = element.FirstChildElement("d"); d != nullptr; d = d->NextSiblingElement("d")) {
            bone->addDisplay(readDisplayXml(*d).get());
        }
        return bone;
    }

    Held<GXArmatureData> readArmatureXml(const XMLElement& element) const {
        auto armature = make<GXArmatureData>();
        armature->init();
        setString(armature->name, element, "name");
        for (const XMLElement* b = element.FirstChildElement("b"); b != nullptr; b = b->NextSiblingElement("b")) {
            armature->addBone(readBoneXml(*b).get());
        }
        return armature;
    }

    Held<GXFrameData> readFrameXml(const XMLElement& element, const XMLElement* parentFrame) const {
        auto frame = make<GXFrameData>();
        setString(frame->movementName, element, "mov");
        setString(frame->eventName, element, "evt");
        setString(frame->soundName, element, "sd");
        setString(frame->soundEffectName, element, "sdE");
        element.QueryBoolAttribute("tweenFrame", &frame->tweenEnabled);
        readPose(element, *frame);
        element.QueryFloatAttribute("cX", &frame->scaleX);
        element.QueryFloatAttribute("cY", &frame->scaleY);
        element.QueryIntAttribute("dr", &frame->duration);
        element.QueryIntAttribute("dI", &frame->displayIndex);
        element.QueryIntAttribute("z", &frame->zOrder);
        element.QueryFloatAttribute("twR", &frame->tweenRotate);

        int blend = 0;
        if (element.QueryIntAttribute("bd", &blend) == tinyxml2::XML_SUCCESS) {
            switch (blend) {
                case 3: frame->blendFunc = {774, 771}; break;  // GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA
                case 5: frame->blendFunc = {1, 769}; break;    // GL_ONE, GL_ONE_MINUS_SRC_COLOR
                case 8: frame->blendFunc = {770, 1}; break;    // GL_SRC_ALPHA, GL_ONE
                default: frame->blendFunc = {1, 771}; break;   // GL_ONE, GL_ONE_MINUS_SRC_ALPHA
            }
        }
        readEasing(element, frame->tweenEasing);

        if (const XMLElement* color = element.FirstChildElement("colorTransform")) {
            // Each channel is 2.55 × the multiplier (percent) plus the offset, the product in
            // single precision so that a multiplier of 100 gives the full 255.
            auto channel = [&](const char* offsetName, int offset, const char* multiplierName, int multiplier) {
                color->QueryIntAttribute(offsetName, &offset);
                color->QueryIntAttribute(multiplierName, &multiplier);
                return clampToInt(static_cast<double>(2.55f * static_cast<float>(multiplier)) + offset);
            };
            frame->a = channel("a", 0, "aM", 100);
            frame->r = channel("r", 0, "rM", 100);
            frame->g = channel("g", 0, "gM", 100);
            frame->b = channel("b", 100, "bM", 0);
            frame->hasColor = true;
        }

        if (parentFrame != nullptr) {
            GXBaseData parent;
            readPose(*parentFrame, parent);
            GXTransformMath::transformFromParent(*frame, parent);
        }
        return frame;
    }

    Held<GXMovementBoneData> readMovementBoneXml(const XMLElement& element, const XMLElement* parentTrack) const {
        auto track = make<GXMovementBoneData>();
        track->init();
        element.QueryFloatAttribute("sc", &track->scale);
        float delay = 0.0f;
        if (element.QueryFloatAttribute("dl", &delay) == tinyxml2::XML_SUCCESS) track->delay = delayOf(delay);
        setString(track->name, element, "name");

        // The parent's keyframes are walked alongside: P is the one whose span [S, S + L)
        // holds the current start frame T.
        std::vector<const XMLElement*> parentFrames;
        if (parentTrack != nullptr) {
            for (const XMLElement* f = parentTrack->FirstChildElement("f"); f != nullptr;
                 f = f->NextSiblingElement("f")) {
                parentFrames.push_back(f);
            }
        }
        // Wide enough that no run of durations overflows.
        long long total = 0;
        long long start = 0;
        int length = 0;
        const XMLElement* parentFrame = nullptr;
        size_t next = 0;
        for (const XMLElement* f = element.FirstChildElement("f"); f != nullptr; f = f->NextSiblingElement("f")) {
            while (next < parentFrames.size() &&
                   !(parentFrame != nullptr && start <= total && total < start + length)) {
                start += length;
                parentFrame = parentFrames[next++];
                parentFrame->QueryIntAttribute("dr", &length);
            }
            Held<GXFrameData> frame = readFrameXml(*f, parentFrame);
            track->addFrame(frame.get());
            frame->frameIndex = clampToInt(static_cast<double>(total));
            total += frame->duration;
            track->duration = static_cast<float>(total);
        }

        unwrapSkews(track->frames);
        appendClosingFrame(*track);
        return track;
    }

    Held<GXMovementData> readMovementXml(const XMLElement& element, const GXArmatureData* armature) const {
        auto movement = make<GXMovementData>();
        setString(movement->name, element, "name");
        element.QueryIntAttribute("dr", &movement->duration);
        element.QueryIntAttribute("to", &movement->durationTo);
        element.QueryIntAttribute("drTW", &movement->durationTween);
        int loop = 0;
        if (element.QueryIntAttribute("lp", &loop) == tinyxml2::XML_SUCCESS) movement->loop = loop != 0;
        readEasing(element, movement->tweenEasing);

        for (const XMLElement* b = element.FirstChildElement("b"); b != nullptr; b = b->NextSiblingElement("b")) {
            const char* name = b->Attribute("name");
            const std::string boneName = name != nullptr ? name : "";
            if (movement->findMovementBone(boneName) != nullptr) continue;
            const GXBoneData* bone = armature != nullptr ? armature->findBone(boneName) : nullptr;
            const XMLElement* parentTrack = nullptr;
            if (bone != nullptr && !bone->parentName.empty()) {
                for (const XMLElement* p = element.FirstChildElement("b"); p != nullptr;
                     p = p->NextSiblingElement("b")) {
                    const char* parentName = p->Attribute("name");
                    if (parentName != nullptr && bone->parentName == parentName) {
                        parentTrack = p;
                        break;
                    }
                }
            }
            movement->addMovementBone(readMovementBoneXml(*b, parentTrack).get());
        }
        return movement;
    }

    Held<GXAnimationData> readAnimationXml(const XMLElement& element) const {
        auto animation = make<GXAnimationData>();
        setString(animation->name, element, "name");
        const GXArmatureData* armature =
            GXArmatureDataManager::sharedInstance()->findArmatureData(animation->name.c_str());
        for (const XMLElement* m = element.FirstChildElement("mov"); m != nullptr; m = m->NextSiblingElement("mov")) {
            animation->addMovement(readMovementXml(*m, armature).get());
        }
        return animation;
    }

    Held<GXContourData> readContourXml(const XMLElement& element) const {
        auto contour = make<GXContourData>();
        contour->init();
        for (const XMLElement* v = element.FirstChildElement("con_vt"); v != nullptr;
             v = v->NextSiblingElement("con_vt")) {
            float x = 0.0f;
            float y = 0.0f;
            v->QueryFloatAttribute("x", &x);
            v->QueryFloatAttribute("y", &y);
            contour->appendVertex(GXPoint(x, -y));
        }
        return contour;
    }

    // The pivot is given in pixels from the image's top left corner.
    Held<GXTextureData> readTextureXml(const XMLElement& element) const {
        auto texture = make<GXTextureData>();
        texture->init();
        setString(texture->name, element, "name");
        float pivotX = 0.0f;
        float pivotY = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
        const bool hasX = element.QueryFloatAttribute(prefixed() ? "gx_pX" : "pX", &pivotX) == tinyxml2::XML_SUCCESS;
        const bool hasY = element.QueryFloatAttribute(prefixed() ? "gx_pY" : "pY", &pivotY) == tinyxml2::XML_SUCCESS;
        element.QueryFloatAttribute("width", &width);
        element.QueryFloatAttribute("height", &height);
        if (hasX && width != 0.0f) texture->pivotX = pivotX / width;
        if (hasY && height != 0.0f) texture->pivotY = (height - pivotY) / height;
        for (const XMLElement* c = element.FirstChildElement("con"); c != nullptr; c = c->NextSiblingElement("con")) {
            texture->addContour(readContourXml(*c).get());
        }
        return texture;
    }
};

}  // namespace

void GXDataReaderHelper::loadXmlText(std::string_view text, ArmatureLoadContext& context) {
    if (text.empty()) return;
    tinyxml2::XMLDocument document;
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return;
    const XMLElement* root = document.FirstChildElement();
    if (root == nullptr) return;
    context.toolVersion = 0.0f;
    root->QueryFloatAttribute("version", &context.toolVersion);

    GXArmatureDataManager* manager = GXArmatureDataManager::sharedInstance();
    const char* file = context.filePath.c_str();
    const Reader reader{context};

    if (const XMLElement* section = root->FirstChildElement("armatures")) {
        for (const XMLElement* e = section->FirstChildElement("armature"); e != nullptr;
             e = e->NextSiblingElement("armature")) {
            Held<GXArmatureData> armature = reader.readArmatureXml(*e);
            manager->putArmatureData(armature->name.c_str(), armature.get(), file);
        }
    }
    if (const XMLElement* section = root->FirstChildElement("animations")) {
        for (const XMLElement* e = section->FirstChildElement("animation"); e != nullptr;
             e = e->NextSiblingElement("animation")) {
            Held<GXAnimationData> animation = reader.readAnimationXml(*e);
            manager->putAnimationData(animation->name.c_str(), animation.get(), file);
        }
    }
    if (const XMLElement* section = root->FirstChildElement("TextureAtlas")) {
        for (const XMLElement* e = section->FirstChildElement("SubTexture"); e != nullptr;
             e = e->NextSiblingElement("SubTexture")) {
            Held<GXTextureData> texture = reader.readTextureXml(*e);
            manager->putTextureData(texture->name.c_str(), texture.get(), file);
        }
    }
}

}  // namespace gx::extension
