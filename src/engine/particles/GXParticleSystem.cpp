/*
 * Runs a particle emitter: it takes its settings from a property list or a plain particle count,
 * and each update emits, moves and retires particles. Living particles fill the pool's slots from
 * 0 to m_uParticleCount − 1, and the last one is moved into the gap left by a dead one. For each
 * living particle, update hands a position to updateQuadWithParticle, which does nothing here, as
 * does postStep, so this code computes motion but writes no vertices. The pool must have been
 * allocated by initWithTotalParticles before particles are added or updated.
 */
#include "engine/particles/GXParticleSystem.h"

#include "engine/GXDictionary.h"
#include "engine/GXImage.h"
#include "engine/GXMacros.h"
#include "engine/GXString.h"
#include "engine/particles/GXParticleBatchNode.h"
#include "engine/platform/GXCommon.h"
#include "engine/platform/GXFileUtils.h"
#include "engine/platform/GXGL.h"
#include "engine/support/ZipUtils.h"
#include "engine/support/base64.h"
#include "engine/support/gxPointExtension.h"
#include "engine/textures/GXTexture2D.h"
#include "engine/textures/GXTextureCache.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace gx {

namespace {

constexpr float kDegreesToRadians = 0.01745329252f;
constexpr float kRadiansToDegrees = 57.29578f;

// A fresh value in [-1, 1).
inline float randomMinus1To1() { return static_cast<float>(std::rand()) * (1.0f / 2147483648.0f) * 2.0f - 1.0f; }

inline float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// The change per second that reaches `to` from `from` in `seconds`; 0 for a particle that
// has no time to live (it dies at the next update and is never drawn changing).
inline float perSecond(float from, float to, float seconds) { return seconds > 0.0f ? (to - from) / seconds : 0.0f; }

float floatFor(GXDictionary* dict, const char* key) { return dict->valueForKey(key)->floatValue(); }
int intFor(GXDictionary* dict, const char* key) { return dict->valueForKey(key)->intValue(); }

}  // namespace

GXParticleSystem::~GXParticleSystem() {
    // The pool comes from calloc and so goes back through free. The batch node is not released,
    // because setBatchNode stores it without retaining it.
    std::free(m_pParticles);
    m_pParticles = nullptr;
    GX_SAFE_RELEASE(m_pTexture);
}

bool GXParticleSystem::init() { return initWithTotalParticles(kGXParticleDefaultTotal); }

bool GXParticleSystem::initWithFile(const char* plistFile) {
    if (plistFile == nullptr) return false;
    GXFileUtils* files = GXFileUtils::sharedFileUtils();
    m_sPlistFile = files->fullPathForFilename(plistFile);
    GXDictionary* dict = files->createGXDictionaryWithContentsOfFile(m_sPlistFile);
    if (dict == nullptr) {
        printLog("particle system: cannot read the property list %s", plistFile);
        return false;
    }
    const std::string name(plistFile);
    const size_t slash = name.rfind('/');
    // Keeps the slash and uses the path as it was passed in, not the resolved one: "fx/fire.plist"
    // gives "fx/", and "fire.plist" gives an empty string.
    const std::string dirname = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    const bool ok = initWithDictionary(dict, dirname.c_str());
    // The dictionary was created for this call, and the settings have been copied out of it by
    // now.
    dict->release();
    return ok;
}

