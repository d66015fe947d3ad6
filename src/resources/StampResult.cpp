// Names of the stamper's result codes, for logs and test messages.
#include "resources/StampResult.h"

const char* StampResultName(int code)
{
    switch (code) {
    case StampOk: return "StampOk";
    case StampTargetNotLoadable: return "StampTargetNotLoadable";
    case StampSourceNotOpened: return "StampSourceNotOpened";
    case StampSourceNotRead: return "StampSourceNotRead";
    case StampUpdateFailed: return "StampUpdateFailed";
    case StampResourceMissing: return "StampResourceMissing";
    case StampNotAnIconFile: return "StampNotAnIconFile";
    case StampIconImagesMissing: return "StampIconImagesMissing";
    case StampNoStamper: return "StampNoStamper";
    case StampNoTargetPath: return "StampNoTargetPath";
    }
    return "unknown";
}
