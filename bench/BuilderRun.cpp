// One build through the builder alone, which scripts/bench-run.sh times when the program is missing
// or its probe run writes no installer.
#include "BuilderRun.h"

#include <cstdio>

#include "generator/InstallerBuilder.h"
#include "platform/Platform.h"
#include "platform/Utf.h"

int RunBuilderOnce(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: stamp_bench --builder TEMPLATE_FOLDER PACKAGE TARGET_FOLDER INSTALLER_NAME\n");
        return 2;
    }
    GenSettings record;
    record.Set(SourceFile, FromUtf8(argv[1]));
    record.Set(TargetPath, FromUtf8(argv[2]));
    record.Set(TargetFile, FromUtf8(argv[3]));
    record.Set(DisplayName, u"Bench");
    record.Set(Version, u"1.0.0.0");

    InstallerBuilder builder;
    if (!builder.Prepare(record)) {
        std::fprintf(stderr, "prepare failed\n");
        return 1;
    }
    builder.appFolder = FromUtf8(argv[0]);
    BuildWarnings warnings;
    const int code = builder.Build(warnings).code;
    if (code != BuildOk) std::fprintf(stderr, "build code %d\n", code);
    return code == BuildOk ? 0 : 1;
}
