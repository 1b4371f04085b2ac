/*
 * Runs the engine's frame loop and owns the objects that a frame needs. A platform tick reaches
 * mainLoop() through the installed hooks; it either draws one frame and drains the autorelease
 * pool, or carries out a requested purge. Scene changes are only queued by runWithScene() and take
 * effect inside drawScene(), between the scheduler update and the visit. m_pLastUpdate ties the
 * timing together: starting, resuming and measuring a frame all write it, and both the delta and
 * the seconds per frame are counted from it. The window size must be set before the projection,
 * which is computed from it.
 */
#include "engine/GXDirector.h"

#include "engine/GXArray.h"
#include "engine/GXAutoreleasePool.h"
#include "engine/GXConfiguration.h"
#include "engine/GXDrawCallCount.h"
#include "engine/GXImage.h"
#include "engine/GXKeypadDispatcher.h"
#include "engine/GXMacros.h"
#include "engine/GXScheduler.h"
#include "engine/actions/GXActionManager.h"
#include "engine/base_nodes/GXNode.h"
#include "engine/label_nodes/GXLabelAtlas.h"
#include "engine/label_nodes/GXStatsDigits.h"
#include "engine/layers_scenes/GXScene.h"
#include "engine/layers_scenes/GXTransitionScene.h"
#include "engine/math/mxMatrixStack.h"
#include "engine/platform/GXAccelerometer.h"
#include "engine/platform/GXCommon.h"
#include "engine/platform/GXDirectorCaller.h"
#include "engine/platform/GXDirectorHooks.h"
#include "engine/platform/GXEGLView.h"
#include "engine/platform/GXEngineThread.h"
#include "engine/platform/GXFileUtils.h"
#include "engine/platform/GXGL.h"
#include "engine/shaders/GXShaderCache.h"
#include "engine/shaders/gxGLStateCache.h"
#include "engine/support/GXTime.h"
#include "engine/textures/GXTexture2D.h"
#include "engine/textures/GXTextureCache.h"
#include "engine/touch_dispatcher/GXTouchDispatcher.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace gx {

// showStats() reads this count and sets it back to zero after the statistics labels are drawn.
unsigned int drawCallCount = 0;

namespace {
GXDirector* s_sharedDirector = nullptr;
// Interval while paused: 4 frames per second.
constexpr double kPausedAnimationInterval = 1.0 / 4.0;

// Formats into a fixed buffer; a longer text is cut at the buffer's end.
template <size_t N>
void formatStat(char (&buffer)[N], const char* format, ...) __attribute__((format(printf, 2, 3)));
template <size_t N>
void formatStat(char (&buffer)[N], const char* format, ...) {
    va_list args;
    va_start(args, format);
    // vsnprintf writes the terminator within N. With the 10-byte statistics buffers at most 9
    // characters remain, so 1234567890 would become 123456789.
    std::vsnprintf(buffer, N, format, args);
    va_end(args);
}

// A function-local static exists from its first use, so registration works even from another
// file's static initialisers. The vector is deliberately never deleted, and purgeDirector() does
// not empty it, so registrations also serve a director built later.
std::vector<void (*)()>& cachePurges() {
    static auto* purges = new std::vector<void (*)()>();
    return *purges;
}
}  // namespace

GXDirector* GXDirector::sharedDirector() {
    if (s_sharedDirector == nullptr) {
        // The pointer is set before init() runs, so anything called from init() that asks for the
        // shared director gets this object instead of starting a second construction. Such a
        // caller sees a director that is only partly set up.
        s_sharedDirector = new GXDisplayLinkDirector();
        s_sharedDirector->init();
    }
    return s_sharedDirector;
}

void GXDirector::registerCachePurge(void (*purge)()) {
    if (purge == nullptr) return;
    for (auto* existing : cachePurges()) {
        if (existing == purge) return;
    }
    cachePurges().push_back(purge);
}

GXDirector::GXDirector() = default;

