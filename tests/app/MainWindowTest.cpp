// The main window on the headless backend: its start state, the dialogs it opens, the
// status bar after the connection dialog, the settings written on closing (and the error
// box when they cannot be), help, and a window that runs without program data.
#include "app/Hlavni.h"
#include "data/IniFile.h"
#include "dialogs/NastavAdr.h"
#include "dialogs/NastavDOUT.h"
#include "dialogs/OkamDOUT.h"
#include "dialogs/Pripojeni.h"
#include "dialogs/RestartModulu.h"
#include "dialogs/StatReg.h"
#include "support/HeadlessApplication.h"
#include "support/SettingsFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace ostrevan {
namespace {

using testsupport::HeadlessApplicationTest;
using testsupport::SettingsFolder;

// Joins text times times; zero or a negative count gives an empty string. With a multi-byte
// character the byte length exceeds the character count.
std::string Repeat(const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) {
        repeated += text;
    }
    return repeated;
}

// Each test gets a headless application, a settings folder of its own and, after Start, the main
// window in window.
class MainWindow : public HeadlessApplicationTest {
protected:
    // The title is set so that error boxes can be compared with kApplicationTitle.
    void SetUp() override { application.SetTitle(kApplicationTitle); }

    // The data factory is a parameter so a test can make the creation of program data fail; the
    // default is TForm1::MakeData.
    TForm1& Start(TForm1::DataFactory makeData = TForm1::MakeData) {
        window = application.CreateForm<TForm1>(std::move(makeData));
        window->Show();
        return *window;
    }
    // All panel texts in panel order, compared as one vector.
    std::vector<std::string> PanelTexts() const {
        std::vector<std::string> texts;
        for (int i = 0; i < window->StatusBar1->PanelCount(); ++i) {
            texts.push_back(window->StatusBar1->Panel(i).Text());
        }
        return texts;
    }
    std::string ReadKey(const char* section, const char* key) const {
        // "<missing>" as the default tells an absent key apart from an empty value.
        return IniFile(settings.IniPath()).ReadString(section, key, "<missing>");
    }
    // A menu command as the operator chooses it: errors go to the error box.
    bool Choose(ui::TMenuItem* item) {
        // Returns false when the click raised an error, which then appears in
        // backend.ErrorBoxes().
        return application.HandleInput([item] { item->Click(); });
    }

    SettingsFolder settings;
    TForm1* window = nullptr;
};

TEST_F(MainWindow, StartsWithItsMenuAndTheStartTextsOfTheStatusBar) {
    TForm1& form = Start();
    EXPECT_EQ(form.Caption(), " QV-815A, QV-817A  -  nastavení modulu");
    EXPECT_EQ(form.Width(), 600);
    EXPECT_EQ(form.Height(), 400);
    EXPECT_EQ(form.Position(), ui::TPosition::ScreenCenter);

    // Four panels; the last one is empty at start and carries the error text when program data
    // could not be made.
    EXPECT_EQ(PanelTexts(), (std::vector<std::string>{" Modul", " Adresa", " Rychlost", ""}));
    std::vector<int> widths;
    for (int i = 0; i < form.StatusBar1->PanelCount(); ++i) {
        widths.push_back(form.StatusBar1->Panel(i).Width());
    }
    EXPECT_EQ(widths, (std::vector<int>{140, 80, 120, 50}));
    // The status bar ends exactly at the bottom of the client area.
    EXPECT_EQ(form.StatusBar1->Top() + form.StatusBar1->Height(), form.ClientHeight());

    struct Item {
        ui::TMenuItem* item;
        const char* name;
        const char* caption;
        ui::TMenuItem* parent;
    };
    ui::TMenuItem* bar = &form.MainMenu1->Items();
    const std::vector<Item> items{
        {form.Pipojen1, "Pipojen1", "&Připojení", bar},
        {form.Nastaven1, "Nastaven1", "&Nastavení", bar},
        {form.AdresaRychlost1, "AdresaRychlost1", "Adresa, rychlost", form.Nastaven1},
        {form.NastavDIO1, "NastavDIO1", "Digitální výstupy", form.Nastaven1},
        {form.RestartModulu1, "RestartModulu1", "Restart modulu", form.Nastaven1},
        {form.Okamithodnoty1, "Okamithodnoty1", "&Okamžité hodnoty", bar},
        {form.OkamDOUT1, "OkamDOUT1", "Digitální výstupy", form.Okamithodnoty1},
        {form.Statusregistr1, "Statusregistr1", "Status registr", form.Okamithodnoty1},
        {form.Konec2, "Konec2", "&Konec", bar},
        {form.Npovda1, "Npovda1", "Nápověda", bar},
        {form.Oprogramu1, "Oprogramu1", "O programu", form.Npovda1},
        {form.Npovda2, "Npovda2", "Nápověda", form.Npovda1},
    };
    for (const Item& i : items) {
        EXPECT_EQ(i.item->Name(), i.name);
        EXPECT_EQ(i.item->Caption(), i.caption) << i.name;
        EXPECT_EQ(i.item->ParentItem(), i.parent) << i.name;
        // Only Npovda1 is right-justified, which puts it at the right end of the menu bar.
        EXPECT_EQ(i.item->RightJustify(), i.item == form.Npovda1) << i.name;
    }
    EXPECT_EQ(bar->Items(),
              (std::vector<ui::TMenuItem*>{form.Pipojen1, form.Nastaven1, form.Okamithodnoty1,
                                           form.Konec2, form.Npovda1}));
    EXPECT_EQ(form.Npovda1->Items(), (std::vector<ui::TMenuItem*>{form.Oprogramu1, form.Npovda2}));
}

