/*
 * Builds the mention bar once and turns taps on its two buttons into calls of one handler. The
 * factory stores the handler before it builds the views, and each button passes its tag through
 * closeAction, so the receiver tells the buttons apart by number alone. The other two methods only
 * alter views that loadAtView made, so they need it to have run first.
 */
#include "debate/views/BriskoToolBarView.h"

#include "platform/ui/text/Font.h"
#include "platform/ui/text/TextMetrics.h"
#include "platform/ui/views/Image.h"
#include "shell/common/ColorHex.h"

using namespace platform::ui;

std::shared_ptr<BriskoToolBarView> BriskoToolBarView::initWithFrameCloseHandler(const Rect& frame,
                                                                                CloseHandler handler) {
    auto bar = std::make_shared<BriskoToolBarView>(frame);
    bar->m_handler = std::move(handler);
    bar->loadAtView();
    return bar;
}

void BriskoToolBarView::loadAtView() {
    // m_atView doubles as the built flag: a second call returns here instead of stacking another
    // set of views and actions on the bar.
    if (m_atView) return;
    setBackgroundColor(Color::clearColor());
    auto board = ImageView::make({0, 40, 320, 49});
    board->setImage(Image::imageNamed("offchatInputBoardBg"));
    addSubview(board);

    m_atView = View::make({0, 0, 320, 40});
    auto stripBg = ImageView::make({0, 0, 320, 40});
    stripBg->setImage(Image::imageNamed("bkToolBarBgTop"));
    m_atView->addSubview(stripBg);

    const Font font = Font::systemFontOfSize(14);
    m_atLabel = Label::make();
    m_atLabel->setText("您正@");
    m_atLabel->setFont(font);
    m_atLabel->setTextColor(hexChangeFloat("838486"));
    m_atLabel->setBackgroundColor(Color::clearColor());
    const Size labelSize = TextMetrics::sizeWithFont("您正@", font);
    m_atLabel->setFrame({10, (40 - labelSize.height) / 2, labelSize.width, labelSize.height});
    m_atView->addSubview(m_atLabel);

    // The button starts 5 points after the measured label, so it follows the font: a label 46 wide
    // puts it at x 61.
    m_selBtn = Button::make({10 + labelSize.width + 5, 5, 150, 30});
    m_selBtn->setTag(2);
    m_selBtn->setBackgroundImageForState(Image::imageNamed("bkToolBarSelPeople"), ControlStates::Normal);
    m_selBtn->setTitleForState("选择用户", ControlStates::Normal);
    m_selBtn->setTitleColorForState(hexChangeFloat("e3e7eb"), ControlStates::Normal);
    m_selBtn->titleLabel()->setFont(font);
    m_atView->addSubview(m_selBtn);
    addSubview(m_atView);

    m_closeBtn = Button::make({280, 0, 40, 40});
    m_closeBtn->setTag(1);
    m_closeBtn->setImageForState(Image::imageNamed("bkToolBarClose"), ControlStates::Normal);
    addSubview(m_closeBtn);

    // The bar owns the buttons and the buttons own these actions, so a strong capture would form a
    // cycle and keep the bar alive for good.
    std::weak_ptr<View> weak = weak_from_this();
    for (const auto& button : {m_selBtn, m_closeBtn}) {
        button->addAction(
            [weak](const std::shared_ptr<Control>& sender) {
                if (auto self = std::static_pointer_cast<BriskoToolBarView>(weak.lock()))
                    self->closeAction(sender->tag());
            },
            ControlEvent::TouchUpInside);
    }
}

void BriskoToolBarView::closeAction(int tag) {
    // The handler may replace this bar's contents; keep it alive for the call.
    auto keep = shared_from_this();
    if (m_handler) m_handler(tag);
}

void BriskoToolBarView::setIsShowAt(bool show) {
    m_atView->setHidden(!show);
    Rect f = m_closeBtn->frame();
    // The close button is a child of the bar, not of the strip, so it stays visible when the strip
    // is hidden. At y 40 it covers 40 to 80, inside the 49 points of the board picture.
    f.origin.y = show ? 0 : 40;
    m_closeBtn->setFrame(f);
}

void BriskoToolBarView::setSelBtnTitle(const std::string& title) {
    m_selBtn->setTitleForState(title, ControlStates::Normal);
}