bool GXParticleSystem::initWithDictionary(GXDictionary* dictionary, const char* dirname) {
    if (dictionary == nullptr) return false;
    const int maxParticles = intFor(dictionary, "maxParticles");
    // The sign is tested before the cast, which would turn −1 into 4294967295.
    if (maxParticles < 0) {
        printLog("particle system: negative maxParticles %d", maxParticles);
        return false;
    }
    // This has to precede the reads below, because it resets the blend function and the emitter
    // mode to defaults that the list then replaces.
    if (!initWithTotalParticles(static_cast<unsigned int>(maxParticles))) return false;

    m_fAngle = floatFor(dictionary, "angle");
    m_fAngleVar = floatFor(dictionary, "angleVariance");
    m_fDuration = floatFor(dictionary, "duration");
    m_tBlendFunc.src = static_cast<unsigned int>(intFor(dictionary, "blendFuncSource"));
    m_tBlendFunc.dst = static_cast<unsigned int>(intFor(dictionary, "blendFuncDestination"));
    readAppearance(dictionary);
    setPosition(floatFor(dictionary, "sourcePositionx"), floatFor(dictionary, "sourcePositiony"));
    m_tPosVar =
        GXPoint(floatFor(dictionary, "sourcePositionVariancex"), floatFor(dictionary, "sourcePositionVariancey"));
    if (!readEmitterMode(dictionary)) return false;

    // The emission rate below fills the pool in one average lifetime: 200 particles living 4
    // seconds give 50 per second.
    m_fLife = floatFor(dictionary, "particleLifespan");
    m_fLifeVar = floatFor(dictionary, "particleLifespanVariance");
    // Particles that live no time are not emitted at an endless rate.
    m_fEmissionRate = m_fLife > 0.0f ? static_cast<float>(m_uTotalParticles) / m_fLife : 0.0f;

    // A system already in a batch ignores the list's texture entries.
    if (m_pBatchNode != nullptr) return true;
    m_bOpacityModifyRGB = false;
    // The named file is tried first; the image data inside the list is the fallback, and it is
    // cached under the same name.
    const std::string textureName = textureFileName(dictionary, dirname);
    if (!textureName.empty() && setTextureFromFile(textureName)) return true;
    return loadEmbeddedTexture(dictionary, textureName);
}

// Values are stored as read. Limits are applied later, when a particle is created: colours are
// clamped to 0 to 1 and sizes to at least 0 after the variance is added.
void GXParticleSystem::readAppearance(GXDictionary* dictionary) {
    m_tStartColor = {floatFor(dictionary, "startColorRed"), floatFor(dictionary, "startColorGreen"),
                     floatFor(dictionary, "startColorBlue"), floatFor(dictionary, "startColorAlpha")};
    m_tStartColorVar = {floatFor(dictionary, "startColorVarianceRed"), floatFor(dictionary, "startColorVarianceGreen"),
                        floatFor(dictionary, "startColorVarianceBlue"),
                        floatFor(dictionary, "startColorVarianceAlpha")};
    m_tEndColor = {floatFor(dictionary, "finishColorRed"), floatFor(dictionary, "finishColorGreen"),
                   floatFor(dictionary, "finishColorBlue"), floatFor(dictionary, "finishColorAlpha")};
    m_tEndColorVar = {floatFor(dictionary, "finishColorVarianceRed"), floatFor(dictionary, "finishColorVarianceGreen"),
                      floatFor(dictionary, "finishColorVarianceBlue"),
                      floatFor(dictionary, "finishColorVarianceAlpha")};

    m_fStartSize = floatFor(dictionary, "startParticleSize");
    m_fStartSizeVar = floatFor(dictionary, "startParticleSizeVariance");
    m_fEndSize = floatFor(dictionary, "finishParticleSize");
    m_fEndSizeVar = floatFor(dictionary, "finishParticleSizeVariance");

    m_fStartSpin = floatFor(dictionary, "rotationStart");
    m_fStartSpinVar = floatFor(dictionary, "rotationStartVariance");
    m_fEndSpin = floatFor(dictionary, "rotationEnd");
    m_fEndSpinVar = floatFor(dictionary, "rotationEndVariance");
}