TEST_F(MainWindow, LoadsTheSettingsButShowsThemOnlyAfterTheConnectionDialog) {
    // Written in binary with CRLF line ends and single-byte escapes, so the program reads exactly
    // these bytes.
    std::ofstream(settings.IniPath(), std::ios::binary)
        << "[P\xF8ipojen\xED]\r\nRozhran\xED=COMx\r\nAdresa=7\r\nRychlost=19200\r\n";
    TForm1& form = Start();
    ASSERT_NE(form.Data(), nullptr);
    EXPECT_EQ(form.Data()->ModuleAddress, 7);
    // The loaded address 7 is in the data but not yet on the status bar.
    EXPECT_EQ(PanelTexts()[1], " Adresa");

    form.Pipojen1Click();
    // Each panel text is its label, two spaces and the value; the module name is still empty and
    // the rate gets the "Bd" suffix.
    EXPECT_EQ(PanelTexts(),
              (std::vector<std::string>{" Modul  ", " Adresa  7", " Rychlost  19200Bd", ""}));
}

TEST_F(MainWindow, ConnectionDialogRefreshesTheStatusBarWhateverHappenedInIt) {
    TForm1& form = Start();
    struct Case {
        const char* what;
        std::function<void(TData&)> inDialog;
        std::vector<std::string> panels;
    };
    // The cases run in order on the same window and its data, so the second starts from what the
    // first left.
    const std::vector<Case> cases{
        {"cancelled with the defaults",
         [](TData&) {},
         {" Modul  ", " Adresa  1", " Rychlost  9600Bd", ""}},
        {"connected at 5 and 19200 Bd",
         [](TData& data) {
             data.ModuleName = "ABCDEFGH v.1.25";
             data.ModuleAddress = 5;
             data.BaudRate = 19200;
         },
         {" Modul  ABCDEFGH v.1.25", " Adresa  5", " Rychlost  19200Bd", ""}},
    };
    for (const Case& c : cases) {
        // Captures c by reference; the script is replaced on every pass, so each run sees its own
        // case.
        backend.ModalScript = [&](ui::TForm& shown) {
            auto& dialog = dynamic_cast<TFormPripojeni&>(shown);
            ASSERT_EQ(dialog.Data(), form.Data());
            c.inDialog(*dialog.Data());
            // Close ends the modal run; the status bar must be refreshed after the dialog however
            // it ended, even cancelled with nothing changed.
            dialog.Close();
        };
        EXPECT_TRUE(Choose(form.Pipojen1));
        EXPECT_EQ(PanelTexts(), c.panels) << c.what;
    }
}

