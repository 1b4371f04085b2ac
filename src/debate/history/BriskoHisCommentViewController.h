#pragma once
// The comment page of the past-debate screen: the comments of a topic, and the input bar for
// text and voice comments. The past-debate screen embeds its view under the tab strip, gives
// it the topic and the area, and shows or hides the input bar with the page. Main thread.

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/text/TextView.h"
#include "platform/ui/views/View.h"

#include <memory>

class Brisko;

// What the comment page may ask of the screen that embeds it; nothing so far.
class BriskoHisCommentViewControllerDelegate {
public:
    virtual ~BriskoHisCommentViewControllerDelegate() = default;
};

class BriskoHisCommentViewController : public platform::ui::ViewController {
public:
    static std::shared_ptr<BriskoHisCommentViewController> make();
    BriskoHisCommentViewController();
    ~BriskoHisCommentViewController() override;
    std::string className() const override { return "BriskoHisCommentViewController"; }

    void setBkItem(std::shared_ptr<Brisko> item) { m_bkItem = std::move(item); }
    const std::shared_ptr<Brisko>& bkItem() const { return m_bkItem; }
    void setDelegate(std::weak_ptr<BriskoHisCommentViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<BriskoHisCommentViewControllerDelegate> delegate() const { return m_delegate.lock(); }

    void viewDidLoad() override;
    // The area of the page inside the embedding screen's view.
    void setVFrame(const platform::ui::Rect& frame);
    const platform::ui::Rect& vFrame() const { return m_vFrame; }

    // The comment text; the embedding screen takes the keyboard from it.
    const std::shared_ptr<platform::ui::TextView>& inputTextView() const { return m_inputTextView; }
    // The input bar; the embedding screen shows and hides it.
    const std::shared_ptr<platform::ui::View>& toolbarView() const { return m_toolbarView; }

private:
    std::shared_ptr<Brisko> m_bkItem;
    std::weak_ptr<BriskoHisCommentViewControllerDelegate> m_delegate;
    platform::ui::Rect m_vFrame;
    std::shared_ptr<platform::ui::TextView> m_inputTextView;
    std::shared_ptr<platform::ui::View> m_toolbarView;
};
