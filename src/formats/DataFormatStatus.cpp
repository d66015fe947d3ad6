// The fixed text of each data format status.
#include "formats/DataFormatStatus.h"

// Gives each status a fixed phrase, held in static storage, so the caller neither frees nor copies
// it.
const char* DataFormatStatusText(DataFormatStatus status)
{
    switch (status) {
    case DataFormatStatus::Ok: return "is read without error";
    case DataFormatStatus::ReadFailed: return "cannot be read";
    case DataFormatStatus::NotAnIconFile: return "is not an icon file";
    case DataFormatStatus::BadIconGroup: return "has an icon group cut short";
    case DataFormatStatus::BadStringBlock: return "has a string block whose entries run past its end";
    case DataFormatStatus::BadVersionData: return "has no version data that can be edited";
    case DataFormatStatus::DoesNotFit: return "would outgrow a length its format allows";
    }
    // Reached only by a number outside the enum, which is worded like ReadFailed; without a
    // default label, compilers can warn about an unhandled status.
    return "cannot be read";
}
