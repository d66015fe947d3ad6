// Names of the stamper's result codes, for logs and test messages, and the codes of the format statuses.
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

StampResult StampResultOf(FormatStatus status)
{
    switch (status) {
    case FormatStatus::Ok: return StampOk;
    // The target could not be read.
    case FormatStatus::NotOpened:
    case FormatStatus::NotAnImage:
    case FormatStatus::BadHeaders:
    case FormatStatus::BadResources: return StampTargetNotLoadable;
    // The target was read, but its new form could not be written.
    case FormatStatus::LayoutRefused:
    case FormatStatus::WriteFailed:
    case FormatStatus::TooLarge: return StampUpdateFailed;
    }
    return StampUpdateFailed;
}

StampResult StampResultOf(DataFormatStatus status)
{
    switch (status) {
    case DataFormatStatus::Ok: return StampOk;
    // The new data could not be written.
    case DataFormatStatus::DoesNotFit: return StampUpdateFailed;
    // A given file or a resource's data is not what its format says.
    case DataFormatStatus::ReadFailed: return StampSourceNotRead;
    case DataFormatStatus::NotAnIconFile: return StampNotAnIconFile;
    case DataFormatStatus::BadIconGroup:
    case DataFormatStatus::BadStringBlock:
    case DataFormatStatus::BadVersionData: return StampResourceMissing;
    }
    return StampUpdateFailed;
}