bool GXDirector::init() {
    // The configuration is read first. The resets below leave alone the members it sets: the
    // interval, the statistics flag and the projection.
    readConfiguration();

    m_pRunningScene = m_pNextScene = nullptr;
    m_pNotificationNode = nullptr;
    m_pobOpenGLView = nullptr;
    m_pobScenesStack = new GXArray();
    m_pobScenesStack->initWithCapacity(15);
    m_pProjectionDelegate = nullptr;
    m_uTotalFrames = m_uFrames = 0;
    m_fAccumDt = m_fFrameRate = 0.0f;
    m_pFPSLabel = m_pSPFLabel = m_pDrawsLabel = nullptr;
    m_pLastUpdate = new gx_timeval{0, 0};
    m_fSecondsPerFrame = 0.0f;
    m_fDeltaTime = 0.0f;
    m_bNextDeltaTimeZero = false;
    m_bPaused = false;
    m_bPurgeDirectorInNextLoop = false;
    m_obWinSizeInPoints = GXSizeZero;
    m_fContentScaleFactor = 1.0f;

    m_pScheduler = new GXScheduler();
    m_pActionManager = new GXActionManager();
    // Actions have no step of their own in drawScene(). The action manager is a target of the
    // scheduler, which is why pausing the scheduler also stops actions.
    m_pScheduler->scheduleUpdateForTarget(m_pActionManager, kGXPrioritySystem, false);

    m_pTouchDispatcher = new GXTouchDispatcher();
    m_pTouchDispatcher->init();
    m_pKeypadDispatcher = new GXKeypadDispatcher();
    m_pAccelerometer = new GXAccelerometer();

    GXPoolManager::sharedPoolManager()->push();
    // Records that a pool was pushed, so that the destructor pops one only for a director that got
    // this far.
    m_bPoolPushed = true;
    installHooks();
    return true;
}

void GXDirector::readConfiguration() {
    GXConfiguration* conf = GXConfiguration::sharedConfiguration();
    const double fps = conf->getNumber("gx.fps", 60.0);
    // 30 frames per second gives an interval of 1/30 s, about 0.033. A zero or negative setting is
    // ignored and the default of 1/60 s stays, which also avoids a division by zero.
    if (fps > 0.0) m_dAnimationInterval = m_dOldAnimationInterval = 1.0 / fps;
    m_bDisplayStats = conf->getBool("gx.display_fps", false);

    // A name that matches none of the three leaves m_eProjection at its default, the 3D
    // projection.
    const char* projection = conf->getCString("gx.gl.projection", "3d");
    if (std::strcmp(projection, "3d") == 0) {
        m_eProjection = kGXDirectorProjection3D;
    } else if (std::strcmp(projection, "2d") == 0) {
        m_eProjection = kGXDirectorProjection2D;
    } else if (std::strcmp(projection, "custom") == 0) {
        m_eProjection = kGXDirectorProjectionCustom;
    }

    const char* pixelFormat = conf->getCString("gx.texture.pixel_format_for_png", "rgba8888");
    if (std::strcmp(pixelFormat, "rgba8888") == 0) {
        GXTexture2D::setDefaultAlphaPixelFormat(kGXTexture2DPixelFormat_RGBA8888);
    } else if (std::strcmp(pixelFormat, "rgba4444") == 0) {
        GXTexture2D::setDefaultAlphaPixelFormat(kGXTexture2DPixelFormat_RGBA4444);
    } else if (std::strcmp(pixelFormat, "rgba5551") == 0) {
        GXTexture2D::setDefaultAlphaPixelFormat(kGXTexture2DPixelFormat_RGB5A1);
    }
    GXTexture2D::setPVRImagesHavePremultipliedAlpha(conf->getBool("gx.texture.pvrv2_has_alpha_premultiplied", false));
}

// Gives the platform side a way to the director. The functions look up s_sharedDirector on each
// call instead of capturing this, so they answer with neutral values when there is no director:
// the point unchanged, a scale of 1, zero frames, 1/60 s.
void GXDirector::installHooks() {
    GXDirectorHooks& hooks = directorHooks();
    hooks.mainLoop = [] {
        if (s_sharedDirector != nullptr) s_sharedDirector->mainLoop();
    };
    hooks.designResolutionChanged = [](const GXSize& size) {
        if (s_sharedDirector == nullptr) return;
        // The size is stored first because setGLDefaultValues() ends up in setProjection(), which
        // builds its matrices from it.
        s_sharedDirector->m_obWinSizeInPoints = size;
        s_sharedDirector->createStatsLabel();
        s_sharedDirector->setGLDefaultValues();
    };
    hooks.convertToGL = [](const GXPoint& point) {
        return s_sharedDirector != nullptr ? s_sharedDirector->convertToGL(point) : point;
    };
    hooks.contentScaleFactor = [] {
        return s_sharedDirector != nullptr ? s_sharedDirector->m_fContentScaleFactor : 1.0f;
    };
    hooks.totalFrames = [] { return s_sharedDirector != nullptr ? s_sharedDirector->m_uTotalFrames : 0u; };
    hooks.animationInterval = [] {
        return s_sharedDirector != nullptr ? s_sharedDirector->m_dAnimationInterval : 1.0 / 60.0;
    };
}