TEST_F(MainWindow, EveryModuleCommandShowsAFreshDialogThatGoesWhenItCloses) {
    TForm1& form = Start();
    struct Case {
        ui::TMenuItem* item;
        const char* caption;
        int clientWidth;
        int clientHeight;
    };
    // Expected captions and client sizes in the model's pixels, which the headless backend records
    // as they are.
    const std::vector<Case> cases{
        {form.Pipojen1, " Připojení modulu", 592, 366},
        {form.AdresaRychlost1, " Nastavení komunikační adresy a rychlosti", 393, 240},
        {form.NastavDIO1, "Nastavení digitálních výstupů", 355, 451},
        {form.RestartModulu1, " Restart modulu", 329, 144},
        {form.OkamDOUT1, "Zápis na digitální výstupy", 410, 271},
        {form.Statusregistr1, "Status registr", 400, 276},
    };
    const int ownedBefore = form.ComponentCount();
    for (const Case& c : cases) {
        std::vector<const ui::TForm*> shown;
        backend.ModalScript = [&](ui::TForm& dialog) {
            shown.push_back(&dialog);
            EXPECT_EQ(dialog.Owner(), &form);
            EXPECT_EQ(dialog.ClientWidth(), c.clientWidth) << c.caption;
            EXPECT_EQ(dialog.ClientHeight(), c.clientHeight) << c.caption;
            EXPECT_EQ(dialog.BorderStyle(), ui::TFormBorderStyle::Dialog) << c.caption;
            // While it runs the dialog is owned by the main window, which then holds exactly one
            // extra component.
            EXPECT_EQ(form.ComponentCount(), ownedBefore + 1);
        };
        const auto runsBefore = backend.ModalRuns().size();
        EXPECT_TRUE(Choose(c.item));
        ASSERT_EQ(backend.ModalRuns().size(), runsBefore + 1) << c.caption;
        EXPECT_EQ(backend.ModalRuns().back(), c.caption);
        // After the run the count is back where it was: the dialog was destroyed, not kept for the
        // next choice.
        EXPECT_EQ(form.ComponentCount(), ownedBefore) << c.caption;
    }
}

TEST_F(MainWindow, EachDialogHoldsTheMainWindowsData) {
    TForm1& form = Start();
    std::vector<TData*> handedOver;
    backend.ModalScript = [&](ui::TForm& dialog) {
        if (auto* d = dynamic_cast<TFormNastavAdr*>(&dialog)) {
            handedOver.push_back(d->Data());
        } else if (auto* d2 = dynamic_cast<TFormNastavDOUT*>(&dialog)) {
            handedOver.push_back(d2->Data());
        } else if (auto* d3 = dynamic_cast<TFormRestartModulu*>(&dialog)) {
            handedOver.push_back(d3->Data());
        } else if (auto* d4 = dynamic_cast<TForm9*>(&dialog)) {
            handedOver.push_back(d4->Data());
        } else if (auto* d5 = dynamic_cast<TForm15*>(&dialog)) {
            handedOver.push_back(d5->Data());
        }
    };
    // The five commands whose dialogs take program data; the connection dialog's data is checked
    // in its own test.
    for (ui::TMenuItem* item : {form.AdresaRychlost1, form.NastavDIO1, form.RestartModulu1,
                                form.OkamDOUT1, form.Statusregistr1}) {
        Choose(item);
    }
    EXPECT_EQ(handedOver, std::vector<TData*>(5, form.Data()));
}

TEST_F(MainWindow, AnErrorWhileADialogIsShownDestroysItAndReachesTheErrorBox) {
    TForm1& form = Start();
    const int ownedBefore = form.ComponentCount();
    // Every modal run throws, as if the dialog itself failed.
    backend.ModalScript = [](ui::TForm&) { throw std::runtime_error("dialog failed"); };

    // For three kinds of dialog the error must still destroy the dialog and reach the error box,
    // so HandleInput returns false.
    for (ui::TMenuItem* item : {form.RestartModulu1, form.Pipojen1, form.Oprogramu1}) {
        EXPECT_FALSE(Choose(item));
        EXPECT_EQ(form.ComponentCount(), ownedBefore);
    }
    ASSERT_EQ(backend.ErrorBoxes().size(), 3U);
    EXPECT_EQ(backend.ErrorBoxes()[0].Title, kApplicationTitle);
    EXPECT_EQ(backend.ErrorBoxes()[0].Message, "dialog failed");
    // The connection dialog did not close normally: the status bar keeps its texts.
    EXPECT_EQ(PanelTexts()[0], " Modul");

    // Without a script the connection dialog ends normally, and the status bar is refreshed again.
    backend.ModalScript = nullptr; // the main window goes on
    EXPECT_TRUE(Choose(form.Pipojen1));
    EXPECT_EQ(PanelTexts()[0], " Modul  ");
}

