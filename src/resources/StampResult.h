// Result codes of every stamping operation.
#pragma once

enum StampResult : int {
    StampOk = 0,
    StampTargetNotLoadable = -1,
    StampSourceNotOpened = -2,
    StampSourceNotRead = -3,
    StampUpdateFailed = -5,
    StampResourceMissing = -6,
    StampNotAnIconFile = -7,
    StampIconImagesMissing = -8,
    StampNoStamper = -10,
    StampNoTargetPath = -11,
};

// A short name for logs and test messages; "unknown" for any other value.
const char* StampResultName(int code);
