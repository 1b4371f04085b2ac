#include "debate/history/BriskoHisCommentViewController.h"

#include "debate/models/Brisko.h"

using namespace platform::ui;

std::shared_ptr<BriskoHisCommentViewController> BriskoHisCommentViewController::make() {
    return std::make_shared<BriskoHisCommentViewController>();
}

BriskoHisCommentViewController::BriskoHisCommentViewController()
    : m_inputTextView(TextView::make({})), m_toolbarView(View::make({})) {
    m_toolbarView->addSubview(m_inputTextView);
}

BriskoHisCommentViewController::~BriskoHisCommentViewController() = default;

void BriskoHisCommentViewController::viewDidLoad() {}

void BriskoHisCommentViewController::setVFrame(const Rect& frame) {
    m_vFrame = frame;
    view()->setFrame(frame);
}
