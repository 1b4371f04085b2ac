#pragma once
// Keeps the running animations: block animations (with the views they changed) and layer
// animations. Time comes from the main run loop under the installed clock.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class Animation;
class View;

class Animator {
public:
    static Animator& shared();

    // Options of block animations.
    static constexpr unsigned kOptionRepeat = 1u << 3;
    static constexpr unsigned kOptionAutoreverse = 1u << 4;

    // Block animations ----------------------------------------------------------------
    void runBlock(double duration, double delay, unsigned options, const std::function<void()>& animations,
                  std::function<void(bool)> completion);
    void begin(std::string name);
    void setDuration(double s);
    void setDelay(double s);
    void setRepeatCount(double n);
    void setAutoreverses(bool on);
    void setStopHandler(std::function<void(const std::string&, bool)> handler);
    void commit();
    // A view's animatable property changed: inside an animation block it joins it.
    void noteChange(View& view);
    bool isCapturing() const { return !m_open.empty(); }

    // Layer animations ----------------------------------------------------------------
    void startLayerAnimation(View& view, const std::shared_ptr<Animation>& animation, const std::string& key);
    void stopLayerAnimation(const std::shared_ptr<Animation>& animation);

    // Stops the block animations that changed `view` (completion with finished false).
    void cancelBlocksOf(const View& view);
    size_t runningBlockCount() const { return m_running.size(); }

private:
    struct Block {
        uint64_t id = 0;
        std::string name;
        double duration = 0.2;
        double delay = 0;
        double repeatCount = 0;
        bool autoreverses = false;
        bool forever = false;
        std::vector<std::weak_ptr<View>> views;
        std::function<void(bool)> completion;
        std::function<void(const std::string&, bool)> stopHandler;
    };
    void start(std::unique_ptr<Block> block);
    void finish(uint64_t id, bool finished);

    uint64_t m_nextId = 1;
    std::vector<std::unique_ptr<Block>> m_open;     // being described (nested begin/commit)
    std::vector<std::unique_ptr<Block>> m_running;  // waiting for their end
};

}  // namespace platform::ui
