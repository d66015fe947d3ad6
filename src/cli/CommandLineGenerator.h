// The unattended run mode: inputs from switches or a settings file, messages into the run log.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "cli/RunLog.h"
#include "cli/SwitchTable.h"
#include "cli/TerminalProgressLine.h"
#include "generator/InstallerGenerator.h"

namespace cli {

class CommandLineGenerator final : public generator::InstallerGenerator {
public:
    // The arguments are the process's, program first; the folder where "temp" goes is the
    // program's state folder unless given.
    CommandLineGenerator();
    CommandLineGenerator(std::vector<std::u16string> arguments, std::u16string programFolder);

    // Takes its inputs from the arguments; the shell's text argument is not used (a settings file
    // comes with -Settings, into settingsFilePath).
    int Init(const std::u16string& unused) override;
    void ReportSuccess() override;
    void Close() override;
    void ReportErrorFormatted(text::TextId messageId, const std::u16string& argument) override;
    void ReportError(text::TextId messageId) override;
    void ReportWarningFormatted(text::TextId messageId, const std::u16string& argument) override;
    void ReportWarning(text::TextId messageId) override;
    void ReportCause(const platform::FailureCause& cause) override;

    // The usage as the run's error; on the console also the note on `word` (when there is one).
    int RefuseCommandLine(text::TextId note, const std::u16string& word);
    bool OpenRunLog();
    int ParseArguments(const std::vector<std::u16string>& arguments);
    bool HasOnlySwitches(std::initializer_list<text::TextId> switchIds) const;
    bool HasSwitch(text::TextId switchId) const;
    std::u16string SwitchValue(text::TextId switchId, std::size_t index, const std::u16string& fallback) const;
    void ApplySwitches();
    bool LoadSettingsFile();
    void ReportSettingsLoadError(int loadResult, const platform::MaybeCause& cause = std::nullopt);

    SwitchTable switchTable;
    std::u16string settingsFilePath;
    RunLog log;

private:
    std::vector<std::u16string> arguments;
    std::u16string programFolder;
    TerminalProgressLine progressLine;
};

} // namespace cli
