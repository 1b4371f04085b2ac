#pragma once
// A particle emitter node. It emits particles at a steady rate for a duration, moves each
// one by one of two motion models (gravity with radial and tangential acceleration, or
// circular motion around the emitter), interpolates colour, size and spin over each
// particle's life, and hands every live particle to updateQuadWithParticle once per step.
// Emitters are usually configured from a property-list file whose texture may be embedded
// as Base64 text of gzip- or zlib-compressed image bytes.
//
// Particle slots are fixed at the total: nothing is allocated while emitting or updating,
// and a dying particle is replaced by the last live one so that the live particles stay
// packed at the front. Drawing lives in GXParticleSystemQuad. Main thread only.

#include "engine/GXProtocols.h"
#include "engine/GXTypes.h"
#include "engine/base_nodes/GXNode.h"

#include <string>

namespace gx {

class GXDictionary;
class GXParticleBatchNode;
class GXTexture2D;

// Duration of an emitter that never stops.
constexpr float kGXParticleDurationInfinity = -1.0f;
// End size meaning "keep the start size".
constexpr float kGXParticleStartSizeEqualToEndSize = -1.0f;
// End radius meaning "keep the start radius".
constexpr float kGXParticleStartRadiusEqualToEndRadius = -1.0f;
// 16-bit indices address this many quads: a system never has more particles.
constexpr unsigned int kGXParticleMaxTotal = 65536 / 4;
// Particles of a system made by init().
constexpr unsigned int kGXParticleDefaultTotal = 150;

enum {
    kGXParticleModeGravity = 0,
    kGXParticleModeRadius = 1,
};

// Where live particles are drawn when the emitter moves: free particles stay where they were
// emitted in world space, relative ones stay put relative to the emitter's parent, grouped
// ones move with the emitter.
enum tGXPositionType {
    kGXPositionTypeFree = 0,
    kGXPositionTypeRelative = 1,
    kGXPositionTypeGrouped = 2,
};

// One particle. Plain data: blocks of particles are zero-filled and copied as bytes.
struct tGXParticle {
    gxVertex2F pos;
    gxVertex2F startPos;
    gxColor4F color;
    gxColor4F deltaColor;  // per second
    float size;
    float deltaSize;  // per second
    float rotation;   // degrees
    float deltaRotation;
    float timeToLive;  // seconds
    unsigned int atlasIndex;
    // Gravity mode.
    struct {
        gxVertex2F dir;
        float radialAccel;
        float tangentialAccel;
    } modeA;
    // Radius mode.
    struct {
        float angle;             // radians
        float degreesPerSecond;  // in radians per second
        float radius;
        float deltaRadius;
    } modeB;
};

class GXParticleSystem : public GXNode, public GXTextureProtocol {
public:
    GXParticleSystem() = default;
    ~GXParticleSystem() override;

    virtual GXParticleBatchNode* getBatchNode() { return m_pBatchNode; }
    // Not retained. With a new batch node every particle's atlas index is its slot.
    virtual void setBatchNode(GXParticleBatchNode* batchNode);
    virtual unsigned int getAtlasIndex() { return m_uAtlasIndex; }
    virtual void setAtlasIndex(unsigned int index) { m_uAtlasIndex = index; }
    virtual unsigned int getParticleCount() { return m_uParticleCount; }
    virtual float getDuration() { return m_fDuration; }
    virtual void setDuration(float duration) { m_fDuration = duration; }
    virtual const GXPoint& getSourcePosition() { return m_tSourcePosition; }
    virtual void setSourcePosition(const GXPoint& position) { m_tSourcePosition = position; }
    virtual const GXPoint& getPosVar() { return m_tPosVar; }
    virtual void setPosVar(const GXPoint& posVar) { m_tPosVar = posVar; }
    virtual float getLife() { return m_fLife; }
    virtual void setLife(float life) { m_fLife = life; }
    virtual float getLifeVar() { return m_fLifeVar; }
    virtual void setLifeVar(float lifeVar) { m_fLifeVar = lifeVar; }
    virtual float getAngle() { return m_fAngle; }
    virtual void setAngle(float angle) { m_fAngle = angle; }
    virtual float getAngleVar() { return m_fAngleVar; }
    virtual void setAngleVar(float angleVar) { m_fAngleVar = angleVar; }