// Fills only the settings of the mode in use; an unknown type makes the whole initialisation fail.
bool GXParticleSystem::readEmitterMode(GXDictionary* dictionary) {
    m_nEmitterMode = intFor(dictionary, "emitterType");
    if (m_nEmitterMode == kGXParticleModeGravity) {
        modeA.gravity = GXPoint(floatFor(dictionary, "gravityx"), floatFor(dictionary, "gravityy"));
        modeA.speed = floatFor(dictionary, "speed");
        modeA.speedVar = floatFor(dictionary, "speedVariance");
        modeA.radialAccel = floatFor(dictionary, "radialAcceleration");
        modeA.radialAccelVar = floatFor(dictionary, "radialAccelVariance");
        modeA.tangentialAccel = floatFor(dictionary, "tangentialAcceleration");
        modeA.tangentialAccelVar = floatFor(dictionary, "tangentialAccelVariance");
        modeA.rotationIsDir = dictionary->valueForKey("rotationIsDir")->boolValue();
    } else if (m_nEmitterMode == kGXParticleModeRadius) {
        // The radius runs from the maximum at birth to the minimum at the end of life, so
        // particles move inwards when maxRadius is the larger.
        modeB.startRadius = floatFor(dictionary, "maxRadius");
        modeB.startRadiusVar = floatFor(dictionary, "maxRadiusVariance");
        modeB.endRadius = floatFor(dictionary, "minRadius");
        // The end radius gets no variance from the list, so each particle heads for exactly
        // minRadius.
        modeB.endRadiusVar = 0.0f;
        modeB.rotatePerSecond = floatFor(dictionary, "rotatePerSecond");
        modeB.rotatePerSecondVar = floatFor(dictionary, "rotatePerSecondVariance");
    } else {
        printLog("particle system: unknown emitterType %d", m_nEmitterMode);
        return false;
    }
    return true;
}

// With dirname "fx/", both "spark.png" and "art/spark.png" become "fx/spark.png", while
// "fx/spark.png" stays as it is. A null dirname leaves the name unchanged.
std::string GXParticleSystem::textureFileName(GXDictionary* dictionary, const char* dirname) {
    // A texture file named in the list is looked for next to the list.
    std::string textureName = dictionary->valueForKey("textureFileName")->getCString();
    const size_t slash = textureName.rfind('/');
    if (slash == std::string::npos) {
        if (dirname != nullptr) textureName = dirname + textureName;
    } else if (dirname != nullptr && textureName.compare(0, slash + 1, dirname) != 0) {
        textureName = dirname + textureName.substr(slash + 1);
    }
    return textureName;
}

bool GXParticleSystem::setTextureFromFile(const std::string& textureName) {
    GXFileUtils* files = GXFileUtils::sharedFileUtils();
    // Notification is turned off because a missing file still has the embedded image as a
    // fallback. The earlier setting is put back before either return, so other loads are
    // unaffected.
    const bool notify = files->isPopupNotify();
    files->setPopupNotify(false);
    GXTexture2D* texture = GXTextureCache::sharedTextureCache()->addImage(textureName.c_str());
    files->setPopupNotify(notify);
    if (texture == nullptr) return false;
    setTexture(texture);
    return true;
}

// Goes from Base64 text to compressed bytes, to image file bytes, to an image and then to a
// texture. Each stage's buffer is freed once the next stage has run, on failure as well as on
// success.
bool GXParticleSystem::loadEmbeddedTexture(GXDictionary* dictionary, const std::string& textureName) {
    const GXString* data = dictionary->valueForKey("textureImageData");
    if (data->length() == 0) return true;  // no texture: the system draws nothing

    unsigned char* decoded = nullptr;
    const int decodedLength =
        base64Decode(reinterpret_cast<const unsigned char*>(data->getCString()), data->length(), &decoded);
    if (decoded == nullptr || decodedLength <= 0) {
        // A buffer may have been handed back together with a bad length; deleting a null pointer
        // is harmless.
        delete[] decoded;
        printLog("particle system: textureImageData is not Base64");
        return false;
    }
    unsigned char* inflated = nullptr;
    const ssize_t inflatedLength = ZipUtils::gxInflateMemory(decoded, decodedLength, &inflated);
    // Freed before the result is tested, so both outcomes release it.
    delete[] decoded;
    if (inflated == nullptr || inflatedLength <= 0) {
        delete[] inflated;
        printLog("particle system: textureImageData cannot be inflated");
        return false;
    }
    auto* image = new GXImage();
    const bool decodedImage =
        image->initWithImageData(inflated, static_cast<size_t>(inflatedLength), kFmtUnKnown, 0, 0, 8);
    // The image outlives this buffer, so it must not depend on it after initWithImageData.
    delete[] inflated;
    if (!decodedImage) {
        image->release();
        printLog("particle system: textureImageData is no image");
        return false;
    }
    // A nameless embedded texture is not cached: an empty key would hand every later
    // nameless emitter this one's picture.
    GXTexture2D* texture =
        GXTextureCache::sharedTextureCache()->addUIImage(image, textureName.empty() ? nullptr : textureName.c_str());
    // Drops the reference from new; the image was needed only to make the texture.
    image->release();
    if (texture == nullptr) {
        printLog("particle system: cannot make a texture of textureImageData");
        return false;
    }
    setTexture(texture);
    // Without a key the new texture is ours; setTexture holds it now.
    if (textureName.empty()) texture->release();
    return true;
}

