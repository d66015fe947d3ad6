// Writing a planned rewrite: the input streamed to a new file with the plan's edits and patches.
#pragma once

#include <string>

#include "platform/FileIo.h"
#include "pe/RewritePlan.h"

namespace pe {

class ByteSource;

// Copies `input` to `outPath` in order, in chunks, replacing the planned ranges and patching the
// planned fields, so that neither the image nor big resources sit in memory whole; sums the CheckSum
// as the bytes go by when the plan asks for one. Ok or WriteFailed, with `cause` (when given) set to
// the failed read or write where it is known.
FormatStatus WriteRewrite(const RewritePlan& plan, const ByteSource& input, const std::u16string& outPath,
                          platform::Durability durability, platform::MaybeCause* cause = nullptr);

} // namespace pe
