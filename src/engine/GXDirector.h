#pragma once
// The engine's one controller of time and drawing. It owns the scheduler, the action
// manager, the touch and keypad dispatchers and the accelerometer front; it holds the GL
// view, the window size in points, the projection, the scene stack and the running scene.
// Once per display refresh (mainLoop, called by the display-link driver) it runs one frame:
// time step, scheduled updates and actions, a visit of the running scene, buffer swap, and
// the drain of the autorelease pool. Paused, it draws 4 times a second without stepping the
// scheduler. Main thread only.
//
// Threads: every class of the engine belongs to the main thread unless its header says
// otherwise (its start may be lent to a worker: GXEngineThread.h); the director, the scheduler
// and node child changes check it in debug and sanitizer builds (GX_ASSERT_ENGINE_THREAD).

#include "engine/GXGeometry.h"
#include "engine/GXObject.h"
#include "engine/GXTypeInfo.h"
#include "engine/platform/GXEngineThread.h"

namespace gx {

class GXAccelerometer;
class GXActionManager;
class GXArray;
class GXEGLView;
class GXKeypadDispatcher;
class GXLabelAtlas;
class GXNode;
class GXScene;
class GXScheduler;
class GXTouchDispatcher;
struct gx_timeval;

// 0 two-dimensional (orthographic), 1 three-dimensional (perspective), 2 by the delegate.
enum GXDirectorProjection {
    kGXDirectorProjection2D = 0,
    kGXDirectorProjection3D = 1,
    kGXDirectorProjectionCustom = 2,
    kGXDirectorProjectionDefault = kGXDirectorProjection3D,
};

// Sets the projection matrix when the projection is custom.
class GXDirectorDelegate {
public:
    virtual void updateProjection() = 0;

protected:
    ~GXDirectorDelegate() = default;
};

class GXDirector : public GXObject, public TypeInfo {
public:
    // The one director, built and initialised on the first call (a GXDisplayLinkDirector).
    static GXDirector* sharedDirector();

    ~GXDirector() override;
    virtual bool init();
    long getClassTypeInfo() override;

    // Seconds per frame asked of the display-link driver.
    virtual void setAnimationInterval(double interval) = 0;
    virtual void stopAnimation() = 0;
    virtual void startAnimation() = 0;
    // One display-link tick.
    virtual void mainLoop() = 0;

    virtual GXScheduler* getScheduler();
    virtual void setScheduler(GXScheduler* scheduler);
    virtual GXActionManager* getActionManager();
    virtual void setActionManager(GXActionManager* actionManager);
    virtual GXTouchDispatcher* getTouchDispatcher();
    virtual void setTouchDispatcher(GXTouchDispatcher* touchDispatcher);
    virtual GXKeypadDispatcher* getKeypadDispatcher();
    virtual void setKeypadDispatcher(GXKeypadDispatcher* keypadDispatcher);
    virtual GXAccelerometer* getAccelerometer();
    virtual void setAccelerometer(GXAccelerometer* accelerometer);
    // Seconds since the previous frame, as passed to the scheduler.
    virtual float getDeltaTime();

    GXScene* getRunningScene() const { return m_pRunningScene; }
    double getAnimationInterval() const { return m_dAnimationInterval; }
    bool isDisplayStats() const { return m_bDisplayStats; }
    void setDisplayStats(bool displayStats) {
        GX_ASSERT_ENGINE_THREAD();
        m_bDisplayStats = displayStats;
    }
    float getSecondsPerFrame() const { return m_fSecondsPerFrame; }
    float getFrameRate() const { return m_fFrameRate; }
    unsigned int getTotalFrames() const { return m_uTotalFrames; }
    bool isPaused() const { return m_bPaused; }
    bool isSendCleanupToScene() const { return m_bSendCleanupToScene; }
    GXNode* getNotificationNode() const { return m_pNotificationNode; }
    void setNotificationNode(GXNode* node);
    GXDirectorDelegate* getDelegate() const { return m_pProjectionDelegate; }
    void setDelegate(GXDirectorDelegate* delegate) {
        GX_ASSERT_ENGINE_THREAD();
        m_pProjectionDelegate = delegate;
    }
    // The next frame's delta is taken as 0.
    void setNextDeltaTimeZero(bool zero) {
        GX_ASSERT_ENGINE_THREAD();
        m_bNextDeltaTimeZero = zero;
    }

    GXEGLView* getOpenGLView() const { return m_pobOpenGLView; }
    // Gathers the GL capabilities, takes the view's design size as the window size, builds
    // the statistics labels, sets the GL defaults and installs the touch dispatcher.
    void setOpenGLView(GXEGLView* view);

