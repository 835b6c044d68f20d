/*
 * Renders forms of the program on the Qt backend and saves them as PNG pictures. Save shows a form
 * and hands it to Grab, which processes pending events so the window is drawn, grabs it to a file
 * and hides it again. SaveDialog also creates the dialog over the main window and passes it the
 * main window's data. Both public functions first fetch the running application through
 * RunningApplication, which also makes the folder, and return the paths in the order they were
 * saved.
 */
#include "FormScreenshots.h"

#include "app/About.h"
#include "app/Hlavni.h"
#include "dialogs/NastavAdr.h"
#include "dialogs/NastavDOUT.h"
#include "dialogs/OkamDOUT.h"
#include "dialogs/Pripojeni.h"
#include "dialogs/RestartModulu.h"
#include "dialogs/StatReg.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

#include <memory>
#include <stdexcept>

namespace ostrevan::gui {

namespace {

// Saves the shown form as it stands and hides it.
std::string Grab(ui::qt::QtBackend& backend, ui::TForm& form, const std::string& path) {
    // Lets pending show and layout events run so that the picture holds the drawn window.
    QCoreApplication::processEvents();
    QWidget* window = backend.WindowOf(form);
    if (window == nullptr || !window->isVisible()) {
        throw std::runtime_error("no window for " + form.Name());
    }
    if (!window->grab().save(QString::fromStdString(path), "PNG")) {
        throw std::runtime_error("cannot save " + path);
    }
    form.Hide();
    return path;
}

std::string Save(ui::qt::QtBackend& backend, ui::TForm& form, const std::string& folder) {
    form.Show();
    return Grab(backend, form, folder + "/" + form.Name() + ".png");
}

ui::TApplication& RunningApplication(const std::string& folder) {
    ui::TApplication* application = ui::TApplication::Current();
    // A missing application and a folder that cannot be made fail with the same message.
    if (application == nullptr || !QDir().mkpath(QString::fromStdString(folder))) {
        throw std::runtime_error("no application, or cannot make " + folder);
    }
    return *application;
}

template <class Dialog>
std::string SaveDialog(ui::qt::QtBackend& backend, TForm1& main, const std::string& folder) {
    // The unique_ptr deletes the dialog on return, after it has been saved and hidden.
    std::unique_ptr<Dialog> dialog(ui::CreateForm<Dialog>(&main));
    dialog->SetData(main.Data());
    return Save(backend, *dialog, folder);
}

} // namespace

std::vector<std::string> SaveEveryFormScreenshot(ui::qt::QtBackend& backend,
                                                 const std::string& folder) {
    std::unique_ptr<TForm1> main(ui::CreateForm<TForm1>(&RunningApplication(folder)));
    std::vector<std::string> written;
    main->Show();
    written.push_back(Save(backend, *main, folder));
    // The dialogs are centred over a visible main window, as in the program.
    main->Show();
    {
        // The About box has its own block, so it is deleted before the next dialog is made.
        std::unique_ptr<TFormOProgramu> about(ui::CreateForm<TFormOProgramu>(main.get()));
        written.push_back(Save(backend, *about, folder));
    }
    written.push_back(SaveDialog<TFormPripojeni>(backend, *main, folder));
    written.push_back(SaveDialog<TFormNastavAdr>(backend, *main, folder));
    written.push_back(SaveDialog<TFormNastavDOUT>(backend, *main, folder));
    written.push_back(SaveDialog<TFormRestartModulu>(backend, *main, folder));
    written.push_back(SaveDialog<TForm9>(backend, *main, folder));
    written.push_back(SaveDialog<TForm15>(backend, *main, folder));
    return written;
}

std::vector<std::string> SaveConnectionDialogPerInterface(ui::qt::QtBackend& backend,
                                                          const std::string& folder) {
    std::unique_ptr<TForm1> main(ui::CreateForm<TForm1>(&RunningApplication(folder)));
    main->Show();
    std::vector<std::string> written;
    // A fresh dialog is made for each interface, and UserSelect picks it in the list as the
    // operator would, so the dialog shows that interface's parameters before the grab.
    for (const InterfacePicture& picture : kConnectionPictures) {
        std::unique_ptr<TFormPripojeni> dialog(ui::CreateForm<TFormPripojeni>(main.get()));
        dialog->SetData(main->Data());
        dialog->Show();
        dialog->ComboBox2->UserSelect(picture.type);
        written.push_back(
            Grab(backend, *dialog, folder + "/FormPripojeni-" + picture.suffix + ".png"));
    }
    return written;
}

} // namespace ostrevan::gui
