#pragma once
// The room's colour-bar picker: the target person, a close button and two pages of eight
// colour bars from the session's list. A tap checks, on a worker thread of its own, the
// login, the send interval of the user's level and the target, and posts "SendColourBar"
// (a refusal as "DESC") to the room screen's send road. The checks of taps are serialised;
// the target is read from the person button on the main thread before the worker starts.

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/views/View.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ColourBar;
class ComboBoxView;
namespace platform::ui {
class Button;
class ImageView;
class Label;
class PageControl;
}  // namespace platform::ui

class ColorBarItemDelegate {
public:
    virtual ~ColorBarItemDelegate() = default;
    virtual void selectedColorBar(int position) = 0;
};

// One colour bar of the pages: its picture, its title and a transparent button tagged with
// the bar's position.
class ColorBarItem : public platform::ui::View {
public:
    static std::shared_ptr<ColorBarItem> initWithFrame(const platform::ui::Rect& frame);
    explicit ColorBarItem(const platform::ui::Rect& frame) : View(frame) {}
    void fill(const ColourBar& bar, int position);
    std::shared_ptr<ColorBarItemDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ColorBarItemDelegate> d) { m_delegate = std::move(d); }
    const std::shared_ptr<platform::ui::ImageView>& imageView() const { return m_imageView; }
    const std::shared_ptr<platform::ui::Label>& nameLable() const { return m_nameLable; }
    const std::shared_ptr<platform::ui::Button>& btnSelected() const { return m_btnSelected; }
    std::string className() const override { return "ColorBarItem"; }

private:
    void build();
    std::weak_ptr<ColorBarItemDelegate> m_delegate;
    std::shared_ptr<platform::ui::ImageView> m_imageView;
    std::shared_ptr<platform::ui::Label> m_nameLable;
    std::shared_ptr<platform::ui::Button> m_btnSelected;
};

class ColorBarViewDelegate {
public:
    virtual ~ColorBarViewDelegate() = default;
    virtual void creatPeopleViewFromColorView() = 0;
    virtual void colorDownFromColorView() = 0;
};

class ColorBarView : public platform::ui::View, public ColorBarItemDelegate, public platform::ui::ScrollViewDelegate {
public:
    static constexpr double kHeight = 184;
    static std::shared_ptr<ColorBarView> initWithFrame(const platform::ui::Rect& frame);
    explicit ColorBarView(const platform::ui::Rect& frame);
    ~ColorBarView() override;

    std::shared_ptr<ColorBarViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ColorBarViewDelegate> d) { m_delegate = std::move(d); }

    const std::shared_ptr<platform::ui::Button>& people_select_btn() const { return m_peopleSelectBtn; }
    const std::shared_ptr<platform::ui::Button>& close_btn() const { return m_closeBtn; }
    const std::shared_ptr<platform::ui::ScrollView>& colorSroll() const { return m_colorScroll; }
    const std::shared_ptr<platform::ui::PageControl>& pageControl() const { return m_pageControl; }
    const std::vector<std::shared_ptr<ColorBarItem>>& items() const { return m_items; }
    // A slot that no part of the room fills.
    const std::shared_ptr<ComboBoxView>& combox() const { return m_combox; }
    long lastSendColorBarTime() const;

    // Fills the pages from the session's colour-bar list.
    void setcoclorItems();
    void setColourBarItems(const std::vector<std::shared_ptr<ColourBar>>& bars);
    void updatePeopleNameOfColourBar(const platform::Notification& notification);
    // Main thread: reads the target and starts the worker.
    void selectedColorBar(int position) override;
    // The worker's check and post (any thread; serialised).
    void sendNotificationOfSelectedColourBarOnThread(const std::string& position, int targetTag,
                                                     const std::string& targetName);
    void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;
    std::string className() const override { return "ColorBarView"; }

private:
    void build();
    void buildAddresseeRow(double width);
    void buildPages(double width);
    struct SendState {
        std::mutex mutex;
        long lastSendColorBarTime = 0;
    };
    std::weak_ptr<ColorBarViewDelegate> m_delegate;
    std::shared_ptr<platform::ui::Label> m_clabel;
    std::shared_ptr<platform::ui::Button> m_peopleSelectBtn, m_closeBtn;
    std::shared_ptr<platform::ui::ScrollView> m_colorScroll;
    std::shared_ptr<platform::ui::PageControl> m_pageControl;
    std::shared_ptr<ComboBoxView> m_combox;
    std::vector<std::shared_ptr<ColorBarItem>> m_items;
    std::vector<std::shared_ptr<platform::ui::View>> m_pages;
    // Shared with the workers, which may outlive the picker.
    std::shared_ptr<SendState> m_sendState = std::make_shared<SendState>();
};
