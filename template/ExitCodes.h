// The installer's exit codes.
#pragma once

constexpr int ExitWritten = 0;
constexpr int ExitFailed = 1;
constexpr int ExitCancelled = 2;