TEST_F(MainWindow, ClosingWritesTheSettingsFile) {
    struct Case {
        const char* how;
        std::function<void(TForm1&)> close;
    };
    const std::vector<Case> cases{
        {"Konec", [](TForm1& form) { form.Konec2->Click(); }},
        {"the frame's close button", [](TForm1& form) { form.Close(); }},
    };
    // The settings file is removed before each case, so its keys afterwards show that this close
    // wrote them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        std::filesystem::remove(settings.IniPath());
        // Owned by the unique_ptr instead of the application, so each case gets a fresh window
        // that goes at the end of its pass.
        std::unique_ptr<TForm1> form(ui::CreateForm<TForm1>(&application));
        form->Show();
        ASSERT_FALSE(std::filesystem::exists(settings.IniPath()));

        EXPECT_TRUE(application.HandleInput([&] { c.close(*form); }));

        EXPECT_FALSE(form->Visible());
        // Closing releases the program data.
        EXPECT_EQ(form->Data(), nullptr);
        // The defaults are saved: interface COMx, port 1, address 1, 9600.
        EXPECT_EQ(ReadKey("Připojení", "Rozhraní"), "COMx");
        EXPECT_EQ(ReadKey("COMx", "Číslo portu"), "1");
        EXPECT_EQ(ReadKey("Připojení", "Adresa"), "1");
        EXPECT_EQ(ReadKey("Připojení", "Rychlost"), "9600");
    }
}

TEST_F(MainWindow, AnUnwritableSettingsFileKeepsTheWindowOpenAndALaterCloseRetries) {
    TForm1& form = Start();
    const std::string blocked = settings.Folder() / "plain";
    // A plain file where the folder should be makes writing the settings fail.
    std::ofstream(blocked) << "a file where the folder should be";
    const std::string path = blocked + "/Ostrevan.ini";
    settings.PointAt(path);

    // The error reaches the error box with the path in its message, and the window stays open with
    // its data.
    EXPECT_FALSE(application.HandleInput([&] { form.Konec2->Click(); }));

    ASSERT_EQ(backend.ErrorBoxes().size(), 1U);
    EXPECT_EQ(backend.ErrorBoxes()[0].Title, kApplicationTitle);
    EXPECT_EQ(backend.ErrorBoxes()[0].Message, "Unable to write to " + path);
    EXPECT_TRUE(form.Visible());
    EXPECT_FALSE(application.Terminated());
    ASSERT_NE(form.Data(), nullptr);

    // Replacing the file with a folder makes the same path writable.
    std::filesystem::remove(blocked);
    std::filesystem::create_directory(blocked);
    // A changed address shows that the retry writes the current data, not a copy taken at the
    // first attempt.
    form.Data()->ModuleAddress = 9;
    EXPECT_TRUE(application.HandleInput([&] { form.Close(); }));

    EXPECT_TRUE(application.Terminated());
    EXPECT_EQ(IniFile(path).ReadString("Připojení", "Adresa", ""), "9");
    // Still one box: the successful retry adds no error.
    EXPECT_EQ(backend.ErrorBoxes().size(), 1U);
}

// A settings file that is no regular file (here a FIFO, which would block a plain open for
// good) is one that cannot be read: the program starts with its defaults, and closing shows
// the error of a file that cannot be written. A hang ends the test binary through the alarm.
TEST_F(MainWindow, ASettingsFileThatIsNoRegularFileStartsWithDefaultsAndCannotBeSaved) {
    // Opening a FIFO for reading or writing blocks until the other end opens; the alarm's default
    // action ends the process after 60 seconds if the program hangs there.
    ASSERT_EQ(::mkfifo(settings.IniPath().c_str(), 0666), 0);
    ::alarm(60);
    TForm1& form = Start();
    ASSERT_NE(form.Data(), nullptr);
    TData defaults;
    ResetData(&defaults);
    // Equal to a TData filled by ResetData: nothing was read from the FIFO.
    EXPECT_EQ(*form.Data(), defaults);

    EXPECT_FALSE(application.HandleInput([&] { form.Konec2->Click(); }));
    ::alarm(0);

    ASSERT_EQ(backend.ErrorBoxes().size(), 1U);
    EXPECT_EQ(backend.ErrorBoxes()[0].Message, "Unable to write to " + settings.IniPath());
    EXPECT_TRUE(form.Visible());
    // The failed save leaves the FIFO in place and does not replace it with a regular file.
    EXPECT_TRUE(std::filesystem::is_fifo(settings.IniPath()));
}

