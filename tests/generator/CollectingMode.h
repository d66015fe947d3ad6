// A run mode for tests: its report operations only collect what they are given.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "text/Texts.h"
#include "generator/InstallerGenerator.h"

class CollectingMode : public InstallerGenerator {
public:
    struct Report {
        bool warning;
        TextId messageId;
        bool formatted;
        std::u16string argument;
        std::u16string text;  // as a mode would present it
        bool operator==(const Report&) const = default;
    };

    // The start of both real modes' Init: the two checks, then validation.
    int Init(const std::u16string&) override
    {
        if (!CheckOs() || !CheckSingleInstance()) return RunFailed;
        return Validate();
    }
    void ReportSuccess() override {}
    void Close() override
    {
        platform::CloseInstanceMarker(mutexHandle);
        mutexHandle = 0;
    }
    void ReportErrorFormatted(TextId id, const std::u16string& argument) override
    {
        reports.push_back({false, id, true, argument, FormatMessageId(id, {argument})});
    }
    void ReportError(TextId id) override { reports.push_back({false, id, false, u"", LoadText(id)}); }
    void ReportWarningFormatted(TextId id, const std::u16string& argument) override
    {
        const std::u16string text = LoadText(TextId::WarningPrefix) + FormatMessageId(id, {argument});
        reports.push_back({true, id, true, argument, text});
    }
    void ReportWarning(TextId id) override
    {
        reports.push_back({true, id, false, u"", LoadText(TextId::WarningPrefix) + LoadText(id)});
    }

    int CheckSingleInstance() override
    {
        ++singleInstanceChecks;
        return InstallerGenerator::CheckSingleInstance();
    }

    // Pretends to run on that Windows when pretendVersion is set.
    bool IsWindowsVersionAtLeast(int major, int minor, int servicePackMajor) override
    {
        if (!pretendVersion) return InstallerGenerator::IsWindowsVersionAtLeast(major, minor, servicePackMajor);
        const int running[] = {pretendMajor, pretendMinor, pretendServicePack};
        const int wanted[] = {major, minor, servicePackMajor};
        return !std::lexicographical_compare(running, running + 3, wanted, wanted + 3);
    }

    std::vector<Report> reports;
    int singleInstanceChecks = 0;
    bool pretendVersion = false;
    int pretendMajor = 0, pretendMinor = 0, pretendServicePack = 0;
};

inline CollectingMode::Report ErrorReport(TextId id) { return {false, id, false, u"", LoadText(id)}; }

// Two instances in turn: the first passes silently, the second reports the already-running message
// once, unformatted, and the first still holds the marker; once the first closes, a third passes.
// "" when all of that holds.
inline std::string SecondInstanceProblems()
{
    std::string problems;
    CollectingMode first;
    if (first.CheckSingleInstance() != 1) problems += "first instance refused; ";
    if (!first.reports.empty()) problems += "first instance reported; ";
    if (first.mutexHandle == 0) problems += "first instance holds no handle; ";

    CollectingMode second;
    if (second.Init(u"") != -1) problems += "second Init did not fail; ";
    if (second.reports != std::vector<CollectingMode::Report>{ErrorReport(TextId::AlreadyRunningMessage)})
        problems += "second did not report already running alone; ";
    second.Close();

    CollectingMode again;
    if (again.CheckSingleInstance() != 0) problems += "marker lost while the first runs; ";
    again.Close();

    first.Close();
    CollectingMode third;
    if (third.CheckSingleInstance() != 1 || !third.reports.empty()) problems += "marker kept after Close; ";
    third.Close();
    return problems;
}
