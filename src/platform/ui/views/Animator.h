#pragma once
// Keeps the running animations: block animations (with the views they changed and the tracks
// of the properties they move, Motion.h) and layer animations. Time comes from the main run
// loop under the installed clock.

#include "platform/ui/views/Motion.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

class Animation;
class View;

class Animator {
public:
    static Animator& shared();

    // Options of block animations; the curve is (options >> kCurveShift) & 3 (TimingCurve).
    static constexpr unsigned kOptionRepeat = 1u << 3;
    static constexpr unsigned kOptionAutoreverse = 1u << 4;
    static constexpr unsigned kCurveShift = 16;

    // Block animations ----------------------------------------------------------------
    void runBlock(double duration, double delay, unsigned options, const std::function<void()>& animations,
                  std::function<void(bool)> completion);
    void begin(std::string name);
    void setDuration(double s);
    void setDelay(double s);
    void setRepeatCount(double n);
    void setAutoreverses(bool on);
    void setCurve(int curve);
    void setStopHandler(std::function<void(const std::string&, bool)> handler);
    void commit();
    // A view's animatable property is about to change (`property`; none for one that does not
    // move, a colour): inside an animation block the view joins it, its shown values kept as
    // where the block's tracks start.
    void noteChange(View& view, std::optional<MotionProperty> property);
    bool isCapturing() const { return !m_open.empty(); }

    // Layer animations ----------------------------------------------------------------
    void startLayerAnimation(View& view, const std::shared_ptr<Animation>& animation, const std::string& key);
    void stopLayerAnimation(const std::shared_ptr<Animation>& animation);

    // Stops the block animations that changed `view` (completion with finished false).
    void cancelBlocksOf(const View& view);
    size_t runningBlockCount() const { return m_running.size(); }
    // Whether a running animation moves something on the screen now (a block with tracks on a
    // view in a window, a layer animation, each past its delay): the window keeps drawing
    // frames while one does. `orWillMove`: also one still waiting out its delay.
    bool isMoving(bool orWillMove = false);
    // Whether a block animation that comes to an end (not one repeating for ever) is moving a
    // view in a window, past its delay: a picture taken now would show the view part way. (One
    // still waiting out its delay shows the view at rest until then.)
    bool isMovingToAnEnd() const;
    // Told whenever an animation that moves something begins to move, after its delay (the
    // window starts its frames); one observer, none to stop.
    void setMotionObserver(std::function<void()> observer) { m_motionObserver = std::move(observer); }

private:
    struct Block {
        uint64_t id = 0;
        std::string name;
        double duration = 0.2;
        double delay = 0;
        double repeatCount = 0;
        bool autoreverses = false;
        bool forever = false;
        int curve = 0;
        bool moves = false;  // it has tracks
        std::shared_ptr<const MotionTiming> timing;
        std::vector<std::weak_ptr<View>> views;
        // Per view (same order): the shown values before the block changed it, and the
        // properties it changed (bits of MotionProperty).
        std::vector<MotionState> before;
        std::vector<unsigned> changed;
        std::function<void(bool)> completion;
        std::function<void(const std::string&, bool)> stopHandler;
    };
    void start(std::unique_ptr<Block> block);
    void addTracks(Block& block);
    void tellMotion(double delay);
    void dropTracks(Block& block);
    void finish(uint64_t id, bool finished);

    uint64_t m_nextId = 1;
    std::vector<std::unique_ptr<Block>> m_open;      // being described (nested begin/commit)
    std::vector<std::unique_ptr<Block>> m_running;   // waiting for their end
    std::vector<std::weak_ptr<Animation>> m_layers;  // layer animations started
    std::function<void()> m_motionObserver;
};

}  // namespace platform::ui