bool GXParticleSystem::initWithTotalParticles(unsigned int numberOfParticles) {
    // Tested before the old pool is freed, so a refused count leaves the system as it was.
    if (numberOfParticles > kGXParticleMaxTotal) {
        printLog("particle system: %u particles are more than %u", numberOfParticles, kGXParticleMaxTotal);
        return false;
    }
    std::free(m_pParticles);
    // At least one element is requested because calloc may return null for a size of 0, which
    // would look like a lack of memory.
    m_pParticles = static_cast<tGXParticle*>(std::calloc(std::max(numberOfParticles, 1u), sizeof(tGXParticle)));
    if (m_pParticles == nullptr) {
        // With zero counts the loops elsewhere never touch the null pool.
        m_uTotalParticles = m_uAllocatedParticles = m_uParticleCount = m_uParticleIdx = 0;
        return false;
    }
    m_uTotalParticles = numberOfParticles;
    m_uAllocatedParticles = numberOfParticles;
    m_uParticleCount = 0;
    m_uParticleIdx = 0;
    if (m_pBatchNode != nullptr) {
        // Pool slot i starts out with quad i. The pairing changes as particles die, but no two
        // slots ever share a quad.
        for (unsigned int i = 0; i < m_uTotalParticles; ++i) m_pParticles[i].atlasIndex = i;
    }
    m_bIsActive = true;
    // From here on the defaults for a plain emitter are set; callers that want other values must
    // assign them after this call.
    m_tBlendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    m_ePositionType = kGXPositionTypeFree;
    m_nEmitterMode = kGXParticleModeGravity;
    m_bIsAutoRemoveOnFinish = false;
    m_bTransformSystemDirty = false;
    scheduleUpdateWithPriority(1);
    return true;
}

// Lowering the total kills nothing: surplus particles live out their time, and emission waits
// until the count is below the new total. The pool keeps its size, so the total can later rise
// again up to the allocated number.
void GXParticleSystem::setTotalParticles(unsigned int total) {
    if (total > m_uAllocatedParticles) {
        printLog("particle system: %u particles are more than the %u allocated", total, m_uAllocatedParticles);
        return;
    }
    m_uTotalParticles = total;
}

void GXParticleSystem::resetSystem() {
    m_bIsActive = true;
    m_fElapsed = 0.0f;
    for (m_uParticleIdx = 0; m_uParticleIdx < m_uParticleCount; ++m_uParticleIdx) {
        // The particles are not removed here. The next update of a visible system finds their time
        // used up and retires them through removeDeadParticle, which also blanks their quads in a
        // batch.
        m_pParticles[m_uParticleIdx].timeToLive = 0.0f;
    }
}

// Ends emission only; living particles go on until their time runs out.
void GXParticleSystem::stopSystem() {
    m_bIsActive = false;
    m_fElapsed = m_fDuration;
    // Time saved up towards the next particle is dropped, so it does not count after a restart.
    m_fEmitCounter = 0.0f;
}

