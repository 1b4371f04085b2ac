#pragma once
// The view tree of the headless screens. A view keeps its geometry (centre, bounds and
// transform; the frame is derived), its look (alpha, hidden, colours, corner radius,
// border, shadow) and its ordered subviews, receives touches, runs gesture recognisers
// and describes its subtree as text. Main thread only.
//
// Threads: every class of platform::ui belongs to the main thread unless its header says
// otherwise; views, controls, view controllers, navigation and alerts check it in their
// mutators in debug and sanitizer builds (CORVINA_ASSERT_MAIN_THREAD).
//
// Subclasses (controls, scroll and table views) override layoutSubviews(), sizeThatFits(),
// className() and describeProperties().

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/views/Color.h"
#include "platform/ui/views/Geometry.h"
#include "platform/ui/views/Responder.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

class Animation;
class GestureRecognizer;
class ViewController;
class Window;
struct MotionTrack;  // Motion.h

// The animatable properties of a view.
enum class MotionProperty : uint8_t { Center, Bounds, Transform, Alpha };

// What a view shows of its geometry and alpha at one time (Motion.h has the in-between values).
struct MotionState {
    Point center;
    Rect bounds;
    AffineTransform transform;
    double alpha = 1;
};

class View : public Responder, public std::enable_shared_from_this<View> {
public:
    static std::shared_ptr<View> make(const Rect& frame = {});
    explicit View(const Rect& frame = {});
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Geometry -------------------------------------------------------------------------
    Rect frame() const;
    void setFrame(const Rect& frame);
    const Rect& bounds() const { return m_bounds; }
    void setBounds(const Rect& bounds);
    Point center() const { return m_center; }
    void setCenter(Point center);
    const AffineTransform& transform() const { return m_transform; }
    void setTransform(const AffineTransform& transform);
    // How the view follows its superview's size changes, as on the phone: the flexible parts
    // of each axis (margins, width, height) share the change in proportion to their sizes
    // (equally when they are all 0). None by default: the frame stays.
    enum Autoresizing : unsigned {
        FlexibleLeftMargin = 1,
        FlexibleWidth = 2,
        FlexibleRightMargin = 4,
        FlexibleTopMargin = 8,
        FlexibleHeight = 16,
        FlexibleBottomMargin = 32,
    };
    unsigned autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(unsigned mask) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_autoresizingMask = mask;
    }

    // Look -----------------------------------------------------------------------------
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    int tag() const { return m_tag; }
    void setTag(int tag) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_tag = tag;
    }
    const std::optional<Color>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<Color> color);
    bool clipsToBounds() const { return m_clipsToBounds; }
    void setClipsToBounds(bool clips) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_clipsToBounds = clips;
    }
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_userInteractionEnabled = enabled;
    }
    bool isExclusiveTouch() const { return m_exclusiveTouch; }
    void setExclusiveTouch(bool exclusive) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_exclusiveTouch = exclusive;
    }
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_opaque = opaque;
    }

    // Going back while this view is shown: a screen's own cancel button, a panel's or a
    // pop-up's close. The desktop's Escape key does it for the front-most shown view that has
    // one (DesktopBackAction). Empty by default; an empty action unsets it.
    void setWayBack(std::function<void()> wayBack);
    bool hasWayBack() const { return m_wayBack != nullptr; }
    void goBackWay() const;

    // What the phone kept on the view's layer.
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_cornerRadius = radius;
    }
    bool masksToBounds() const { return m_clipsToBounds; }
    void setMasksToBounds(bool masks) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_clipsToBounds = masks;
    }
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_borderWidth = width;
    }
    const Color& borderColor() const { return m_borderColor; }
    void setBorderColor(const Color& color) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_borderColor = color;
    }
    const Color& shadowColor() const { return m_shadowColor; }
    void setShadowColor(const Color& color) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_shadowColor = color;
    }
    Size shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(Size offset) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_shadowOffset = offset;
    }
    double shadowOpacity() const { return m_shadowOpacity; }
    void setShadowOpacity(double opacity) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_shadowOpacity = opacity;
    }
    double shadowRadius() const { return m_shadowRadius; }
    void setShadowRadius(double radius) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_shadowRadius = radius;
    }

    // Tree -----------------------------------------------------------------------------
    std::shared_ptr<View> superview() const { return m_superview.lock(); }
    const std::vector<std::shared_ptr<View>>& subviews() const { return m_subviews; }
    // The window this view is in, if any.
    std::shared_ptr<Window> window() const;
    // This view itself when it is a window (Window answers), else nullptr.
    virtual std::shared_ptr<Window> asWindow() const { return nullptr; }
    // Adding a view that has another superview moves it; adding a view to itself or to
    // one of its own subviews is refused (logged).
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubviewAtIndex(const std::shared_ptr<View>& view, size_t index);
    void insertSubviewAboveSubview(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void insertSubviewBelowSubview(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    void sendSubviewToBack(const std::shared_ptr<View>& view);
    void exchangeSubviewAtIndexWithSubviewAtIndex(size_t a, size_t b);
    void removeFromSuperview();
    bool isDescendantOfView(const View* view) const;
    // This view or the first descendant (depth first, in subview order) with `tag`.
    std::shared_ptr<View> viewWithTag(int tag);

    // Hooks for subclasses.
    virtual void willMoveToSuperview(View* /*newSuperview*/) {}
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View* /*subview*/) {}
    virtual void willRemoveSubview(View* /*subview*/) {}

    // Layout ---------------------------------------------------------------------------
    virtual void layoutSubviews() {}
    void setNeedsLayout();
    bool needsLayout() const { return m_needsLayout; }
    // Lays out this view and its subtree where needed, parents before children. Only the branches that hold a view
    // needing layout are walked.
    void layoutIfNeeded();
    void setNeedsDisplay() {}
    virtual Size sizeThatFits(Size size) const { return size.width > 0 || size.height > 0 ? bounds().size : Size{}; }
    void sizeToFit();

    // Coordinates (a null view means the root of this view's hierarchy) -----------------
    Point convertPointToView(Point point, const View* view) const;
    Point convertPointFromView(Point point, const View* view) const;
    Rect convertRectToView(const Rect& rect, const View* view) const;
    Rect convertRectFromView(const Rect& rect, const View* view) const;
    Point convertToSuperview(Point point) const;
    Point convertFromSuperview(Point point) const;

    // Touches --------------------------------------------------------------------------
    virtual bool pointInside(Point point) const;
    // The deepest visible, interactive view under `point` (in this view's coordinates).
    virtual std::shared_ptr<View> hitTest(Point point);
    Responder* nextResponder() const override;

    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return m_recognizers; }

    // Ends editing of the first responder when it is this view or inside it.
    bool endEditing(bool force);

    // Animations (see Animator) --------------------------------------------------------
    // Block animations: the changes made inside `animations` take effect at once in the model
    // values (the getters above, hit testing, the tree's text) while the screen shows them
    // going from the old values to the new ones over the duration (presentation()); the
    // completion runs on the main run loop once delay + duration have passed (finished
    // true), or soon after the animation is removed (finished false). A value set outside an
    // animation shows at once, ending the property's animation on this view.
    static void animateWithDurationAnimations(double duration, std::function<void()> animations);
    static void animateWithDurationAnimationsCompletion(double duration, std::function<void()> animations,
                                                        std::function<void(bool)> completion);
    static void animateWithDurationDelayOptionsAnimationsCompletion(double duration, double delay, unsigned options,
                                                                    std::function<void()> animations,
                                                                    std::function<void(bool)> completion);
    // Named begin/commit animations.
    static void beginAnimationsContext(std::string name);
    static void setAnimationDuration(double seconds);
    static void setAnimationDelay(double seconds);
    static void setAnimationCurve(int curve);
    static void setAnimationRepeatCount(double count);
    static void setAnimationRepeatAutoreverses(bool autoreverses);
    // The did-stop selector: called with the animation's name and whether it finished.
    static void setAnimationDidStopHandler(std::function<void(const std::string&, bool)> handler);
    static void commitAnimations();

    // Layer animations, by key; adding under a used key replaces (and stops) the old one.
    void addAnimationForKey(const std::shared_ptr<Animation>& animation, const std::string& key);
    std::shared_ptr<Animation> animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    void removeAnimationForKey(const std::string& key);
    // Stops every layer animation of this view and every block animation that changed it.
    void removeAllAnimations();
    // What the screen shows now (the program clock's time): the model's centre, bounds,
    // transform and alpha with the running animations laid over them.
    MotionState presentation() const;
    MotionState modelState() const;
    // Whether an animation may change what the screen shows of this view.
    bool isAnimating() const;

    // Text -----------------------------------------------------------------------------
    // The class name as the tree dump shows it.
    virtual std::string className() const { return "View"; }
    // One line per view, indented two blanks per level.
    std::string describe() const;
    // The view's own line (without indentation).
    std::string describeSelf() const;
    // Appends bytes that change whenever what the view draws of itself may change: its own
    // properties as they are (not as text) and its class's description. They are compared from one
    // frame to the next, never read; describeSelf says the same for a person, at many times the cost.
    void appendDrawnState(std::string& out) const;
    // Texts a test can search for (a label's text, a button's current title…).
    virtual std::vector<std::string> texts() const { return {}; }

    // Drawing ----------------------------------------------------------------------------
    // A picture the view draws for itself, stretched over its bounds above its background and
    // below its subviews (a bar's image, a video view's last frame); none by default.
    virtual std::shared_ptr<Image> drawnContent() const { return nullptr; }

    // The controller whose view this is, if any.
    std::shared_ptr<ViewController> viewController() const { return m_viewController.lock(); }