    const GXSize& getWinSize() const { return m_obWinSizeInPoints; }
    GXSize getWinSizeInPixels() const;
    float getContentScaleFactor() const { return m_fContentScaleFactor; }
    // Points to pixels; 1 unless changed. Only a positive, finite factor is taken.
    void setContentScaleFactor(float scaleFactor);
    // The GL view's visible size and origin; zero without a view.
    GXSize getVisibleSize() const;
    GXPoint getVisibleOrigin() const;

    // Queues the scene (retained on the scene stack) and starts the animation; the next drawn
    // frame switches to it.
    void runWithScene(GXScene* scene);
    // Saves the interval and draws at 4 frames per second without stepping the scheduler.
    void pause();
    // Back to the saved interval; the next delta counts from this moment.
    void resume();

    // One frame.
    void drawScene();
    // Blending (one, one minus source alpha) on, depth test off, the projection, black clear.
    void setGLDefaultValues();
    int getProjection() const { return m_eProjection; }
    void setProjection(int projection);
    // A point of the view (origin top left, y down) in the scene's GL coordinates.
    GXPoint convertToGL(const GXPoint& viewPoint);

    // (Re)builds the three statistics labels from the built-in digits image, scaled to the
    // design height; without a decodable image there are none and showStats() only counts.
    void createStatsLabel();
    // The statistics texts as last formatted: 0 frames per second, 1 seconds per frame,
    // 2 draw calls.
    const char* statsText(int which) const;

    // Tears everything down and destroys the director (next sharedDirector() builds anew).
    void purgeDirector();
    // The next mainLoop purges the director instead of drawing.
    void setPurgeDirectorInNextLoop() {
        GX_ASSERT_ENGINE_THREAD();
        m_bPurgeDirectorInNextLoop = true;
    }

    // Shared caches made by other parts of the engine register how to purge them; the
    // director purges them, in registration order, before the texture cache. Registering a
    // function twice keeps one entry.
    static void registerCachePurge(void (*purge)());

protected:
    GXDirector();
    void setNextScene();
    void calculateDeltaTime();
    void showStats();
    void calculateMPF();
    void installHooks();
    // Frame rate, statistics, projection and texture formats from the configuration.
    void readConfiguration();

    GXScheduler* m_pScheduler = nullptr;
    GXActionManager* m_pActionManager = nullptr;
    GXTouchDispatcher* m_pTouchDispatcher = nullptr;
    GXKeypadDispatcher* m_pKeypadDispatcher = nullptr;
    GXAccelerometer* m_pAccelerometer = nullptr;
    float m_fDeltaTime = 0.0f;
    bool m_bPurgeDirectorInNextLoop = false;
    GXEGLView* m_pobOpenGLView = nullptr;
    double m_dAnimationInterval = 1.0 / 60.0;
    double m_dOldAnimationInterval = 1.0 / 60.0;
    bool m_bDisplayStats = false;
    float m_fAccumDt = 0.0f;
    float m_fFrameRate = 0.0f;
    GXLabelAtlas* m_pFPSLabel = nullptr;
    GXLabelAtlas* m_pSPFLabel = nullptr;
    GXLabelAtlas* m_pDrawsLabel = nullptr;
    bool m_bPaused = false;
    unsigned int m_uTotalFrames = 0;
    unsigned int m_uFrames = 0;
    float m_fSecondsPerFrame = 0.0f;
    GXScene* m_pRunningScene = nullptr;
    GXScene* m_pNextScene = nullptr;
    bool m_bSendCleanupToScene = false;
    GXArray* m_pobScenesStack = nullptr;
    gx_timeval* m_pLastUpdate = nullptr;
    bool m_bNextDeltaTimeZero = false;
    int m_eProjection = kGXDirectorProjectionDefault;
    GXSize m_obWinSizeInPoints;
    float m_fContentScaleFactor = 1.0f;
    // Scratch text of the statistics labels; always written with a bound.
    static constexpr int kStatsTextSize = 10;
    char m_szFPS[kStatsTextSize] = {};
    char m_szSPF[kStatsTextSize] = {};
    char m_szDraws[kStatsTextSize] = {};
    GXNode* m_pNotificationNode = nullptr;
    GXDirectorDelegate* m_pProjectionDelegate = nullptr;
    bool m_bPoolPushed = false;
};

// The director driven by the platform's display link.
class GXDisplayLinkDirector : public GXDirector {
public:
    GXDisplayLinkDirector() = default;

    void mainLoop() override;
    void setAnimationInterval(double interval) override;
    void startAnimation() override;
    void stopAnimation() override;
    // True while the animation is stopped: ticks then do nothing.
    bool isInvalid() const { return m_bInvalid; }

protected:
    bool m_bInvalid = false;
};

}  // namespace gx