    // Gravity-mode settings (not checked against the emitter mode).
    virtual const GXPoint& getGravity() { return modeA.gravity; }
    virtual void setGravity(const GXPoint& gravity) { modeA.gravity = gravity; }
    virtual float getSpeed() { return modeA.speed; }
    virtual void setSpeed(float speed) { modeA.speed = speed; }
    virtual float getSpeedVar() { return modeA.speedVar; }
    virtual void setSpeedVar(float speedVar) { modeA.speedVar = speedVar; }
    virtual float getTangentialAccel() { return modeA.tangentialAccel; }
    virtual void setTangentialAccel(float t) { modeA.tangentialAccel = t; }
    virtual float getTangentialAccelVar() { return modeA.tangentialAccelVar; }
    virtual void setTangentialAccelVar(float t) { modeA.tangentialAccelVar = t; }
    virtual float getRadialAccel() { return modeA.radialAccel; }
    virtual void setRadialAccel(float t) { modeA.radialAccel = t; }
    virtual float getRadialAccelVar() { return modeA.radialAccelVar; }
    virtual void setRadialAccelVar(float t) { modeA.radialAccelVar = t; }
    virtual bool getRotationIsDir() { return modeA.rotationIsDir; }
    virtual void setRotationIsDir(bool t) { modeA.rotationIsDir = t; }

    // Radius-mode settings (not checked against the emitter mode).
    virtual float getStartRadius() { return modeB.startRadius; }
    virtual void setStartRadius(float r) { modeB.startRadius = r; }
    virtual float getStartRadiusVar() { return modeB.startRadiusVar; }
    virtual void setStartRadiusVar(float r) { modeB.startRadiusVar = r; }
    virtual float getEndRadius() { return modeB.endRadius; }
    virtual void setEndRadius(float r) { modeB.endRadius = r; }
    virtual float getEndRadiusVar() { return modeB.endRadiusVar; }
    virtual void setEndRadiusVar(float r) { modeB.endRadiusVar = r; }
    virtual float getRotatePerSecond() { return modeB.rotatePerSecond; }
    virtual void setRotatePerSecond(float d) { modeB.rotatePerSecond = d; }
    virtual float getRotatePerSecondVar() { return modeB.rotatePerSecondVar; }
    virtual void setRotatePerSecondVar(float d) { modeB.rotatePerSecondVar = d; }

    virtual bool isActive() { return m_bIsActive; }
    // True only for (GL_SRC_ALPHA, GL_ONE).
    virtual bool isBlendAdditive();
    virtual void setBlendAdditive(bool additive);

    virtual float getStartSize() { return m_fStartSize; }
    virtual void setStartSize(float v) { m_fStartSize = v; }
    virtual float getStartSizeVar() { return m_fStartSizeVar; }
    virtual void setStartSizeVar(float v) { m_fStartSizeVar = v; }
    virtual float getEndSize() { return m_fEndSize; }
    virtual void setEndSize(float v) { m_fEndSize = v; }
    virtual float getEndSizeVar() { return m_fEndSizeVar; }
    virtual void setEndSizeVar(float v) { m_fEndSizeVar = v; }
    virtual const gxColor4F& getStartColor() { return m_tStartColor; }
    virtual void setStartColor(const gxColor4F& c) { m_tStartColor = c; }
    virtual const gxColor4F& getStartColorVar() { return m_tStartColorVar; }
    virtual void setStartColorVar(const gxColor4F& c) { m_tStartColorVar = c; }
    virtual const gxColor4F& getEndColor() { return m_tEndColor; }
    virtual void setEndColor(const gxColor4F& c) { m_tEndColor = c; }
    virtual const gxColor4F& getEndColorVar() { return m_tEndColorVar; }
    virtual void setEndColorVar(const gxColor4F& c) { m_tEndColorVar = c; }
    virtual float getStartSpin() { return m_fStartSpin; }
    virtual void setStartSpin(float v) { m_fStartSpin = v; }
    virtual float getStartSpinVar() { return m_fStartSpinVar; }
    virtual void setStartSpinVar(float v) { m_fStartSpinVar = v; }
    virtual float getEndSpin() { return m_fEndSpin; }
    virtual void setEndSpin(float v) { m_fEndSpin = v; }
    virtual float getEndSpinVar() { return m_fEndSpinVar; }
    virtual void setEndSpinVar(float v) { m_fEndSpinVar = v; }
    virtual float getEmissionRate() { return m_fEmissionRate; }
    virtual void setEmissionRate(float rate) { m_fEmissionRate = rate; }
    virtual unsigned int getTotalParticles() { return m_uTotalParticles; }
    // Here at most the allocated particles (a larger total is refused with a log line);
    // GXParticleSystemQuad grows its blocks.
    virtual void setTotalParticles(unsigned int total);