protected:
    // Appends " key=value" pairs beyond the common ones.
    virtual void describeProperties(std::string& /*out*/) const {}
    // Called when the bounds' size changes.
    virtual void boundsSizeChanged() {}

private:
    friend class Animator;
    friend class ViewController;
    friend class Window;
    void describeInto(std::string& out, int depth) const;
    void describeLine(std::string& out) const;
    void detach();
    void attach(const std::shared_ptr<View>& view, size_t index);
    void noteChanged();
    // Before a change of an animatable property (`differs`: the value changes).
    void willChange(MotionProperty property, bool differs);
    void addTrack(MotionTrack track);
    void dropTracks(uint64_t block);
    void resizeSubviews(Size old);
    void movedToWindow();
    Point toRoot(Point p) const;
    Point fromRoot(Point p) const;
    const View* root() const;

    std::weak_ptr<View> m_superview;
    std::vector<std::shared_ptr<View>> m_subviews;
    std::weak_ptr<ViewController> m_viewController;
    // The same controller as the next responder; the controller sets both.
    std::weak_ptr<Responder> m_controllerResponder;
    Point m_center;
    Rect m_bounds;
    AffineTransform m_transform;
    double m_alpha = 1;
    bool m_hidden = false;
    int m_tag = 0;
    std::optional<Color> m_backgroundColor;
    bool m_clipsToBounds = false;
    unsigned m_autoresizingMask = 0;
    bool m_userInteractionEnabled = true;
    bool m_exclusiveTouch = false;
    bool m_opaque = true;
    bool m_needsLayout = true;
    // Some view below needs layout: set up to the root as a view asks for it, and cleared as the layout walks down.
    // While set on a view, each of its superviews is marked too or is to be laid out itself (a view moved keeps its
    // mark, and its new superview is to be laid out), so the walk from the root reaches it.
    bool m_layoutBelow = false;
    double m_cornerRadius = 0;
    double m_borderWidth = 0;
    Color m_borderColor = Color::blackColor();
    Color m_shadowColor = Color::blackColor();
    Size m_shadowOffset{0, -3};
    double m_shadowOpacity = 0;
    double m_shadowRadius = 3;
    std::vector<std::shared_ptr<GestureRecognizer>> m_recognizers;
    std::map<std::string, std::shared_ptr<Animation>> m_animations;
    std::vector<MotionTrack> m_tracks;  // of the running block animations, one per property
    std::unique_ptr<std::function<void()>> m_wayBack;
};

// Typed search helpers.
template <typename T>
std::shared_ptr<T> viewAs(const std::shared_ptr<View>& view) {
    return std::dynamic_pointer_cast<T>(view);
}

}  // namespace platform::ui