bool GXParticleSystem::addParticle() {
    if (isFull()) return false;
    // The first free slot is filled. Its atlasIndex is left alone, because it already names a quad
    // that no living particle uses.
    initParticle(&m_pParticles[m_uParticleCount]);
    ++m_uParticleCount;
    return true;
}

void GXParticleSystem::initParticle(tGXParticle* particle) {
    // Variance spreads a value to both sides: a life of 2 with variance 0.5 gives 1.5 up to 2.5
    // seconds. Life is drawn first because the rates of change below are divided by it.
    particle->timeToLive = std::max(0.0f, m_fLife + m_fLifeVar * randomMinus1To1());
    const float life = particle->timeToLive;

    particle->pos.x = m_tSourcePosition.x + m_tPosVar.x * randomMinus1To1();
    particle->pos.y = m_tSourcePosition.y + m_tPosVar.y * randomMinus1To1();

    initParticleColor(particle, life);

    const float startSize = std::max(0.0f, m_fStartSize + m_fStartSizeVar * randomMinus1To1());
    particle->size = startSize;
    // The marker value means that the size stays as it was at birth, so no end size is drawn.
    if (m_fEndSize == kGXParticleStartSizeEqualToEndSize) {
        particle->deltaSize = 0.0f;
    } else {
        const float endSize = std::max(0.0f, m_fEndSize + m_fEndSizeVar * randomMinus1To1());
        // A particle growing from 10 to 30 over 4 seconds gets 5 per second.
        particle->deltaSize = perSecond(startSize, endSize, life);
    }

    const float startSpin = m_fStartSpin + m_fStartSpinVar * randomMinus1To1();
    const float endSpin = m_fEndSpin + m_fEndSpinVar * randomMinus1To1();
    particle->rotation = startSpin;
    particle->deltaRotation = perSecond(startSpin, endSpin, life);

    // Remembers where the emitter was at birth, in world space or in its parent's space, so that
    // update can cancel the emitter's later movement. In the remaining mode startPos is not set,
    // and update does not read it.
    if (m_ePositionType == kGXPositionTypeFree) {
        const GXPoint origin = convertToWorldSpace(GXPointZero);
        particle->startPos = {origin.x, origin.y};
    } else if (m_ePositionType == kGXPositionTypeRelative) {
        particle->startPos = {m_obPosition.x, m_obPosition.y};
    }

    // Comes after the spin, because rotationIsDir replaces the starting rotation.
    initParticleMotion(particle, life);
}

// Both ends are clamped before the rates are computed, so the fade stays between two valid
// colours. Going from alpha 1 to 0 in 2 seconds gives −0.5 per second.
void GXParticleSystem::initParticleColor(tGXParticle* particle, float life) {
    gxColor4F start;
    start.r = clamp01(m_tStartColor.r + m_tStartColorVar.r * randomMinus1To1());
    start.g = clamp01(m_tStartColor.g + m_tStartColorVar.g * randomMinus1To1());
    start.b = clamp01(m_tStartColor.b + m_tStartColorVar.b * randomMinus1To1());
    start.a = clamp01(m_tStartColor.a + m_tStartColorVar.a * randomMinus1To1());
    gxColor4F end;
    end.r = clamp01(m_tEndColor.r + m_tEndColorVar.r * randomMinus1To1());
    end.g = clamp01(m_tEndColor.g + m_tEndColorVar.g * randomMinus1To1());
    end.b = clamp01(m_tEndColor.b + m_tEndColorVar.b * randomMinus1To1());
    end.a = clamp01(m_tEndColor.a + m_tEndColorVar.a * randomMinus1To1());
    particle->color = start;
    particle->deltaColor = {perSecond(start.r, end.r, life), perSecond(start.g, end.g, life),
                            perSecond(start.b, end.b, life), perSecond(start.a, end.a, life)};
}

