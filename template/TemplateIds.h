// Resource ids of the template installer, shared by its code and its resource script.
#pragma once

#define IconGroupInstaller 100
#define PackageResourceId 300
#define PACKAGE_RESOURCE_TYPE BIN
#define StringPackageName 516
#define StringDisplayName 519

// The installer's own texts, in every language the generator stamps (block 1, which it never
// writes). %1 and %2 are filled in by the program.
#define TextVersion 1
#define TextIntro 2
#define TextFolderLabel 3
#define TextChange 4
#define TextInstall 5
#define TextCancel 6
#define TextClose 7
#define TextChooseFolder 8
#define TextWriting 9
#define TextWritten 10
#define TextWriteFailed 11
#define TextReplace 12
#define TextNoPackage 13
#define TextUsage 14
#define TextNoFolder 15

// The installer window and its controls.
#define InstallerDialog 200
#define ControlIcon 201
#define ControlName 202
#define ControlVersion 203
#define ControlIntro 204
#define ControlFolderLabel 205
#define ControlFolder 206
#define ControlChange 207
#define ControlProgress 208
#define ControlStatus 209

// Test builds are chosen by a variant number (windres loses the quotes of a string given on its
// command line). Variants 1 and 2 give unsafe package names, which must be refused.
// Variant 3 names the application differently in each language, as a stamped installer does.
#if TEMPLATE_TEST_VARIANT == 3
#define DISPLAY_NAME_1031 "Anwendung"
#define DISPLAY_NAME_3082 "Aplicacion"
#define DISPLAY_NAME_1036 "Logiciel"
#define DISPLAY_NAME_1040 "Applicazione"
#define DISPLAY_NAME_1041 "Apuri"
#define DISPLAY_NAME_2052 "Yingyong"
#else
#define DISPLAY_NAME_1031 "Application"
#define DISPLAY_NAME_3082 "Application"
#define DISPLAY_NAME_1036 "Application"
#define DISPLAY_NAME_1040 "Application"
#define DISPLAY_NAME_1041 "Application"
#define DISPLAY_NAME_2052 "Application"
#endif
#define DISPLAY_NAME_1033 "Application"

#if TEMPLATE_TEST_VARIANT == 1
#define TEMPLATE_PACKAGE_NAME "..\\escaped.qpk"
#elif TEMPLATE_TEST_VARIANT == 2
#define TEMPLATE_PACKAGE_NAME "C:escaped.qpk"
#else
#define TEMPLATE_PACKAGE_NAME "package.qpk"
#endif