TEST_F(MainWindow, HelpOpensTheDocumentByItsBareName) {
    TForm1& form = Start();
    EXPECT_TRUE(Choose(form.Npovda2));
    ASSERT_EQ(backend.ShellRequests().size(), 1U);
    const ui::ShellRequest& request = backend.ShellRequests()[0];
    // Only the bare document name is sent, without a folder, so the shell resolves it from its
    // working folder.
    EXPECT_EQ(request.File, "Ostrevan_Napoveda.pdf");
    EXPECT_EQ(request.Parameters, "");
    EXPECT_EQ(request.Folder, "");
    EXPECT_EQ(request.Show, ui::ShowCommand::Normal);
    // Unlike the About box's link, help passes the main window as the shell request's owner.
    EXPECT_EQ(backend.ShellOwners()[0], &form);
}

TEST_F(MainWindow, ShellTextsKeepAtMost250Characters) {
    TForm1& form = Start();
    struct Case {
        std::string text;
        std::string kept;
    };
    // 250 characters stay whole, 251 are cut to 250, and 300 copies of "č" keep 250 characters, so
    // the limit counts characters, not bytes.
    const std::vector<Case> cases{
        {std::string(250, 'a'), std::string(250, 'a')},
        {std::string(251, 'a'), std::string(250, 'a')},
        {Repeat("č", 300), Repeat("č", 250)}, // characters, not bytes
    };
    for (const Case& c : cases) {
        form.ShellOpen(c.text, c.text, c.text, ui::ShowCommand::Normal);
        const ui::ShellRequest& request = backend.ShellRequests().back();
        EXPECT_EQ(request.File, c.kept);
        EXPECT_EQ(request.Parameters, c.kept);
        EXPECT_EQ(request.Folder, c.kept);
    }
}

TEST_F(MainWindow, WithoutProgramDataOnlyAboutHelpAndClosingWork) {
    // A factory that throws bad_alloc leaves the window without data; the fourth panel then shows
    // the error text.
    TForm1& form = Start([]() -> std::unique_ptr<TData> { throw std::bad_alloc(); });
    EXPECT_EQ(form.Data(), nullptr);
    EXPECT_EQ(PanelTexts(), (std::vector<std::string>{" Modul", " Adresa", " Rychlost",
                                                      " Nelze vytvořit datové struktury "
                                                      "programu"}));

    // Each module command is ignored without error: none runs a dialog and the status bar keeps
    // its start texts.
    for (ui::TMenuItem* item : {form.Pipojen1, form.AdresaRychlost1, form.NastavDIO1,
                                form.RestartModulu1, form.OkamDOUT1, form.Statusregistr1}) {
        EXPECT_TRUE(Choose(item)) << item->Name();
    }
    EXPECT_TRUE(backend.ModalRuns().empty());
    EXPECT_EQ(PanelTexts()[0], " Modul");

    // The About box needs no program data, so it still runs.
    EXPECT_TRUE(Choose(form.Oprogramu1));
    EXPECT_EQ(backend.ModalRuns(), std::vector<std::string>{" O programu"});
    EXPECT_TRUE(Choose(form.Npovda2));
    EXPECT_EQ(backend.ShellRequests().size(), 1U);

    // Closing without data terminates the application without writing the settings file and
    // without an error box.
    EXPECT_TRUE(Choose(form.Konec2));
    EXPECT_TRUE(application.Terminated());
    EXPECT_FALSE(std::filesystem::exists(settings.IniPath()));
    EXPECT_TRUE(backend.ErrorBoxes().empty());
}

} // namespace
} // namespace ostrevan
