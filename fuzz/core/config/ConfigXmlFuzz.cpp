// The configuration readers of the session on any bytes. The first byte picks the reader,
// the rest is the document: 0 base configuration, 1 emoticons, 2 special emoticons, 3 gift
// catalogue, 4 gift catalogue as a GB2312 download, 5 the catalogue's version, 6 sensitive
// words, 7 sensitive words as a GB 18030 download. Nothing is stored: every reader runs as
// for its local copy.
#include "core/config/BaseConfigUtil.h"
#include "core/config/FaceConfigUtil.h"
#include "core/config/FaceSpecialConfig.h"
#include "core/config/ItemConfigUtil.h"
#include "core/config/ItemXmlVersion.h"
#include "core/config/SensitiveCharacterXmlParser.h"
#include "platform/foundation/Log.h"
#include "support/DataRoot.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A data root of its own, so no reader finds or leaves a cached copy elsewhere.
    static const testsupport::ScopedDataRoot root;
    if (root.path().empty()) std::abort();
    static platform::LogCapture quiet;  // every reader logs its steps
    if (size == 0) return 0;
    const std::string document(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 8) {
        case 0: BaseConfigUtil::make()->parserXmlDataIsDataFromNet(document, false); break;
        case 1: FaceConfigUtil::make()->parserXmlData(document); break;
        case 2: FaceSpecialConfig::make()->parserXmlDataIsParserXmlFromNet(document, false); break;
        case 3: ItemConfigUtil::make()->parserXmlDataIsParserXmlFromNet(document, false); break;
        case 4:
            ItemConfigUtil::make()->parserXmlDataIsParserXmlFromNet(ItemConfigUtil::gb2312DataToUtf8Data(document),
                                                                    false);
            break;
        case 5: ItemXmlVersion::make()->parserXmlDataFromLocation(document); break;
        case 6: SensitiveCharacterXmlParser::make()->parserXmlData(document); break;
        default: SensitiveCharacterXmlParser::make()->handleResponseData(document); break;
    }
    quiet.clear();
    return 0;
}
