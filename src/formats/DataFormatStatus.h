// Why reading or building a resource's data failed: the data formats' one status, each value with a fixed text.
#pragma once

enum class DataFormatStatus {
    Ok,
    ReadFailed,      // reading a file that did open failed
    NotAnIconFile,   // an .ico file of another type, or with its directory or an image past its end
    BadIconGroup,    // an icon group directory shorter than its count of entries
    BadStringBlock,  // a string block whose entries run past its end
    BadVersionData,  // a version resource without the node to edit, or with lengths that do not hold together
    DoesNotFit,      // the result would outgrow the room or a 16-bit length the format allows
};

// What data with this status is, worded to follow its name: "x.ico is not an icon file".
const char* DataFormatStatusText(DataFormatStatus status);