GXDirector::~GXDirector() {
    GX_SAFE_RELEASE(m_pFPSLabel);
    GX_SAFE_RELEASE(m_pSPFLabel);
    GX_SAFE_RELEASE(m_pDrawsLabel);
    GX_SAFE_RELEASE(m_pRunningScene);
    GX_SAFE_RELEASE(m_pNotificationNode);
    GX_SAFE_RELEASE(m_pobScenesStack);
    GX_SAFE_RELEASE(m_pScheduler);
    GX_SAFE_RELEASE(m_pActionManager);
    GX_SAFE_RELEASE(m_pTouchDispatcher);
    GX_SAFE_RELEASE(m_pKeypadDispatcher);
    // The accelerometer is held by a plain owning pointer and is deleted, unlike the
    // reference-counted members above.
    delete m_pAccelerometer;
    if (m_bPoolPushed) {
        GXPoolManager::sharedPoolManager()->pop();
        GXPoolManager::purgePoolManager();
    }
    delete m_pLastUpdate;
    // Clearing the pointer lets the next sharedDirector() build a new director, and resetting the
    // hooks removes the functions that init() installed.
    if (s_sharedDirector == this) {
        s_sharedDirector = nullptr;
        directorHooks() = GXDirectorHooks();
    }
}

long GXDirector::getClassTypeInfo() {
    // The hash is computed once, on the first call. typeid names GXDirector itself, so
    // GXDisplayLinkDirector, which does not override this method, reports the same id.
    static const long id = TypeInfo::hashTypeName(typeid(GXDirector));
    return id;
}

// ---- Owned objects ----

GXScheduler* GXDirector::getScheduler() { return m_pScheduler; }
void GXDirector::setScheduler(GXScheduler* scheduler) {
    GX_ASSERT_ENGINE_THREAD();
    if (scheduler == m_pScheduler) return;
    // The new object is retained before the old one is released, in case the old one holds the
    // last other reference to it.
    GX_SAFE_RETAIN(scheduler);
    GX_SAFE_RELEASE(m_pScheduler);
    m_pScheduler = scheduler;
}
GXActionManager* GXDirector::getActionManager() { return m_pActionManager; }
void GXDirector::setActionManager(GXActionManager* actionManager) {
    GX_ASSERT_ENGINE_THREAD();
    if (actionManager == m_pActionManager) return;
    GX_SAFE_RETAIN(actionManager);
    GX_SAFE_RELEASE(m_pActionManager);
    m_pActionManager = actionManager;
}
GXTouchDispatcher* GXDirector::getTouchDispatcher() { return m_pTouchDispatcher; }
void GXDirector::setTouchDispatcher(GXTouchDispatcher* touchDispatcher) {
    GX_ASSERT_ENGINE_THREAD();
    if (touchDispatcher == m_pTouchDispatcher) return;
    GX_SAFE_RETAIN(touchDispatcher);
    GX_SAFE_RELEASE(m_pTouchDispatcher);
    m_pTouchDispatcher = touchDispatcher;
}
GXKeypadDispatcher* GXDirector::getKeypadDispatcher() { return m_pKeypadDispatcher; }
void GXDirector::setKeypadDispatcher(GXKeypadDispatcher* keypadDispatcher) {
    GX_ASSERT_ENGINE_THREAD();
    // There is no test for the same object here. Retaining before releasing keeps the count above
    // zero when the current dispatcher is passed again.
    GX_SAFE_RETAIN(keypadDispatcher);
    GX_SAFE_RELEASE(m_pKeypadDispatcher);
    m_pKeypadDispatcher = keypadDispatcher;
}
GXAccelerometer* GXDirector::getAccelerometer() { return m_pAccelerometer; }
void GXDirector::setAccelerometer(GXAccelerometer* accelerometer) {
    GX_ASSERT_ENGINE_THREAD();
    // Without this test, passing the current accelerometer would delete it and then store the
    // dangling pointer. The director takes ownership of the object it is given.
    if (accelerometer == m_pAccelerometer) return;
    delete m_pAccelerometer;
    m_pAccelerometer = accelerometer;
}
float GXDirector::getDeltaTime() { return m_fDeltaTime; }

