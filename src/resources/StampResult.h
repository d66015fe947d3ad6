// Result codes of every stamping operation.
#pragma once

#include "pe/FormatStatus.h"
#include "formats/DataFormatStatus.h"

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

// The stamper's code for a status of the PE layer or of the data formats, the one place where the
// vocabularies meet.
StampResult StampResultOf(FormatStatus status);
StampResult StampResultOf(DataFormatStatus status);
