#pragma once
// What a player tells its delegate when a sound ends. Apart from the player, for the classes that only
// answer it.

#include <string>

namespace platform::media {

class AudioPlayer;

class AudioPlayerDelegate {
public:
    virtual ~AudioPlayerDelegate() = default;
    virtual void audioPlayerDidFinishPlayingSuccessfully(AudioPlayer& /*player*/, bool /*flag*/) {}
    virtual void audioPlayerDecodeErrorDidOccur(AudioPlayer& /*player*/, const std::string& /*error*/) {}
};

}  // namespace platform::media