void GXParticleSystem::initParticleMotion(tGXParticle* particle, float life) {
    const float a = (m_fAngle + m_fAngleVar * randomMinus1To1()) * kDegreesToRadians;

    if (m_nEmitterMode == kGXParticleModeGravity) {
        const float speed = modeA.speed + modeA.speedVar * randomMinus1To1();
        // dir is a velocity, not a unit vector: an angle of 90 degrees at speed 100 gives about
        // (0, 100).
        particle->modeA.dir = {std::cos(a) * speed, std::sin(a) * speed};
        particle->modeA.radialAccel = modeA.radialAccel + modeA.radialAccelVar * randomMinus1To1();
        particle->modeA.tangentialAccel = modeA.tangentialAccel + modeA.tangentialAccelVar * randomMinus1To1();
        if (modeA.rotationIsDir) {
            // The sign is flipped because atan2 counts counter-clockwise while the rotation is
            // counted the other way: a particle heading straight up gets −90.
            particle->rotation = -std::atan2(particle->modeA.dir.y, particle->modeA.dir.x) * kRadiansToDegrees;
        }
    } else {
        const float startRadius = modeB.startRadius + modeB.startRadiusVar * randomMinus1To1();
        const float endRadius = modeB.endRadius + modeB.endRadiusVar * randomMinus1To1();
        particle->modeB.radius = startRadius;
        // The marker is compared with the setting, not with the drawn value, and keeps the radius
        // constant.
        particle->modeB.deltaRadius =
            modeB.endRadius == kGXParticleStartRadiusEqualToEndRadius ? 0.0f : perSecond(startRadius, endRadius, life);
        particle->modeB.angle = a;
        // Despite the field's name the stored value is in radians, converted once here so that
        // each step can add it directly to the angle.
        particle->modeB.degreesPerSecond =
            (modeB.rotatePerSecond + modeB.rotatePerSecondVar * randomMinus1To1()) * kDegreesToRadians;
    }
}

namespace {

// One step of a living particle: its motion in the emitter's mode, its colour, size and spin.
inline void advanceParticle(tGXParticle* p, int emitterMode, const GXPoint& gravity, float dt) {
    if (emitterMode == kGXParticleModeGravity) {
        GXPoint radial = GXPointZero;
        // A particle exactly at the origin has no outward direction, so its radial and tangential
        // pull are left at zero instead of normalising a zero vector.
        if (p->pos.x != 0.0f || p->pos.y != 0.0f) radial = gxpNormalize(GXPoint(p->pos.x, p->pos.y));
        // The outward direction turned a quarter counter-clockwise, (1, 0) becoming (0, 1). It
        // must be taken before the next line scales radial.
        const GXPoint tangential = GXPoint(-radial.y, radial.x) * p->modeA.tangentialAccel;
        radial = radial * p->modeA.radialAccel;
        const GXPoint step = (radial + tangential + gravity) * dt;
        // Velocity changes first and the position then uses the new velocity, so acceleration
        // already counts in this step.
        p->modeA.dir.x += step.x;
        p->modeA.dir.y += step.y;
        p->pos.x += p->modeA.dir.x * dt;
        p->pos.y += p->modeA.dir.y * dt;
    } else {
        p->modeB.angle += p->modeB.degreesPerSecond * dt;
        p->modeB.radius += p->modeB.deltaRadius * dt;
        // The position is computed afresh from angle and radius, which discards the random offset
        // given at birth. At angle 0 and radius 50 the particle is at (−50, 0).
        p->pos.x = -std::cos(p->modeB.angle) * p->modeB.radius;
        p->pos.y = -std::sin(p->modeB.angle) * p->modeB.radius;
    }

    // No clamp is needed beyond rounding: a living particle has been advanced for less than its
    // lifetime, so the colour has not passed its end value.
    p->color.r += p->deltaColor.r * dt;
    p->color.g += p->deltaColor.g * dt;
    p->color.b += p->deltaColor.b * dt;
    p->color.a += p->deltaColor.a * dt;
    p->size = std::max(0.0f, p->size + p->deltaSize * dt);
    p->rotation += p->deltaRotation * dt;
}

}  // namespace