void GXDirector::setContentScaleFactor(float scaleFactor) {
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // rejected along with zero and negative factors.
    if (!(scaleFactor > 0.0f) || !std::isfinite(scaleFactor)) return;
    m_fContentScaleFactor = scaleFactor;
}

void GXDirector::setNotificationNode(GXNode* node) {
    GX_ASSERT_ENGINE_THREAD();
    GX_SAFE_RETAIN(node);
    GX_SAFE_RELEASE(m_pNotificationNode);
    m_pNotificationNode = node;
}

// ---- View ----

void GXDirector::setOpenGLView(GXEGLView* view) {
    GX_ASSERT_ENGINE_THREAD();
    if (view == m_pobOpenGLView) return;
    GXConfiguration::sharedConfiguration()->gatherGPUInfo();
    // The view is held without a reference: neither this method nor the destructor retains or
    // releases it.
    m_pobOpenGLView = view;
    // The size must be in place before setGLDefaultValues() computes the projection. Without a
    // view it becomes zero, and the GL and touch setup below is skipped.
    m_obWinSizeInPoints = view != nullptr ? view->getDesignResolutionSize() : GXSizeZero;
    createStatsLabel();
    if (m_pobOpenGLView != nullptr) {
        setGLDefaultValues();
        m_pobOpenGLView->setTouchDelegate(m_pTouchDispatcher);
        m_pTouchDispatcher->setDispatchEvents(true);
    }
}

GXSize GXDirector::getWinSizeInPixels() const {
    return GXSize(m_obWinSizeInPoints.width * m_fContentScaleFactor,
                  m_obWinSizeInPoints.height * m_fContentScaleFactor);
}

GXSize GXDirector::getVisibleSize() const {
    return m_pobOpenGLView != nullptr ? m_pobOpenGLView->getVisibleSize() : GXSizeZero;
}

GXPoint GXDirector::getVisibleOrigin() const {
    return m_pobOpenGLView != nullptr ? m_pobOpenGLView->getVisibleOrigin() : GXPointZero;
}

