#pragma once
// Face codes of the offline chat. On the screen, in the store and on the emoticon keyboard a
// face is written as its code "[/" + name + "]"; "emotion.plist" maps each code to its face
// number, and the face's picture bears that number ("12@2x.png"). On the wire a face is the
// hot key of its face record ("/[MRF_100012"). One copy of the splitter and of both
// conversions, used by the offline-message manager and the offline-message screens.
//
// Any thread. The face lists are read from the session object.

#include "platform/foundation/Value.h"

#include <string>
#include <string_view>
#include <vector>

class OffChatFaceCodes {
public:
    // "emotion.plist" of the bundle (code -> face number as text), read once; an empty
    // dictionary when it cannot be read.
    static const platform::Value& emotionMap();
    // The first code that emotionMap() gives for the face number (as text); empty when none.
    static std::string codeForFaceNumber(std::string_view number);
    // The face number of a code; 0 when the text is not a known code.
    static int faceNumberOfCode(std::string_view code);

    // The splitter: appends the pieces of `text` to `pieces`. A face code is a piece of its
    // own; the text between codes is one plain piece each; the rest after the last code is
    // appended even when empty. An empty text appends nothing.
    static void getImageRange(std::string_view text, std::vector<std::string>& pieces);

    // Display form -> server form: every face code of `text` becomes the hot key of its face
    // record (face number - 1 up to 67, - 2 from 68; 67 does not exist). A code whose
    // number lies beyond the face list stays as it is.
    static std::string toServerForm(std::string_view text);

    // Server form -> display form: hot keys "/[MRF_1000nn" with a picture become their code,
    // those without a picture "[" + name + "]"; special hot keys become their text.
    static std::string formatFace2Html(std::string_view text, const platform::Value& facesMap,
                                       const platform::Value& noImageFacesMap);
    // formatFace2Html with the session's maps.
    static std::string convertMessage(std::string_view text);
};
