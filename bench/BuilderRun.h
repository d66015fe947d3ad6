// stamp_bench --builder TEMPLATE_FOLDER PACKAGE TARGET_FOLDER INSTALLER_NAME: one whole build
// through the builder, timed from outside. `argv` starts at TEMPLATE_FOLDER.
#pragma once

int RunBuilderOnce(int argc, char** argv);
