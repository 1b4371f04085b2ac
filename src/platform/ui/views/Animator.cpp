/*
 * Runs block and layer animations on the main run loop. A block is opened on a stack, collects the
 * views changed while it is innermost, and on closing turns the difference between their earlier
 * shown values and their new model values into tracks that share one timing. A delayed call then
 * drops the tracks and reports the end. Layer animations are held weakly and report to their
 * delegates through the run loop. Views must announce a change before making it, or the starting
 * values are lost.
 */
#include "platform/ui/views/Animator.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/views/Animation.h"
#include "platform/ui/views/View.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace platform::ui {

namespace {
// Names a block's end call in the run loop; start and cancelBlocksOf must build the same tag for
// the cancel to find it.
std::string blockTag(uint64_t id) { return "block-" + std::to_string(id); }
}  // namespace

Animator& Animator::shared() {
    static Animator* animator = new Animator();  // lives for the process; run-loop calls refer to it
    return *animator;
}

void Animator::runBlock(double duration, double delay, unsigned options, const std::function<void()>& animations,
                        std::function<void(bool)> completion) {
    auto block = std::make_unique<Block>();
    block->duration = std::max(0.0, duration);
    block->delay = std::max(0.0, delay);
    block->forever = (options & kOptionRepeat) != 0;
    block->autoreverses = (options & kOptionAutoreverse) != 0;
    // Options 0x20010 give curve 2 from bits 16 and 17, and reversing from bit 4.
    block->curve = static_cast<int>((options >> kCurveShift) & 3u);
    block->completion = std::move(completion);
    m_open.push_back(std::move(block));
    // Runs synchronously while the block is on top of the stack, so changes made here join it. A
    // nested block pushes and pops its own entry, which leaves this one on top again afterwards.
    if (animations) animations();
    std::unique_ptr<Block> done = std::move(m_open.back());
    m_open.pop_back();
    start(std::move(done));
}

void Animator::begin(std::string name) {
    auto block = std::make_unique<Block>();
    block->name = std::move(name);
    m_open.push_back(std::move(block));
}

// Like the setters below, this acts on the innermost open block and is ignored when none is open.
void Animator::setDuration(double s) {
    if (!m_open.empty()) m_open.back()->duration = std::max(0.0, s);
}
void Animator::setDelay(double s) {
    if (!m_open.empty()) m_open.back()->delay = std::max(0.0, s);
}
void Animator::setRepeatCount(double n) {
    if (!m_open.empty()) m_open.back()->repeatCount = n;
}
void Animator::setAutoreverses(bool on) {
    if (!m_open.empty()) m_open.back()->autoreverses = on;
}
void Animator::setCurve(int curve) {
    if (!m_open.empty()) m_open.back()->curve = curve;
}
void Animator::setStopHandler(std::function<void(const std::string&, bool)> handler) {
    if (!m_open.empty()) m_open.back()->stopHandler = std::move(handler);
}

void Animator::commit() {
    if (m_open.empty()) {
        platform::log("commitAnimations without beginAnimations");
        return;
    }
    // The innermost block closes first. It leaves the stack before it starts, so later changes no
    // longer join it.
    std::unique_ptr<Block> done = std::move(m_open.back());
    m_open.pop_back();
    start(std::move(done));
}

void Animator::noteChange(View& view, std::optional<MotionProperty> property) {
    if (m_open.empty()) return;
    Block& block = *m_open.back();
    const View* p = &view;
    auto it = std::find_if(block.views.begin(), block.views.end(),
                           [p](const std::weak_ptr<View>& w) { return w.lock().get() == p; });
    size_t index = static_cast<size_t>(it - block.views.begin());
    if (it == block.views.end()) {
        auto self = view.weak_from_this().lock();
        if (!self) return;  // a view being built or torn down: nothing to show moving
        block.views.push_back(self);
        // Taken once, on the view's first change in this block. The shown values, not the model
        // values, let a new block continue from where a running animation has brought the view.
        block.before.push_back(view.presentation());
        block.changed.push_back(0);
        index = block.views.size() - 1;
    }
    // A change without a property leaves the bits at 0: the view gets no track for it but still
    // belongs to the block, so cancelBlocksOf finds it.
    if (property) block.changed[index] |= 1u << static_cast<unsigned>(*property);
}

