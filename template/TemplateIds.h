// Resource ids of the template installer, shared by its code and its resource script.
#pragma once

#define IconGroupInstaller 100
#define PackageResourceId 300
#define PACKAGE_RESOURCE_TYPE BIN
#define StringPackageName 516
#define StringDisplayName 519

#define TextInstallQuestion 1
#define TextChooseFolder 2
#define TextWritten 3
#define TextWriteFailed 4
#define TextNoPackage 5

// Test builds give other package names, to prove that unsafe ones are refused. (A number, as
// windres loses the quotes of a string given on its command line.)
#if TEMPLATE_TEST_VARIANT == 1
#define TEMPLATE_PACKAGE_NAME "..\\escaped.qpk"
#elif TEMPLATE_TEST_VARIANT == 2
#define TEMPLATE_PACKAGE_NAME "C:escaped.qpk"
#else
#define TEMPLATE_PACKAGE_NAME "package.qpk"
#endif
