#pragma once
// Told the face code of a tapped key of the emoticon keyboard.

#include <string>

class EmotionKeyBoardView;

class EmotionKeyBoardViewDelegate {
public:
    virtual ~EmotionKeyBoardViewDelegate() = default;
    virtual void emotionKeyBoardEmotion(EmotionKeyBoardView& /*keyboard*/, const std::string& /*emotion*/) {}
};