void Animator::start(std::unique_ptr<Block> block) {
    const uint64_t id = m_nextId++;
    block->id = id;
    double repeats = block->repeatCount > 0 ? block->repeatCount : 1;
    if (!std::isfinite(repeats) || repeats >= 1e9) block->forever = true;
    // With delay 0.5, duration 0.2, three repeats and reversing this is 0.5 + 0.2 * 3 * 2 = 1.7
    // seconds. A repeat count of zero or less plays once.
    const double total = block->delay + block->duration * repeats * (block->autoreverses ? 2 : 1);
    const bool forever = block->forever;
    // Must come after forever is settled, since the timing copies it, and before the next line,
    // which reads the moves flag set here.
    addTracks(*block);
    if (block->moves) tellMotion(block->delay);
    m_running.push_back(std::move(block));
    if (forever) return;  // ends only when removed
    // The call carries the id, not a pointer, so it does no harm if the block has gone by then.
    // Even a block of zero length ends through the run loop, not inside the call that started it.
    RunLoop::main().performAfter(
        secondsToNanos(total), [this, id] { finish(id, true); }, this, blockTag(id));
}

void Animator::finish(uint64_t id, bool finished) {
    auto it = std::find_if(m_running.begin(), m_running.end(), [id](const auto& b) { return b->id == id; });
    // Already ended, for instance when a view was cancelled twice before the run loop got to the
    // first call.
    if (it == m_running.end()) return;
    std::unique_ptr<Block> block = std::move(*it);
    // The block leaves the list and its tracks are dropped before the handlers run, so these may
    // start or cancel animations and see this one as over.
    m_running.erase(it);
    dropTracks(*block);
    if (block->completion) block->completion(finished);
    if (block->stopHandler) block->stopHandler(block->name, finished);
}

void Animator::tellMotion(double delay) {
    if (!m_motionObserver) return;
    if (delay <= 0) {
        m_motionObserver();
        return;
    }
    // Nothing moves before the delay has passed: the observer hears of it then.
    RunLoop::main().performAfter(
        secondsToNanos(delay),
        [this] {
            // Tested again because the observer may have been removed during the delay.
            if (m_motionObserver) m_motionObserver();
        },
        this, "motion");
}

void Animator::addTracks(Block& block) {
    // Without a duration there is nothing to interpolate: the views show their model values at
    // once, and only the end is still reported.
    if (block.views.empty() || !(block.duration > 0)) return;
    auto timing = std::make_shared<MotionTiming>();
    block.timing = timing;
    timing->start = Clock::now();
    timing->delay = block.delay;
    timing->duration = block.duration;
    timing->repeatCount = block.repeatCount;
    timing->autoreverses = block.autoreverses;
    timing->forever = block.forever;
    timing->curve = TimingCurve::ofBlockCurve(block.curve);
    for (size_t i = 0; i < block.views.size(); ++i) {
        auto view = block.views[i].lock();
        if (!view || block.changed[i] == 0) continue;
        // The block's changes have been made by now, so the model state is where the tracks end.
        const MotionState now = view->modelState();
        for (const MotionProperty property :
             {MotionProperty::Center, MotionProperty::Bounds, MotionProperty::Transform, MotionProperty::Alpha}) {
            if ((block.changed[i] & (1u << static_cast<unsigned>(property))) == 0) continue;
            AnimationValue from = motion::valueOf(block.before[i], property);
            AnimationValue to = motion::valueOf(now, property);
            // A property set to the value already shown gets no track, so it does not make the
            // block count as moving.
            if (from == to) continue;
            view->addTrack(MotionTrack{block.id, property, std::move(from), std::move(to), timing});
            block.moves = true;
        }
    }
}

void Animator::dropTracks(Block& block) {
    // Clearing the flag makes a second call harmless: cancelBlocksOf drops the tracks first and
    // finish comes here again later.
    if (!block.moves) return;
    block.moves = false;
    for (const auto& weak : block.views)
        if (auto view = weak.lock()) view->dropTracks(block.id);
}

