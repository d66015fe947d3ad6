// The run-mode contract and the generation flow shared by both modes.
#pragma once

#include <string>

#include "generator/InstallerBuilder.h"
#include "generator/RunCode.h"
#include "platform/Platform.h"
#include "settings/GenSettings.h"

class InstallerGenerator {
public:
    InstallerGenerator() = default;
    InstallerGenerator(const InstallerGenerator&) = delete;
    InstallerGenerator& operator=(const InstallerGenerator&) = delete;

    virtual int Init(const std::u16string& settingsFilePath) = 0;                                 // slot 0
    virtual int Generate();                                                                        // slot 1
    virtual int SaveSettings(const std::u16string& path);                                          // slot 2
    virtual void ReportSuccess() = 0;                                                              // slot 3
    virtual void Close() = 0;                                                                      // slot 4
    virtual int Validate();                                                                        // slot 5
    virtual void ReportValidationCode(int code, const std::u16string& argument, bool asWarning);  // slot 6
    virtual void ReportBuildCode(const BuildResult& result, bool asWarning);                       // slot 7
    virtual void ReportErrorFormatted(int messageId, const std::u16string& argument) = 0;          // slot 8
    virtual void ReportError(int messageId) = 0;                                                   // slot 9
    virtual void ReportWarningFormatted(int messageId, const std::u16string& argument) = 0;        // slot 10
    virtual void ReportWarning(int messageId) = 0;                                                 // slot 11
    virtual int CheckSingleInstance();                                                             // slot 12
    virtual int CheckOs();                                                                         // slot 13
    virtual bool IsWindowsVersionAtLeast(int major, int minor, int servicePackMajor);              // slot 14

    GenSettings settings;
    InstallerBuilder builder;
    platform::InstanceHandle mutexHandle = 0;

protected:
    // Mode objects are never deleted through the base.
    ~InstallerGenerator() = default;
};