    GXTexture2D* getTexture() override { return m_pTexture; }
    // Retains the new texture, releases the old one, then updateBlendFunc.
    void setTexture(GXTexture2D* texture) override;
    _gxBlendFunc getBlendFunc() override { return m_tBlendFunc; }
    void setBlendFunc(_gxBlendFunc blendFunc) override;
    virtual bool getOpacityModifyRGB() { return m_bOpacityModifyRGB; }
    virtual void setOpacityModifyRGB(bool value) { m_bOpacityModifyRGB = value; }
    virtual tGXPositionType getPositionType() { return m_ePositionType; }
    virtual void setPositionType(tGXPositionType type) { m_ePositionType = type; }
    virtual bool isAutoRemoveOnFinish() { return m_bIsAutoRemoveOnFinish; }
    virtual void setAutoRemoveOnFinish(bool value) { m_bIsAutoRemoveOnFinish = value; }
    virtual int getEmitterMode() { return m_nEmitterMode; }
    virtual void setEmitterMode(int mode) { m_nEmitterMode = mode; }

    // n zeroed particles, the default settings, and the per-frame update scheduled with
    // priority 1. False when n exceeds kGXParticleMaxTotal or memory runs out.
    virtual bool initWithTotalParticles(unsigned int numberOfParticles);
    // Writes the particle's drawing data; nothing here.
    virtual void updateQuadWithParticle(tGXParticle* particle, const GXPoint& newPosition);
    // Called once after every update pass when drawing by itself; nothing here.
    virtual void postStep();
    // update(0).
    virtual void updateWithNoTime();
    // Picks the blend function and opacity handling that suit the texture.
    virtual void updateBlendFunc();

    // The per-frame step: emission, then every live particle ages and moves.
    void update(float dt) override;
    // initWithTotalParticles(150).
    bool init() override;
    using GXNode::setScale;
    void setScale(float scale) override;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setRotation(float rotation) override;

    // Reads the property list at the file's full path; its directory is where the texture
    // file is looked for.
    bool initWithFile(const char* plistFile);
    // Configures the system from a property-list dictionary; `dirname` (may be null) is
    // the directory of the texture file. False when the particle block cannot be made, the
    // emitter type is neither 0 nor 1, or an embedded texture cannot be decoded.
    bool initWithDictionary(GXDictionary* dictionary, const char* dirname);

    // Starts emitting again; the live particles die at the next update.
    void resetSystem();
    // Stops emitting; live particles age out.
    void stopSystem();
    // False when every slot is in use; else the next slot gets a new particle.
    bool addParticle();
    void initParticle(tGXParticle* particle);
    bool isFull() { return m_uParticleCount >= m_uTotalParticles; }

