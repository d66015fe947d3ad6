// Why reading or writing a PE image failed: the PE layer's one status, each value with a fixed text.
#pragma once

enum class FormatStatus {
    Ok,
    NotOpened,       // the file is missing or cannot be read
    NotAnImage,      // no MZ/PE signatures, or an optional header we do not know
    BadHeaders,      // headers or the section table lie outside the file or contradict each other
    BadResources,    // the resource directory is truncated, cyclic or points outside the image
    LayoutRefused,   // the resources cannot be rewritten without moving what must not move
    WriteFailed,     // writing or renaming the new file failed
    TooLarge,        // a size does not fit the format's 32 bits, or the image would grow past 2 GiB
};

// What a file with this status is, worded to follow its name: "x.exe is not a PE image".
const char* FormatStatusText(FormatStatus status);
