// Stands in for a run mode that is not built in yet: passes the start checks, then stops with failure.
#pragma once

#include "generator/InstallerGenerator.h"

class PlaceholderMode : public InstallerGenerator {
public:
    int Init(const std::u16string&) override
    {
        // Nothing to run yet; the checks still behave as in a real mode.
        if (CheckOs()) CheckSingleInstance();
        return -1;
    }
    void ReportSuccess() override {}
    void Close() override
    {
        platform::CloseInstanceMarker(mutexHandle);
        mutexHandle = 0;
    }
    void ReportErrorFormatted(int, const std::u16string&) override {}
    void ReportError(int) override {}
    void ReportWarningFormatted(int, const std::u16string&) override {}
    void ReportWarning(int) override {}
};
