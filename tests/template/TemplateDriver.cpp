// Drives the template installer's dialog mode from outside, as a user would.
//   TemplateDriver cancel TEMPLATE.EXE CAPTION   the first message box: its caption and text; Cancel
//   TemplateDriver browse TEMPLATE.EXE CAPTION   OK in it, then Cancel in the folder browser
// Exit code 0 when the template behaved (and itself ended with code 2, cancelled).
#include "WindowDriver.h"

using namespace windowdriver;

namespace {

std::wstring Widen(const char* text)
{
    std::wstring wide(MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), static_cast<int>(wide.size()));
    wide.resize(wide.size() - 1);
    return wide;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: TemplateDriver cancel|browse TEMPLATE.EXE CAPTION\n");
        return 2;
    }
    const std::string mode = argv[1];
    const std::wstring caption = Widen(argv[3]);
    PROCESS_INFORMATION info{};
    if (!StartProgram(Widen(argv[2]), info)) {
        std::printf("FAIL: template did not start\n");
        return 1;
    }
    HWND question = WaitForDialog({nullptr, info.dwProcessId});
    Check(question != nullptr, "the question appeared");
    if (question) {
        const std::wstring texts = ChildTexts(question);
        std::printf("caption \"%ls\", text \"%ls\"\n", WindowText(question).c_str(), texts.c_str());
        Check(WindowText(question) == caption, "caption is the display name");
        Check(texts.find(L"Install " + caption + L", version 1.0.0.0?") != std::wstring::npos,
              "question names the display name and the version");
        Check(texts.find(L"package.qpk") != std::wstring::npos, "question names the package file");
        if (mode == "browse") {
            PostMessageW(question, WM_COMMAND, IDOK, 0);
            HWND browser = WaitForDialog({nullptr, info.dwProcessId, question});
            Check(browser != nullptr, "the folder browser appeared");
            if (browser) {
                Check(WindowText(browser) != caption, "the folder browser is another window");
                PostMessageW(browser, WM_COMMAND, IDCANCEL, 0);
            }
        } else {
            PostMessageW(question, WM_COMMAND, IDCANCEL, 0);
        }
    }
    Check(WaitForExit(info) == 2, "ended with exit code 2, cancelled");
    return Failures() == 0 ? 0 : 1;
}
