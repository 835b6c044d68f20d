// The program's own start (application, title, main window, message loop) on the Qt
// backend, ending right after the main window is on the screen: what the start-up
// benchmark times. A build-only executable, since the program itself takes no options.
#include "StartupReport.h"

#include "app/Hlavni.h"
#include "ui/qt/QtBackend.h"

int main() {
    using namespace ostrevan;
    ui::qt::QtBackend backend;
    ui::TApplication application(backend);
    application.Initialize();
    application.SetTitle(kApplicationTitle);
    application.CreateForm<TForm1>();
    // Hiding without closing writes no settings.
    bench::ReportWhenFirstPainted([&application] {
        application.Terminate();
        application.MainForm()->Hide();
    });
    application.Run();
    return 0;
}
