// Program start: the application object, its title, the main window, the message loop.
#include "app/FormText.h"
#include "app/Hlavni.h"
#include "data/Dekl.h"
#include "platform/StandardDescriptors.h"
#include "ui/headless/HeadlessBackend.h"
#ifdef OSTREVAN_QT
#include "ui/qt/QtBackend.h"
#endif
#ifdef OSTREVAN_WIN32_UI
#include "ui/win32/Win32Backend.h"
#endif

#include <iostream>

namespace {

using namespace ostrevan;

// Runs the program on the backend it is given; 0 once the main window has closed.
int RunProgram(ui::Backend& backend) {
    ui::TApplication application(backend);
    application.Initialize();
    application.SetTitle(kApplicationTitle);
    application.CreateForm<TForm1>();
    application.Run();
    return application.Terminated() ? 0 : 1;
}

// Without windows the program shows its main window's texts on the terminal and closes
// it as "Konec" does, which writes the settings file.
[[maybe_unused]] int RunHeadless() {
    ui::HeadlessBackend backend;
    backend.EchoErrorBoxesTo(&std::cerr);
    backend.MainLoopScript = [](ui::TApplication& application) {
        auto& window = dynamic_cast<TForm1&>(*application.MainForm());
        std::cout << application.Title() << "\n\n"
                  << DescribeForm(window) << '\n'
                  << "This build has no windows: it runs on the headless backend. Build with "
                     "the Qt backend (OSTREVAN_QT) for the windows.\n";
        const bool hasData = window.Data() != nullptr;
        if (application.HandleInput([&window] { window.Konec2Click(); }) && hasData) {
            std::cout << "Main window closed; settings written to " << SettingsFilePath() << '\n';
        }
    };
    return RunProgram(backend);
}

#if defined(OSTREVAN_WIN32_UI)
// The program in native Windows windows.
int RunWindowed() {
    ui::win32::Win32Backend backend;
    return RunProgram(backend);
}
#elif defined(OSTREVAN_QT)
// The program in real windows.
int RunWindowed() {
    ui::qt::QtBackend backend;
    return RunProgram(backend);
}
#endif

} // namespace

int main() {
    ostrevan::platform::KeepStandardDescriptorsTaken(); // before any file or device is opened
    // The one place where the program picks its backend: real windows when the build has
    // them, the terminal otherwise.
#if defined(OSTREVAN_WIN32_UI) || defined(OSTREVAN_QT)
    return RunWindowed();
#else
    return RunHeadless();
#endif
}
