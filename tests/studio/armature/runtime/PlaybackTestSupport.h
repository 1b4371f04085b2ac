/*
 * Tests describe an armature as plain values, and define() turns these into the runtime's data
 * objects, registered under one name both as armature data and as animation data.
 * GXArmature::create can then build the armature by that name, so define() has to come first. A
 * Listener is hooked to the armature's animation before a movement is started, or the start event
 * may be missed. Its steps() drives update() and raises the counter that the callbacks stamp on
 * what they record, so events raised by a play call ahead of the first step carry 0.
 */
#pragma once
// Armatures for the playback tests, assembled record by record: bones with sprite or nested
// armature displays, movements with their timing and per-bone key frames. And a listener that
// records movement and frame events with the step they arrived in.

#include "RuntimeTestSupport.h"

#include "engine/GXInteger.h"
#include "engine/GXString.h"
#include "studio/armature/animation/GXArmatureAnimation.h"
#include "studio/armature/animation/GXTween.h"

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace armaturetest {

// The setters change the key in place and return a reference to it, so calls can be chained inside
// an initializer list. On a temporary, as in key(5).display(1), copy the result in the same
// expression; a reference kept to it would dangle.
struct Key {
    int fi = 0;
    float x = 0;
    // Written to both skews.
    float skew = 0;
    int twE = 0;
    bool tween = true;
    int dI = 0;
    std::string evt;
    std::string mov;
    std::vector<float> twEP;

    Key& easing(int type) {
        twE = type;
        return *this;
    }
    Key& held() {
        tween = false;
        return *this;
    }
    Key& display(int index) {
        dI = index;
        return *this;
    }
    Key& event(std::string name) {
        evt = std::move(name);
        return *this;
    }
    Key& movement(std::string name) {
        mov = std::move(name);
        return *this;
    }
};

inline Key key(int fi, float x = 0, float skew = 0) {
    Key k;
    k.fi = fi;
    k.x = x;
    k.skew = skew;
    return k;
}

struct Track {
    // Has to equal a bone's name: that is what ties the keys to the bone, and a bone no track
    // names counts as having none.
    std::string bone;
    std::vector<Key> keys;
    float delay = 0;
};

struct Movement {
    std::string name;
    // dr counts the frames the keys are laid out over, from 0 to dr − 1. to is the lead-in before
    // the body, and drTW the frames the body takes to play, with 0 standing for dr.
    int dr = 10;
    int to = 0;
    int drTW = 10;
    bool lp = false;
    float sc = 1;
    int twE = 0;
    std::vector<Track> tracks;
};

inline Movement movement(std::string name, int dr, int to, int drTW, bool lp = false) {
    Movement m;
    m.name = std::move(name);
    m.dr = dr;
    m.to = to;
    m.drTW = drTW;
    m.lp = lp;
    return m;
}

struct Bone {
    std::string name;
    std::string parent;
    float x = 0;
    // Displays are added in this order, with the nested armature after them, and a key's dI
    // selects among them from 0. With two sprites the nested armature would be 2, and with none it
    // is 0.
    std::vector<std::string> sprites;
    // The armature data name of a nested armature display.
    std::string nested;
};

inline Bone bone(std::string name, std::string parent = "", float x = 0, std::vector<std::string> sprites = {},
                 std::string nested = "") {
    Bone b;
    b.name = std::move(name);
    b.parent = std::move(parent);
    b.x = x;
    b.sprites = std::move(sprites);
    b.nested = std::move(nested);
    return b;
}

inline void define(const std::string& name, float version, const std::vector<Bone>& bones,
                   const std::vector<Movement>& movements) {
    using namespace gx::extension;
    GXArmatureData* armature = GXArmatureData::create();
    armature->name = name;
    armature->dataVersion = version;
    for (const Bone& spec : bones) {
        GXBoneData* bone = GXBoneData::create();
        bone->name = spec.name;
        bone->parentName = spec.parent;
        bone->x = spec.x;
        for (const std::string& sprite : spec.sprites) {
            GXSpriteDisplayData* display = GXSpriteDisplayData::create();
            display->displayName = sprite;
            bone->addDisplay(display);
        }
        if (!spec.nested.empty()) {
            GXArmatureDisplayData* display = GXArmatureDisplayData::create();
            display->displayName = spec.nested;
            bone->addDisplay(display);
        }
        armature->addBone(bone);
    }
    GXAnimationData* animation = GXAnimationData::create();
    animation->name = name;
    for (const Movement& spec : movements) {
        GXMovementData* movement = GXMovementData::create();
        movement->name = spec.name;
        movement->duration = spec.dr;
        movement->durationTo = spec.to;
        movement->durationTween = spec.drTW;
        movement->loop = spec.lp;
        movement->scale = spec.sc;
        movement->tweenEasing = spec.twE;
        for (const Track& t : spec.tracks) {
            GXMovementBoneData* track = GXMovementBoneData::create();
            track->name = t.bone;
            track->delay = t.delay;
            for (const Key& k : t.keys) {
                GXFrameData* frame = GXFrameData::create();
                frame->frameIndex = k.fi;
                frame->x = k.x;
                frame->skewX = k.skew;
                frame->skewY = k.skew;
                frame->tweenEasing = k.twE;
                frame->tweenEnabled = k.tween;
                frame->displayIndex = k.dI;
                frame->eventName = k.evt;
                frame->movementName = k.mov;
                // The parameters are passed as pointer and count. For a key without any, the count
                // is 0 and the pointer may be null.
                frame->setEasingParams(k.twEP.data(), static_cast<int>(k.twEP.size()));
                track->addFrame(frame);
            }
            movement->addMovementBone(track);
        }
        animation->addMovement(movement);
    }
    auto* manager = gx::extension::GXArmatureDataManager::sharedInstance();
    manager->putArmatureData(name.c_str(), armature, "");
    manager->putAnimationData(name.c_str(), animation, "");
}

// Records "start:<id>", "complete:<id>", "loop:<id>" and "frame:<event>@<origin>/<current>"
// with the step they arrived in. Not retained by the controller: lives on the test's stack.
class Listener : public gx::GXObject {
public:
    // Equality takes in the step as well as the text, so an event one step late fails a comparison
    // of lists. The stream operator lets a failed expectation print both lists legibly.
    struct Event {
        int step;
        std::string what;
        bool operator==(const Event&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const Event& e) { return out << e.step << " " << e.what; }
    };

    explicit Listener(gx::extension::GXArmatureAnimation* animation) {
        animation->setMovementEventCallback(this, movementEvent_selector(Listener::onMovement));
        animation->setFrameEventCallback(this, frameEvent_selector(Listener::onFrame));
    }

    virtual void onMovement(gx::extension::GXArmature* armature, int type, const char* id) {
        // The order matches the event types 0, 1 and 2; a type outside them is recorded as "?"
        // instead of reading past the array.
        static const char* const kinds[] = {"start", "complete", "loop"};
        const std::string what = std::string(type >= 0 && type <= 2 ? kinds[type] : "?") + ":" + id;
        events.push_back({step, what});
        // Runs after the event is stored, so what a play call in the hook raises is listed behind
        // it: "complete:a", then "start:next".
        if (movementHook) movementHook(armature, what);
    }
    void onFrame(gx::extension::GXBone* bone, const char* name, int origin, int current) {
        events.push_back(
            {step, "frame:" + std::string(name) + "@" + std::to_string(origin) + "/" + std::to_string(current)});
        frameBones.push_back(bone);
        // Read at the moment of delivery, since a later look at the bone could not tell whether it
        // had been moved before or after the event.
        posesAtDelivery.push_back(bone->tweenData()->x);
    }

    // Steps of `frames` frames each.
    void steps(gx::extension::GXArmature* armature, int n, float frames = 1.0f) {
        for (int i = 0; i < n; ++i) {
            // Raised before the update, so events from the first update carry step 1. It counts
            // calls, not frames: one call with 7.5 frames passes 0.125 seconds and is still a
            // single step.
            ++step;
            armature->update(frames / 60.0f);
        }
    }

    int step = 0;
    std::vector<Event> events;
    std::vector<gx::extension::GXBone*> frameBones;
    std::vector<float> posesAtDelivery;
    std::function<void(gx::extension::GXArmature*, const std::string&)> movementHook;
};

inline std::vector<Listener::Event> movementEventsOnly(const std::vector<Listener::Event>& events) {
    std::vector<Listener::Event> out;
    for (const auto& e : events) {
        // rfind from position 0 can match only at the start of the text, which makes this a prefix
        // test.
        if (e.what.rfind("frame:", 0) != 0) out.push_back(e);
    }
    return out;
}

}  // namespace armaturetest
