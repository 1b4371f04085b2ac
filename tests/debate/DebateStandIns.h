#pragma once
// Stand-ins the debate screens' tests share for screens made by name that live elsewhere: the
// online-users panel (its visibility only) and the past-debate screen (keeps the topic given),
// with a fixture's part that registers both.

#include "debate/IBriskoHistoryController.h"
#include "debate/models/Brisko.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/View.h"
#include "shell/IOnlineUsers.h"
#include "shell/ScreenRegistry.h"

#include <memory>
#include <string>
#include <vector>

namespace debatetest {

class PanelStandIn : public platform::ui::ViewController, public IOnlineUsers {
public:
    std::shared_ptr<platform::ui::View> view() override {
        if (!m_view) m_view = platform::ui::View::make({0, 0, 200, 300});
        return m_view;
    }
    void setVisible(bool visible) override { m_hidden = !visible; }
    bool isHidden() const override { return m_hidden; }
    std::string className() const override { return "OnlineUsers"; }

private:
    bool m_hidden = true;
    std::shared_ptr<platform::ui::View> m_view;
};

class HistoryStandIn : public platform::ui::ViewController, public IBriskoHistoryController {
public:
    void setBkItem(std::shared_ptr<Brisko> item) override { topic = std::move(item); }
    std::string className() const override { return "BriskoHistoryController"; }
    std::shared_ptr<Brisko> topic;
};

// A fixture's part: registers both stand-ins on construction and keeps the ones made.
struct PanelAndHistoryStandIns {
    std::vector<std::shared_ptr<PanelStandIn>> panels;
    std::vector<std::shared_ptr<HistoryStandIn>> histories;

    PanelAndHistoryStandIns() {
        ScreenRegistry::registerViewController("OnlineUsers", [this] {
            panels.push_back(std::make_shared<PanelStandIn>());
            return panels.back();
        });
        ScreenRegistry::registerViewController("BriskoHistoryController", [this] {
            histories.push_back(std::make_shared<HistoryStandIn>());
            return histories.back();
        });
    }
};

}  // namespace debatetest