    const std::string& getPlistFile() const { return m_sPlistFile; }
    float getElapsed() const { return m_fElapsed; }
    float getEmitCounter() const { return m_fEmitCounter; }
    unsigned int getParticleIndex() const { return m_uParticleIdx; }
    unsigned int getAllocatedParticles() const { return m_uAllocatedParticles; }
    bool isTransformSystemDirty() const { return m_bTransformSystemDirty; }
    // The particle block (getAllocatedParticles() long).
    tGXParticle* getParticles() const { return m_pParticles; }

protected:
    // Colours, sizes and spins of new particles from a particle list.
    void readAppearance(GXDictionary* dictionary);
    // The emitter type and its mode's values; false for an unknown type.
    bool readEmitterMode(GXDictionary* dictionary);
    // The list's texture file, looked for beside the list.
    static std::string textureFileName(GXDictionary* dictionary, const char* dirname);
    bool setTextureFromFile(const std::string& textureName);
    // The picture in the list itself (Base64 of a zipped image); without one the system draws nothing.
    bool loadEmbeddedTexture(GXDictionary* dictionary, const std::string& textureName);
    void initParticleColor(tGXParticle* particle, float life);
    // Direction and speed, or radius and turn, in the emitter's mode.
    void initParticleMotion(tGXParticle* particle, float life);
    // Adds particles for the time passed; stops the system at the end of its duration.
    void emitParticles(float dt);
    // Moves the last particle into a dead one's slot; false when the system has removed itself.
    bool removeDeadParticle(tGXParticle* particle);

    std::string m_sPlistFile;
    float m_fElapsed = 0.0f;

    struct {
        GXPoint gravity;
        float speed = 0.0f;
        float speedVar = 0.0f;
        float tangentialAccel = 0.0f;
        float tangentialAccelVar = 0.0f;
        float radialAccel = 0.0f;
        float radialAccelVar = 0.0f;
        bool rotationIsDir = false;
    } modeA;

    struct {
        float startRadius = 0.0f;
        float startRadiusVar = 0.0f;
        float endRadius = 0.0f;
        float endRadiusVar = 0.0f;
        float rotatePerSecond = 0.0f;
        float rotatePerSecondVar = 0.0f;
    } modeB;

    tGXParticle* m_pParticles = nullptr;
    float m_fEmitCounter = 0.0f;
    // During an update the slot being processed; afterwards the live particles processed.
    unsigned int m_uParticleIdx = 0;
    GXParticleBatchNode* m_pBatchNode = nullptr;
    unsigned int m_uAtlasIndex = 0;
    bool m_bTransformSystemDirty = false;
    unsigned int m_uAllocatedParticles = 0;
    bool m_bIsActive = true;
    unsigned int m_uParticleCount = 0;
    float m_fDuration = 0.0f;
    GXPoint m_tSourcePosition;
    GXPoint m_tPosVar;
    float m_fLife = 0.0f;
    float m_fLifeVar = 0.0f;
    float m_fAngle = 0.0f;
    float m_fAngleVar = 0.0f;
    float m_fStartSize = 0.0f;
    float m_fStartSizeVar = 0.0f;
    float m_fEndSize = 0.0f;
    float m_fEndSizeVar = 0.0f;
    gxColor4F m_tStartColor{0, 0, 0, 0};
    gxColor4F m_tStartColorVar{0, 0, 0, 0};
    gxColor4F m_tEndColor{0, 0, 0, 0};
    gxColor4F m_tEndColorVar{0, 0, 0, 0};
    float m_fStartSpin = 0.0f;
    float m_fStartSpinVar = 0.0f;
    float m_fEndSpin = 0.0f;
    float m_fEndSpinVar = 0.0f;
    float m_fEmissionRate = 0.0f;
    unsigned int m_uTotalParticles = 0;
    GXTexture2D* m_pTexture = nullptr;
    _gxBlendFunc m_tBlendFunc{1, 771};
    bool m_bOpacityModifyRGB = false;
    tGXPositionType m_ePositionType = kGXPositionTypeFree;
    bool m_bIsAutoRemoveOnFinish = false;
    int m_nEmitterMode = kGXParticleModeGravity;
};

}  // namespace gx