bool Animator::isMoving(bool orWillMove) {
    // Blocks that repeat for ever on views that are all gone end here, unheard.
    std::erase_if(m_running, [](const std::unique_ptr<Block>& b) {
        // An empty list of views also satisfies none_of, so an endless block that captured no view
        // goes too.
        return b->forever && std::none_of(b->views.begin(), b->views.end(),
                                          [](const std::weak_ptr<View>& w) { return !w.expired(); });
    });
    // A block moves once its delay has passed, and only views in a window show it.
    const Nanos now = Clock::now();
    const bool blocks = std::any_of(m_running.begin(), m_running.end(), [now, orWillMove](const auto& b) {
        return b->moves && b->timing && (orWillMove || b->timing->hasBegun(now)) &&
               std::any_of(b->views.begin(), b->views.end(), [](const std::weak_ptr<View>& w) {
                   auto v = w.lock();
                   return v && v->window();
               });
    });
    if (blocks) return true;
    // Stopped animations are only marked as not running; their entries, and those of destroyed
    // ones, are swept out here and when the next one starts.
    std::erase_if(m_layers, [](const std::weak_ptr<Animation>& w) {
        auto a = w.lock();
        return !a || !a->m_running;
    });
    return std::any_of(m_layers.begin(), m_layers.end(), [now, orWillMove](const std::weak_ptr<Animation>& w) {
        auto a = w.lock();
        return a && (orWillMove || now - a->m_addedAt >= secondsToNanos(std::max(0.0, a->beginTime())));
    });
}

bool Animator::isMovingToAnEnd() const {
    const Nanos now = Clock::now();
    return std::any_of(m_running.begin(), m_running.end(), [now](const auto& b) {
        // Unlike isMoving this leaves out layer animations and endless blocks, and removes nothing
        // from the lists.
        return b->moves && b->timing && !b->forever && b->timing->hasBegun(now) &&
               std::any_of(b->views.begin(), b->views.end(), [](const std::weak_ptr<View>& w) {
                   auto v = w.lock();
                   return v && v->window();
               });
    });
}

void Animator::cancelBlocksOf(const View& view) {
    for (const auto& block : m_running) {
        const bool touches = std::any_of(block->views.begin(), block->views.end(),
                                         [&view](const std::weak_ptr<View>& w) { return w.lock().get() == &view; });
        if (!touches) continue;
        const uint64_t id = block->id;
        dropTracks(*block);  // the model values show at once
        // Otherwise the timed end might run first and report the block as finished. The tag limits
        // the cancel to this block.
        RunLoop::main().cancelPerforms(this, blockTag(id));
        // Deferred because finish erases from m_running, which this loop is walking, and because
        // completion handlers should not run inside the caller.
        RunLoop::main().perform([this, id] { finish(id, false); });
    }
}

void Animator::startLayerAnimation(View& view, const std::shared_ptr<Animation>& animation, const std::string& key) {
    animation->m_running = true;
    animation->m_addedAt = Clock::now();
    std::erase_if(m_layers, [](const std::weak_ptr<Animation>& w) {
        auto a = w.lock();
        return !a || !a->m_running;
    });
    m_layers.push_back(animation);
    tellMotion(animation->beginTime());
    std::weak_ptr<Animation> weakAnimation = animation;
    // The view must already be owned by a shared_ptr, or shared_from_this throws.
    std::weak_ptr<View> weakView = std::static_pointer_cast<View>(view.shared_from_this());
    // The delegate hears of the start on a later turn of the run loop, and not at all if the
    // animation is stopped before that. The weak pointer does not keep the animation alive.
    RunLoop::main().perform([weakAnimation] {
        auto a = weakAnimation.lock();
        if (!a || !a->m_running) return;
        if (auto d = a->delegate()) d->animationDidStart(*a);
    });
    const double total = animation->totalTime();
    // An endless animation gets no end call; it runs until stopLayerAnimation or its destruction.
    if (!std::isfinite(total)) return;
    RunLoop::main().performAfter(
        secondsToNanos(total),
        [weakAnimation, weakView, key] {
            auto a = weakAnimation.lock();
            if (!a || !a->m_running) return;
            a->m_running = false;
            auto v = weakView.lock();
            // The key may hold another animation by now; only this one may be removed.
            if (v && a->isRemovedOnCompletion() && v->animationForKey(key) == a) v->m_animations.erase(key);
            if (auto d = a->delegate()) d->animationDidStopFinished(*a, true);
        },
        animation.get(), "layer");
}

void Animator::stopLayerAnimation(const std::shared_ptr<Animation>& animation) {
    // The running flag makes the stop message come once, whether the end or a stop arrives first.
    if (!animation || !animation->m_running) return;
    animation->m_running = false;
    RunLoop::main().cancelPerforms(animation.get());
    // Holds a strong pointer, so the animation lives until its delegate has been told, even if the
    // view lets go of it now.
    RunLoop::main().perform([animation] {
        if (auto d = animation->delegate()) d->animationDidStopFinished(*animation, false);
    });
}

}  // namespace platform::ui
