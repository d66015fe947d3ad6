// The fixed text of each format status.
#include "pe/FormatStatus.h"

const char* FormatStatusText(FormatStatus status)
{
    switch (status) {
    case FormatStatus::Ok: return "is read without error";
    case FormatStatus::NotOpened: return "cannot be opened";
    case FormatStatus::NotAnImage: return "is not a PE image";
    case FormatStatus::BadHeaders: return "has malformed headers";
    case FormatStatus::BadResources: return "has a malformed resource directory";
    case FormatStatus::LayoutRefused: return "cannot be rewritten without moving what must stay in place";
    case FormatStatus::WriteFailed: return "cannot be written";
    case FormatStatus::TooLarge: return "has a size beyond 32 bits";
    case FormatStatus::ReadFailed: return "cannot be read";
    case FormatStatus::NotAnIconFile: return "is not an icon file";
    case FormatStatus::BadIconGroup: return "has an icon group cut short";
    case FormatStatus::BadStringBlock: return "has a string block whose entries run past its end";
    case FormatStatus::BadVersionData: return "has no version data that can be edited";
    case FormatStatus::DoesNotFit: return "would outgrow a length its format allows";
    }
    return "cannot be read";
}