void GXDirector::setGLDefaultValues() {
    GX_ASSERT_ENGINE_THREAD();
    setCachedBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    setProjection(m_eProjection);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

void GXDirector::setProjection(int projection) {
    GX_ASSERT_ENGINE_THREAD();
    const GXSize size = m_obWinSizeInPoints;
    if (m_pobOpenGLView != nullptr) m_pobOpenGLView->setViewPortInPoints(0, 0, size.width, size.height);

    switch (projection) {
        case kGXDirectorProjection3D: {
            // Puts the eye at the distance where a 60 degree field of view just about spans the
            // window height at z = 0, so one unit there is about one point. For a height of 320
            // the eye is at 276.7, and 2 * 276.7 * tan(30°) gives about 319.5. The far plane at
            // twice that distance keeps scene depths down to about -276.7 visible.
            const float zEye = size.height / 1.1566f;
            mxMat4 perspective;
            mxMat4 lookAt;
            mxVec3 eye;
            mxVec3 center;
            mxVec3 up;
            mxGLMatrixMode(MX_GL_PROJECTION);
            mxGLLoadIdentity();
            // A height of zero would divide by zero, so the aspect ratio falls back to 1.
            mxMat4PerspectiveProjection(&perspective, 60.0f, size.height > 0 ? size.width / size.height : 1.0f, 0.1f,
                                        zEye * 2.0f);
            mxGLMultMatrix(&perspective);
            mxGLMatrixMode(MX_GL_MODELVIEW);
            mxGLLoadIdentity();
            mxVec3Fill(&eye, size.width / 2, size.height / 2, zEye);
            mxVec3Fill(&center, size.width / 2, size.height / 2, 0.0f);
            mxVec3Fill(&up, 0.0f, 1.0f, 0.0f);
            mxMat4LookAt(&lookAt, &eye, &center, &up);
            mxGLMultMatrix(&lookAt);
            break;
        }
        case kGXDirectorProjection2D: {
            mxMat4 ortho;
            mxGLMatrixMode(MX_GL_PROJECTION);
            mxGLLoadIdentity();
            // Maps one unit to one point with the origin at the bottom left, and keeps depths from
            // -1024 to 1024.
            mxMat4OrthographicProjection(&ortho, 0, size.width, 0, size.height, -1024, 1024);
            mxGLMultMatrix(&ortho);
            // Both built-in projections leave the modelview stack selected, which is the stack
            // that drawScene() then pushes and pops.
            mxGLMatrixMode(MX_GL_MODELVIEW);
            mxGLLoadIdentity();
            break;
        }
        case kGXDirectorProjectionCustom:
            // Without a delegate the matrices stay as they were.
            if (m_pProjectionDelegate != nullptr) m_pProjectionDelegate->updateProjection();
            break;
        default: break;
    }
    m_eProjection = projection;
    markProjectionDirty();
}

// Undoes the current projection and modelview for a point taken to lie on the scene's z = 0 plane,
// so it also holds for the perspective projection. When the size is not positive or the matrix
// cannot be inverted, it only flips y: with a height of 320, y = 80 becomes 240.
GXPoint GXDirector::convertToGL(const GXPoint& viewPoint) {
    const GXSize glSize = m_pobOpenGLView != nullptr ? m_pobOpenGLView->getDesignResolutionSize() : m_obWinSizeInPoints;
    if (!(glSize.width > 0.0f) || !(glSize.height > 0.0f)) return GXPoint(viewPoint.x, glSize.height - viewPoint.y);

    mxMat4 projection;
    mxMat4 modelview;
    mxMat4 transform;
    mxMat4 inverse;
    mxGLGetMatrix(MX_GL_PROJECTION, &projection);
    mxGLGetMatrix(MX_GL_MODELVIEW, &modelview);
    mxMat4Multiply(&transform, &projection, &modelview);
    if (mxMat4Inverse(&inverse, &transform) == nullptr || transform.mat[15] == 0.0f) {
        return GXPoint(viewPoint.x, glSize.height - viewPoint.y);
    }
    // Multiplying the scene origin (0, 0, 0, 1) by the transform leaves its last column, so
    // elements 14 and 15 are the origin's z and w. Their quotient is its depth in clip space,
    // hence the test for a zero element 15 above.
    const float zClip = transform.mat[14] / transform.mat[15];
    mxVec3 clip;
    mxVec3 glCoord;
    // Scales view coordinates to the range -1 to 1 and turns y upwards. In a 480 by 320 view the
    // point (120, 80) becomes (-0.5, 0.5), which the 2D projection's inverse takes to (120, 240).
    mxVec3Fill(&clip, 2.0f * viewPoint.x / glSize.width - 1.0f, 1.0f - 2.0f * viewPoint.y / glSize.height, zClip);
    mxVec3TransformCoord(&glCoord, &clip, &inverse);
    return GXPoint(glCoord.x, glCoord.y);
}

// ---- Scenes and running control ----

void GXDirector::runWithScene(GXScene* scene) {
    GX_ASSERT_ENGINE_THREAD();
    GX_ASSERT(scene != nullptr, "Argument must be non-nil");
    // The scene being replaced will get onExit() but no cleanup().
    m_bSendCleanupToScene = false;
    m_pobScenesStack->addObject(scene);
    m_pNextScene = scene;
    startAnimation();
}

void GXDirector::pause() {
    GX_ASSERT_ENGINE_THREAD();
    // A second pause() would otherwise save the paused interval of 0.25 s as the old one, and
    // resume() could not get back to the real rate.
    if (m_bPaused) return;
    m_dOldAnimationInterval = m_dAnimationInterval;
    setAnimationInterval(kPausedAnimationInterval);
    m_bPaused = true;
}

void GXDirector::resume() {
    GX_ASSERT_ENGINE_THREAD();
    if (!m_bPaused) return;
    setAnimationInterval(m_dOldAnimationInterval);
    // Moves the time base to now, so the time spent paused does not reach the scheduler as one
    // large delta.
    GXTime::gettimeofdayGX(m_pLastUpdate, nullptr);
    m_bPaused = false;
    m_fDeltaTime = 0.0f;
}

// Makes the queued scene the running one; m_pNextScene must not be null. When the incoming scene
// is a transition, the outgoing scene gets no exit calls here, and when the outgoing scene is a
// transition, the incoming one gets no enter calls here.
void GXDirector::setNextScene() {
    // Both tests must come before the swap below, which releases the old scene and clears
    // m_pNextScene.
    const bool runningIsTransition = dynamic_cast<GXTransitionScene*>(m_pRunningScene) != nullptr;
    const bool newIsTransition = dynamic_cast<GXTransitionScene*>(m_pNextScene) != nullptr;

    if (!newIsTransition && m_pRunningScene != nullptr) {
        m_pRunningScene->onExitTransitionDidStart();
        m_pRunningScene->onExit();
        if (m_bSendCleanupToScene) m_pRunningScene->cleanup();
    }
    // The scene stack still holds the incoming scene, so it survives until it is retained two
    // lines further on.
    GX_SAFE_RELEASE(m_pRunningScene);
    m_pRunningScene = m_pNextScene;
    m_pNextScene->retain();
    m_pNextScene = nullptr;

    if (!runningIsTransition && m_pRunningScene != nullptr) {
        m_pRunningScene->onEnter();
        m_pRunningScene->onEnterTransitionDidFinish();
    }
}

void GXDirector::calculateDeltaTime() {
    gx_timeval now{0, 0};
    if (GXTime::gettimeofdayGX(&now, nullptr) != 0) {
        m_fDeltaTime = 0.0f;
        // m_pLastUpdate is left alone when the clock fails, so the next successful reading covers
        // the whole gap.
        return;
    }
    if (m_bNextDeltaTimeZero) {
        m_fDeltaTime = 0.0f;
        m_bNextDeltaTimeZero = false;
    } else {
        // Seconds and microseconds are subtracted separately, and a negative microsecond part
        // corrects the seconds: from 10.9 s to 11.1 s is 1 + (-800000 / 1000000) = 0.2.
        m_fDeltaTime = static_cast<float>((now.tv_sec - m_pLastUpdate->tv_sec) +
                                          (now.tv_usec - m_pLastUpdate->tv_usec) / 1000000.0);
        // A clock that was set back would give a negative step, which is taken as 0.
        if (m_fDeltaTime < 0.0f) m_fDeltaTime = 0.0f;
    }
    *m_pLastUpdate = now;
}

void GXDirector::drawScene() {
    GX_ASSERT_ENGINE_THREAD();
    if (m_pobOpenGLView != nullptr) m_pobOpenGLView->beginFrame();
    calculateDeltaTime();
    // While paused only the scheduler is skipped. The delta is still measured, a queued scene is
    // still switched to, and the scene is still drawn.
    if (!m_bPaused) m_pScheduler->update(m_fDeltaTime);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Switching after the update means that a scene queued by a scheduled callback appears in this
    // same frame.
    if (m_pNextScene != nullptr) setNextScene();

    mxGLPushMatrix();
    if (m_pRunningScene != nullptr) m_pRunningScene->visit();
    if (m_pNotificationNode != nullptr) m_pNotificationNode->visit();
    if (m_bDisplayStats) showStats();
    mxGLPopMatrix();

    ++m_uTotalFrames;
    if (m_pobOpenGLView != nullptr) m_pobOpenGLView->swapBuffers();
    // Must follow swapBuffers(), so that the measured time includes the swap.
    if (m_bDisplayStats) calculateMPF();
}

// ---- Statistics ----

void GXDirector::createStatsLabel() {
    GX_ASSERT_ENGINE_THREAD();
    static constexpr const char* kFPSImagesKey = "gx_fps_images";
    if (m_pFPSLabel != nullptr && m_pSPFLabel != nullptr) {
        GX_SAFE_RELEASE_NULL(m_pFPSLabel);
        GX_SAFE_RELEASE_NULL(m_pSPFLabel);
        GX_SAFE_RELEASE_NULL(m_pDrawsLabel);
        // The new digits texture is stored under this same key further down, so the old entry is
        // removed first.
        GXTextureCache::sharedTextureCache()->removeTextureForKey(kFPSImagesKey);
        GXFileUtils::sharedFileUtils()->purgeCachedEntries();
    }

    const GXTexture2DPixelFormat currentFormat = GXTexture2D::getDefaultAlphaPixelFormat();
    GXTexture2D::setDefaultAlphaPixelFormat(kGXTexture2DPixelFormat_RGBA4444);

    auto* image = new GXImage();
    const unsigned char* png = gxStatsDigitsPNG();
    if (png == nullptr || !image->initWithImageData(png, gxStatsDigitsPNGLength())) {
        image->release();
        printLog("GXDirector: the statistics digits image cannot be decoded; no statistics labels");
        return;
    }
    GXTexture2D* texture = GXTextureCache::sharedTextureCache()->addUIImage(image, kFPSImagesKey);
    image->release();

    // The labels are laid out for a design height of 320. At a height of 640 the factor is 2,
    // which puts the seconds-per-frame label 34 points and the draw-call label 68 points above the
    // frame-rate label.
    const float factor = m_pobOpenGLView != nullptr ? m_pobOpenGLView->getDesignResolutionSize().height / 320.0f : 1.0f;
    auto makeLabel = [&](const char* text) -> GXLabelAtlas* {
        auto* label = new GXLabelAtlas();
        label->setIgnoreContentScaleFactor(true);
        if (!label->initWithString(text, texture, 12, 32, '.')) {
            label->release();
            return nullptr;
        }
        label->setScale(factor);
        return label;
    };
    m_pFPSLabel = makeLabel("00.0");
    m_pSPFLabel = makeLabel("0.000");
    m_pDrawsLabel = makeLabel("000");

    GXTexture2D::setDefaultAlphaPixelFormat(currentFormat);

    const GXPoint origin = getVisibleOrigin();
    if (m_pDrawsLabel != nullptr) m_pDrawsLabel->setPosition(GXPoint(0, 34 * factor) + origin);
    if (m_pSPFLabel != nullptr) m_pSPFLabel->setPosition(GXPoint(0, 17 * factor) + origin);
    if (m_pFPSLabel != nullptr) m_pFPSLabel->setPosition(origin);
}

const char* GXDirector::statsText(int which) const {
    switch (which) {
        case 0: return m_szFPS;
        case 1: return m_szSPF;
        case 2: return m_szDraws;
        default: return "";
    }
}

void GXDirector::showStats() {
    ++m_uFrames;
    m_fAccumDt += m_fDeltaTime;
    if (m_bDisplayStats) {
        // The texts change only after more than half a second of frames, which averages the rate.
        // At 0.04 s per frame that happens on the 13th frame: 13 / 0.52 gives "25.0".
        if (m_fAccumDt > 0.5f) {
            // This is the previous frame's value, because calculateMPF() runs after the labels are
            // drawn.
            formatStat(m_szSPF, "%.3f", static_cast<double>(m_fSecondsPerFrame));
            m_fFrameRate = static_cast<float>(m_uFrames) / m_fAccumDt;
            m_uFrames = 0;
            m_fAccumDt = 0.0f;
            formatStat(m_szFPS, "%.1f", static_cast<double>(m_fFrameRate));
            // Read before the labels are visited and reset after them, so the labels' own draw
            // calls stay out of the number.
            formatStat(m_szDraws, "%4lu", static_cast<unsigned long>(drawCallCount));
            if (m_pFPSLabel != nullptr && m_pSPFLabel != nullptr && m_pDrawsLabel != nullptr) {
                m_pSPFLabel->setString(m_szSPF);
                m_pFPSLabel->setString(m_szFPS);
                m_pDrawsLabel->setString(m_szDraws);
            }
        }
        if (m_pFPSLabel != nullptr && m_pSPFLabel != nullptr && m_pDrawsLabel != nullptr) {
            m_pDrawsLabel->visit();
            m_pFPSLabel->visit();
            m_pSPFLabel->visit();
        }
    }
    drawCallCount = 0;
}

// Measures the work of one frame, not the distance between frames. calculateDeltaTime() set
// m_pLastUpdate at the frame's start, so a frame begun at 10.000 s whose swap returns at 10.012 s
// gives 0.012, however long the wait for the next tick.
void GXDirector::calculateMPF() {
    gx_timeval now{0, 0};
    GXTime::gettimeofdayGX(&now, nullptr);
    m_fSecondsPerFrame =
        static_cast<float>((now.tv_sec - m_pLastUpdate->tv_sec) + (now.tv_usec - m_pLastUpdate->tv_usec) / 1000000.0);
}

// ---- Teardown ----

void GXDirector::purgeDirector() {
    GX_ASSERT_ENGINE_THREAD();
    // Callbacks and touch delegates go first, so that neither reaches nodes while the scene is
    // being taken down.
    m_pScheduler->unscheduleAll();
    m_pTouchDispatcher->removeAllDelegates();

    if (m_pRunningScene != nullptr) {
        m_pRunningScene->onExitTransitionDidStart();
        m_pRunningScene->onExit();
        m_pRunningScene->cleanup();
        m_pRunningScene->release();
    }
    m_pRunningScene = nullptr;
    m_pNextScene = nullptr;
    m_pobScenesStack->removeAllObjects();

    stopAnimation();

    // The labels were built on a texture from the texture cache, so they are released before that
    // cache is purged.
    GX_SAFE_RELEASE_NULL(m_pFPSLabel);
    GX_SAFE_RELEASE_NULL(m_pSPFLabel);
    GX_SAFE_RELEASE_NULL(m_pDrawsLabel);

    // A purge function must not register another one: growing the vector would invalidate this
    // loop's iterators.
    for (auto* purge : cachePurges()) purge();
    GXTextureCache::purgeSharedTextureCache();
    GXShaderCache::purgeSharedShaderCache();
    GXFileUtils::purgeFileUtils();
    GXConfiguration::purgeConfiguration();
    invalidateGLStateCache();

    if (m_pobOpenGLView != nullptr) {
        // The view outlives the director: it must not keep pointing at our dispatcher.
        if (m_pobOpenGLView->getTouchDelegate() == m_pTouchDispatcher) m_pobOpenGLView->setTouchDelegate(nullptr);
        m_pobOpenGLView->end();
    }
    m_pobOpenGLView = nullptr;

    // Gives up the reference held since construction. If it is the last one, the destructor runs
    // here, so no member may be touched afterwards.
    release();
}

// ---- GXDisplayLinkDirector ----

void GXDisplayLinkDirector::mainLoop() {
    GX_ASSERT_ENGINE_THREAD();
    if (m_bPurgeDirectorInNextLoop) {
        // Cleared before the purge because the director may no longer exist when purgeDirector()
        // returns. For the same reason this branch does not drain the pool; the destructor pops
        // it.
        m_bPurgeDirectorInNextLoop = false;
        purgeDirector();
    } else if (!m_bInvalid) {
        drawScene();
        // Draining after the frame keeps objects autoreleased during it alive until drawing is
        // done.
        GXPoolManager::sharedPoolManager()->pop();
    }
}

void GXDisplayLinkDirector::setAnimationInterval(double interval) {
    GX_ASSERT_ENGINE_THREAD();
    m_dAnimationInterval = interval;
    // A running animation is restarted so that the driver receives the new interval. A stopped one
    // stays stopped, and startAnimation() passes the stored interval on later.
    if (!m_bInvalid) {
        stopAnimation();
        startAnimation();
    }
}

void GXDisplayLinkDirector::startAnimation() {
    GX_ASSERT_ENGINE_THREAD();
    // Restarts the time base, so the first delta does not include the time before the start.
    GXTime::gettimeofdayGX(m_pLastUpdate, nullptr);
    m_bInvalid = false;
    GXDirectorCaller::sharedDirectorCaller()->setAnimationInterval(m_dAnimationInterval);
}

void GXDisplayLinkDirector::stopAnimation() {
    GX_ASSERT_ENGINE_THREAD();
    // Only the flag changes: the driver is not told, and mainLoop() ignores its ticks apart from a
    // requested purge.
    m_bInvalid = true;
}

}  // namespace gx
