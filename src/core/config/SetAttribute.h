#pragma once
// The five settings switches of a user; a new record has all of them on.

struct SetAttribute {
    bool roomVideo = true;
    bool roomVoice = true;
    bool receiveMsg = true;
    bool msgSound = true;
    bool msgShake = true;
};