void GXParticleSystem::update(float dt) {
    // A rate of 0 is kept out because emitParticles divides by it.
    if (m_bIsActive && m_fEmissionRate != 0.0f) emitParticles(dt);

    m_uParticleIdx = 0;
    GXPoint currentPosition = GXPointZero;
    if (m_ePositionType == kGXPositionTypeFree) {
        currentPosition = convertToWorldSpace(GXPointZero);
    } else if (m_ePositionType == kGXPositionTypeRelative) {
        currentPosition = m_obPosition;
    }

    // A hidden system neither ages nor moves its particles, although emission above continues
    // until the pool is full.
    if (m_bVisible) {
        while (m_uParticleIdx < m_uParticleCount) {
            tGXParticle* p = &m_pParticles[m_uParticleIdx];
            p->timeToLive -= dt;
            if (p->timeToLive > 0.0f) {
                advanceParticle(p, m_nEmitterMode, modeA.gravity, dt);
                GXPoint newPos(p->pos.x, p->pos.y);
                if (m_ePositionType == kGXPositionTypeFree || m_ePositionType == kGXPositionTypeRelative) {
                    // Takes away the emitter's movement since birth, so the particle stays where
                    // it was emitted. Born with the emitter at x = 10 and now 3 from it, with the
                    // emitter at 25, it gets 3 − 15 = −12, and 25 − 12 is still 13.
                    newPos = newPos - (currentPosition - GXPoint(p->startPos.x, p->startPos.y));
                }
                // Quads in a shared atlas carry the system's own position in their coordinates.
                if (m_pBatchNode != nullptr) newPos = newPos + m_obPosition;

                updateQuadWithParticle(p, newPos);
                // The index moves on only past a living particle. After a removal the same slot
                // holds the former last particle, which still needs its step in this pass.
                ++m_uParticleIdx;
            } else if (!removeDeadParticle(p)) {
                // The system has left its parent and may already be destroyed, so no member may be
                // touched from here on.
                return;
            }
        }
        m_bTransformSystemDirty = false;
    }

    if (m_pBatchNode == nullptr) postStep();
}

void GXParticleSystem::emitParticles(float dt) {
    // This is the interval between particles in seconds: 50 per second gives 0.02. A dt of 0.05
    // then emits two and carries 0.01 over to the next update.
    const float rate = 1.0f / m_fEmissionRate;
    // While the pool is full no time is saved up, so freed slots are not refilled in one burst.
    if (m_uParticleCount < m_uTotalParticles) {
        m_fEmitCounter += dt;
        while (m_uParticleCount < m_uTotalParticles && m_fEmitCounter > rate) {
            addParticle();
            m_fEmitCounter -= rate;
        }
    }
    m_fElapsed += dt;
    // The infinite marker is excluded first, since it is no real length of time to compare with.
    if (m_fDuration != kGXParticleDurationInfinity && m_fDuration < m_fElapsed) stopSystem();
}

bool GXParticleSystem::removeDeadParticle(tGXParticle* p) {
    // Read before the copy below, which may overwrite p.
    const unsigned int currentIndex = p->atlasIndex;
    const unsigned int last = m_uParticleCount - 1;
    // With five living particles and slot 1 dead, particle 4 moves to slot 1 and the count drops
    // to 4. This keeps the living ones contiguous without shifting the rest, but does not keep
    // their order.
    if (m_uParticleIdx != last) m_pParticles[m_uParticleIdx] = m_pParticles[last];
    if (m_pBatchNode != nullptr) {
        // The particle's index counts from the system's own first quad, so m_uAtlasIndex is added
        // to reach the shared atlas.
        m_pBatchNode->disableParticle(m_uAtlasIndex + currentIndex);
        // The vacated slot takes over the freed quad, so the next particle placed there reuses it
        // and the moved particle keeps its own.
        m_pParticles[last].atlasIndex = currentIndex;
    }
    --m_uParticleCount;

    // Only once emission has ended: an emitter between two slow emissions is not finished.
    if (m_uParticleCount == 0 && m_bIsAutoRemoveOnFinish && !m_bIsActive) {
        // The extra reference keeps the object alive while its parent lets go of it; the release
        // below may be the last one.
        retain();
        unscheduleUpdate();
        removeFromParentAndCleanup(true);
        release();
        return false;
    }
    return true;
}

