// One fresh start of the real program per test, driven from outside through its windows: the
// main window found, menu commands chosen by caption, dialogs awaited, photographed and
// closed, and the program ended with "&Konec".
#pragma once

#include "support/Controls.h"
#include "support/MenuReader.h"
#include "support/ProgramUnderTest.h"
#include "support/ScreenCapture.h"
#include "support/WaitUntil.h"
#include "support/WindowFinder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ostrevan::wingui {

class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override;
    // The settings file the program finds at its start; none when empty.
    virtual std::string InitialSettings() const { return {}; }

    // The dialog the menu command opens; null (with a failure) when it does not appear.
    HWND OpenFromMenu(const std::vector<std::wstring>& path, const std::wstring& formName);
    // Presses the button and waits for the dialog to go.
    void CloseWithButton(HWND dialog, const std::wstring& formName, const std::wstring& button);
    HWND Control(HWND form, const std::wstring& componentName);
    // Saves build/win32/screenshots/<name>.png and checks that the window painted something.
    void Screenshot(HWND window, const std::string& name);
    // "&Konec" and the end of the process.
    void CloseProgram();
    // The settings file beside the program, as bytes; empty when it does not exist.
    std::string SettingsFileBytes() const;
    std::vector<std::wstring> MainStatusTexts();
    // The main window writes its status bar once the dialog's modal run has returned, a
    // moment after the dialog's window went: waits for the texts wanted, returns the last read.
    std::vector<std::wstring> WaitForMainStatus(const std::vector<std::wstring>& wanted);

    std::unique_ptr<ProgramUnderTest> program;
    HWND main = nullptr;
    std::unique_ptr<MenuReader> menu;
};

// Waits until the control's text equals one of the wanted ones (a modal exchange may still
// be running); returns the last text read.
std::wstring WaitForText(HWND control, const std::vector<std::wstring>& wanted,
                         std::chrono::milliseconds limit = kWindowWait);
// The same with a text that begins with prefix.
std::wstring WaitForTextStarting(HWND control, const std::wstring& prefix,
                                 std::chrono::milliseconds limit = kWindowWait);

// UTF-8 for failure messages (one text: WindowFinder.h).
std::string Utf8(const std::vector<std::wstring>& texts);

} // namespace ostrevan::wingui
