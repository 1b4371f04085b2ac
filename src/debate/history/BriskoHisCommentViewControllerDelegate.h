#pragma once
// What the comment page of the past-debate screen may ask of the screen that embeds it; nothing
// so far. Apart from the page, for the classes that only answer it.

class BriskoHisCommentViewControllerDelegate {
public:
    virtual ~BriskoHisCommentViewControllerDelegate() = default;
};