// Recomputes the positions without ageing the particles; one whose time is already used up is
// still removed.
void GXParticleSystem::updateWithNoTime() { update(0.0f); }

void GXParticleSystem::updateQuadWithParticle(tGXParticle*, const GXPoint&) {}

void GXParticleSystem::postStep() {}

void GXParticleSystem::setBatchNode(GXParticleBatchNode* batchNode) {
    if (m_pBatchNode == batchNode) return;
    m_pBatchNode = batchNode;
    if (batchNode != nullptr) {
        // Covers the whole pool rather than the current total, because setTotalParticles may later
        // bring the remaining slots into use.
        for (unsigned int i = 0; i < m_uAllocatedParticles; ++i) m_pParticles[i].atlasIndex = i;
    }
}

void GXParticleSystem::setTexture(GXTexture2D* texture) {
    if (m_pTexture == texture) return;
    // Null is accepted and clears the texture; updateBlendFunc then returns without changing
    // anything.
    GX_SAFE_RETAIN(texture);
    GX_SAFE_RELEASE(m_pTexture);
    m_pTexture = texture;
    updateBlendFunc();
}

void GXParticleSystem::setBlendFunc(_gxBlendFunc blendFunc) {
    if (m_tBlendFunc.src == blendFunc.src && m_tBlendFunc.dst == blendFunc.dst) return;
    m_tBlendFunc = blendFunc;
    updateBlendFunc();
}

// Adjusts only the default pair and leaves other choices alone. If the texture's colours are
// already multiplied by alpha, the pair stays and the flag asks for the particle colour to be
// multiplied too. Otherwise the source factor becomes GL_SRC_ALPHA, so blending does the
// multiplication, and m_tBlendFunc can then differ from what setBlendFunc received.
void GXParticleSystem::updateBlendFunc() {
    if (m_pTexture == nullptr) return;
    m_bOpacityModifyRGB = false;
    if (m_tBlendFunc.src == GL_ONE && m_tBlendFunc.dst == GL_ONE_MINUS_SRC_ALPHA) {
        if (m_pTexture->hasPremultipliedAlpha()) {
            m_bOpacityModifyRGB = true;
        } else {
            m_tBlendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
        }
    }
}

bool GXParticleSystem::isBlendAdditive() { return m_tBlendFunc.src == GL_SRC_ALPHA && m_tBlendFunc.dst == GL_ONE; }

void GXParticleSystem::setBlendAdditive(bool additive) {
    if (additive) {
        // A destination factor of GL_ONE keeps what is already drawn in full and adds the particle
        // to it, so overlapping particles brighten.
        m_tBlendFunc = {GL_SRC_ALPHA, GL_ONE};
    } else if (m_pTexture == nullptr || m_pTexture->hasPremultipliedAlpha()) {
        m_tBlendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    } else {
        m_tBlendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    }
}

void GXParticleSystem::setScale(float scale) {
    // The flag is raised here and in the three setters below, and stays up until update completes
    // a pass over a visible system.
    m_bTransformSystemDirty = true;
    GXNode::setScale(scale);
}

void GXParticleSystem::setScaleX(float scaleX) {
    m_bTransformSystemDirty = true;
    GXNode::setScaleX(scaleX);
}

void GXParticleSystem::setScaleY(float scaleY) {
    m_bTransformSystemDirty = true;
    GXNode::setScaleY(scaleY);
}

void GXParticleSystem::setRotation(float rotation) {
    m_bTransformSystemDirty = true;
    GXNode::setRotation(rotation);
}

}  // namespace gx
