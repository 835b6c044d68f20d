/*
 * Carries out the fixture declared in ProgramFixture.h. SetUp starts the program, waits for its
 * main form and then hooks a MenuReader into that form, and every later helper relies on program,
 * main and menu being set in that order. Waiting calls testsupport::WaitUntil with kPoll, and each
 * predicate stores what it last read, so a wait that runs out still reports the window's actual
 * text. Failures go through gtest expectations carrying UTF-8 renderings of the wide texts.
 */
#include "ProgramFixture.h"

#include "support/WaitUntil.h"

#include <fstream>
#include <iterator>
#include <sstream>

#ifndef OSTREVAN_WINGUI_SCREENSHOT_DIR
#error "the build names the screenshot folder"
#endif

namespace ostrevan::wingui {

namespace {

// Interval passed to WaitUntil between two reads of a window while waiting for a text or a status
// bar.
constexpr std::chrono::milliseconds kPoll{100};

} // namespace

// out.size() > 1 tells whether an element already follows the opening brace, so only the later
// ones get a leading comma: {L"A", L"B"} gives {"A", "B"}, and an empty list gives {}.
std::string Utf8(const std::vector<std::wstring>& texts) {
    std::string out = "{";
    for (const auto& text : texts) {
        out += (out.size() > 1 ? ", \"" : "\"") + Utf8(text) + "\"";
    }
    return out + "}";
}

// The text is kept in a variable outside the predicate, so after the limit the caller gets the
// last text seen rather than an empty string, which it can compare and print.
std::wstring WaitForText(HWND control, const std::vector<std::wstring>& wanted,
                         std::chrono::milliseconds limit) {
    std::wstring text;
    testsupport::WaitUntil(
        [&] {
            text = WindowText(control);
            for (const auto& one : wanted) {
                if (text == one) {
                    return true;
                }
            }
            return false;
        },
        limit, kPoll);
    return text;
}

std::wstring WaitForTextStarting(HWND control, const std::wstring& prefix,
                                 std::chrono::milliseconds limit) {
    std::wstring text;
    testsupport::WaitUntil(
        [&] {
            text = WindowText(control);
            // rfind from position 0 can only match at the start, so this is true exactly when text
            // begins with prefix, and always for an empty prefix.
            return text.rfind(prefix, 0) == 0;
        },
        limit, kPoll);
    return text;
}

void ProgramFixture::SetUp() {
    std::string error;
    // InitialSettings is virtual, so a derived fixture chooses the settings file before the
    // program starts; empty means no file is written.
    program = ProgramUnderTest::Start(InitialSettings(), error);
    ASSERT_NE(program, nullptr) << error;
    // The menu reader needs the main window's handle, so it is made only after this wait succeeds;
    // a failing ASSERT returns from SetUp and leaves menu null.
    main = WaitForForm(program->ProcessId(), kMainWindowName);
    ASSERT_NE(main, nullptr) << "no main window within " << kWindowWait.count()
                             << " ms (is the Win32 backend in this build?)";
    menu = std::make_unique<MenuReader>(main);
    ASSERT_TRUE(menu->Usable()) << menu->Problem();
}

HWND ProgramFixture::OpenFromMenu(const std::vector<std::wstring>& path,
                                  const std::wstring& formName) {
    // Choose only posts the command, so the dialog is awaited separately; EXPECT rather than
    // ASSERT lets the function still return a handle.
    EXPECT_TRUE(menu->Choose(path))
        << "no menu item " << Utf8(path) << " in " << menu->Entries().size() << " items";
    HWND dialog = WaitForForm(program->ProcessId(), formName);
    EXPECT_NE(dialog, nullptr) << Utf8(formName) << " did not open from " << Utf8(path);
    return dialog;
}

void ProgramFixture::CloseWithButton(HWND dialog, const std::wstring& formName,
                                     const std::wstring& button) {
    HWND control = Control(dialog, button);
    // Control has already recorded the missing button; returning avoids clicking a null handle and
    // a second, misleading failure about the dialog staying open.
    if (control == nullptr) {
        return;
    }
    // Click posts, so the dialog closes later; hence the wait for the form to go instead of an
    // immediate check.
    Click(control);
    EXPECT_TRUE(WaitForFormGone(program->ProcessId(), formName))
        << Utf8(formName) << " stayed open after " << Utf8(button);
}

HWND ProgramFixture::Control(HWND form, const std::wstring& componentName) {
    HWND control = FindControl(form, componentName);
    EXPECT_NE(control, nullptr) << "no control " << Utf8(componentName) << " in "
                                << Utf8(ComponentName(form));
    return control;
}

void ProgramFixture::Screenshot(HWND window, const std::string& name) {
    const auto image = CaptureWindow(window);
    ASSERT_FALSE(image.Empty()) << "the screen could not be read for " << name;
    // EXPECT, not ASSERT: a flat one-colour image is still saved below, so it can be looked at.
    EXPECT_TRUE(ShowsMoreThanOneColour(image)) << name << " is one flat colour";
    // The build names the folder as a host path with slashes; FromHostPath turns it into a Z:
    // drive path.
    const auto file = FromHostPath(OSTREVAN_WINGUI_SCREENSHOT_DIR) / (name + ".png");
    EXPECT_TRUE(SavePng(image, file)) << file.string();
}

void ProgramFixture::CloseProgram() {
    ASSERT_TRUE(menu->Choose({L"&Konec"})) << Utf8(menu->BarCaptions());
    DWORD exitCode = 1;
    ASSERT_TRUE(program->WaitForExit(kWindowWait, exitCode)) << "the program did not end";
    EXPECT_EQ(exitCode, 0u);
}

std::string ProgramFixture::SettingsFileBytes() const {
    // Binary mode keeps the bytes as written, so callers can check the Windows-1250 encoding; a
    // missing file leaves the stream failed and the iterator range empty, giving an empty string.
    std::ifstream file(program->Folder() / L"Ostrevan.ini", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::wstring> ProgramFixture::MainStatusTexts() {
    HWND bar = Control(main, L"StatusBar1");
    // A missing status bar gives an empty list, which Control has already reported as a failure.
    return bar != nullptr ? StatusBarTexts(bar) : std::vector<std::wstring>{};
}

std::vector<std::wstring>
ProgramFixture::WaitForMainStatus(const std::vector<std::wstring>& wanted) {
    std::vector<std::wstring> texts;
    // The assignment inside the predicate keeps the last reading in texts, so the caller sees it
    // even when the limit passes.
    testsupport::WaitUntil([&] { return (texts = MainStatusTexts()) == wanted; }, kWindowWait,
                           kPoll);
    return texts;
}

} // namespace ostrevan::wingui
