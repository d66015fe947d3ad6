// The run-mode contract and the generation flow shared by both modes.
#pragma once

#include <string>

#include "generator/InstallerBuilder.h"
#include "generator/RunCode.h"
#include "platform/Platform.h"
#include "settings/GenSettings.h"
#include "text/TextId.h"

namespace generator {

class InstallerGenerator {
public:
    InstallerGenerator() = default;
    InstallerGenerator(const InstallerGenerator&) = delete;
    InstallerGenerator& operator=(const InstallerGenerator&) = delete;

    virtual int Init(const std::u16string& settingsFilePath) = 0;
    virtual int Generate();
    virtual int SaveSettings(const std::u16string& path);
    virtual void ReportSuccess() = 0;
    virtual void Close() = 0;
    virtual int Validate();
    virtual void ReportValidationCode(int code, const std::u16string& argument, bool asWarning,
                                      const platform::MaybeCause& cause = std::nullopt);
    virtual void ReportBuildCode(const BuildResult& result, bool asWarning);
    virtual void ReportErrorFormatted(text::TextId messageId, const std::u16string& argument) = 0;
    virtual void ReportError(text::TextId messageId) = 0;
    virtual void ReportWarningFormatted(text::TextId messageId, const std::u16string& argument) = 0;
    virtual void ReportWarning(text::TextId messageId) = 0;
    // Why the entry just reported failed, for a mode that shows it; none show it by default.
    virtual void ReportCause(const platform::FailureCause& cause);
    virtual int CheckSingleInstance();
    virtual int CheckOs();
    virtual bool IsWindowsVersionAtLeast(int major, int minor, int servicePackMajor);

    settings::GenSettings settings;
    InstallerBuilder builder;
    platform::InstanceHandle mutexHandle = 0;

protected:
    // Mode objects are never deleted through the base.
    ~InstallerGenerator() = default;
};

} // namespace generator
