// The main window and the About box in real windows: menus by real clicks, geometry, fonts,
// the status bar, and the error box of a failing close.
#include "GuiFixture.h"

#include "app/About.h"
#include "app/Hlavni.h"
#include "ui/qt/PaintedControls.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <fstream>

namespace ostrevan::gui {
namespace {

// Sets the application title before creating the main form, then shows it, waits until it is
// exposed and fetches its menu bar for the menu tests.
class MainWindowTest : public GuiTest {
protected:
    void SetUp() override {
        application.SetTitle(kApplicationTitle);
        main = application.CreateForm<TForm1>();
        main->Show();
        window = backend.WindowOf(*main);
        WaitUntilShown(window);
        bar = backend.MenuBarOf(*main);
        ASSERT_NE(bar, nullptr);
    }

    // A click on a top-level menu command or submenu title, wherever its bar stands.
    void ClickMenuTitle(ui::TMenuItem& item) {
        QAction* action = backend.ActionOf(item);
        ASSERT_NE(action, nullptr);
        // A command may sit in the main bar or in the corner bar; the click goes to the centre of
        // its item in whichever bar holds it.
        QMenuBar* owner = bar->actions().contains(action) ? bar : RightBar();
        ASSERT_NE(owner, nullptr);
        QTest::mouseClick(owner, Qt::LeftButton, {}, owner->actionGeometry(action).center());
    }

    // A click on a command of the submenu that is open now.
    void ClickOpenMenuCommand(ui::TMenuItem& item) {
        // The menu opened by the previous ClickMenuTitle must be the active popup and must hold
        // the command.
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(popup, nullptr) << "no open menu";
        QAction* action = backend.ActionOf(item);
        ASSERT_TRUE(popup->actions().contains(action));
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(action).center());
    }

    // The right-hand bar is the main bar's corner widget; null when there is none or it is not a
    // QMenuBar.
    QMenuBar* RightBar() const { return qobject_cast<QMenuBar*>(bar->cornerWidget()); }

    TForm1* main = nullptr;
    QWidget* window = nullptr;
    QMenuBar* bar = nullptr;
};

// What the About box showed, copied inside its modal run, since the box is gone when the run
// returns.
struct AboutSeen {
    bool Shown = false;
    QString Caption;
    QSize Client;
    bool FixedSize = false;
    QPoint CentreOffset;
    QString Version;
    QFont Title, VersionFont, MakerFont, LinkFont;
    QColor LinkColour;
    Qt::CursorShape LinkCursor = Qt::ArrowCursor;
    QRect OkBounds;
};

TEST_F(MainWindowTest, HelpMenuOpensTheAboutBoxByClicksAndOkClosesIt) {
    AboutSeen seen;
    // Ignores any modal window that is not the About form's own window, so the poll keeps waiting.
    OnceModalAppears([&](QWidget& modal) {
        auto* about = dynamic_cast<TFormOProgramu*>(application.ModalForm());
        if (about == nullptr || backend.WindowOf(*about) != &modal) {
            return false;
        }
        seen.Shown = true;
        seen.Caption = modal.windowTitle();
        seen.Client = modal.findChild<QWidget*>("client")->size();
        // Equal minimum and maximum sizes mean the frame cannot be resized.
        seen.FixedSize = modal.minimumSize() == modal.maximumSize();
        seen.CentreOffset = modal.frameGeometry().center() - window->frameGeometry().center();
        auto label = [&](ui::TLabel* model) {
            return qobject_cast<QLabel*>(backend.WidgetOf(*model));
        };
        seen.Version = label(about->Label2)->text();
        seen.Title = label(about->Label1)->font();
        seen.VersionFont = label(about->Label2)->font();
        seen.MakerFont = label(about->Label3)->font();
        seen.LinkFont = label(about->Label5)->font();
        seen.LinkColour = label(about->Label5)->palette().color(QPalette::WindowText);
        seen.LinkCursor = label(about->Label5)->cursor().shape();
        QWidget* ok = backend.WidgetOf(*about->Button1);
        seen.OkBounds = ok->geometry();
        // Clicking OK ends the modal run; returning true stops the poll.
        QTest::mouseClick(ok, Qt::LeftButton);
        return true;
    });

    ClickMenuTitle(*main->Npovda1);
    ClickOpenMenuCommand(*main->Oprogramu1);
    // Waits until the box was seen and its modal run has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.Shown && application.ModalForm() == nullptr; }));

    EXPECT_EQ(seen.Caption, QString(" O programu"));
    EXPECT_EQ(seen.Client, QSize(394, 198));
    EXPECT_TRUE(seen.FixedSize);
    EXPECT_LE(seen.CentreOffset.manhattanLength(), 2);
    EXPECT_EQ(seen.Version, QString("Verze  3.00"));
    EXPECT_EQ(seen.OkBounds, QRect(304, 160, 75, 25));
    // 14, 10 and 8 points at 96 dots per inch; the title alone bold.
    EXPECT_EQ(seen.Title.pixelSize(), 19);
    EXPECT_TRUE(seen.Title.bold());
    EXPECT_EQ(seen.VersionFont.pixelSize(), 13);
    EXPECT_FALSE(seen.VersionFont.bold());
    EXPECT_EQ(seen.MakerFont.pixelSize(), 11);
    EXPECT_TRUE(seen.LinkFont.underline());
    EXPECT_EQ(seen.LinkColour, QColor(0, 0, 255));
    EXPECT_EQ(seen.LinkCursor, Qt::PointingHandCursor);
    // The box is gone, the main window goes on.
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainWindowTest, WindowMenuAndStatusBarStandAsTheModelSays) {
    EXPECT_EQ(window->windowTitle(), QString(" QV-815A, QV-817A  -  nastavení modulu"));
    QWidget* client = window->findChild<QWidget*>("client");
    EXPECT_EQ(client->size(), QSize(main->ClientWidth(), main->ClientHeight()));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The main window is centred on the available area of the primary screen within 2 pixels.
    EXPECT_LE((window->frameGeometry().center() - screen.center()).manhattanLength(), 2);

    // Access keys as the model writes them; "Nápověda" alone in the right-hand bar.
    EXPECT_EQ(backend.ActionOf(*main->Pipojen1)->text(), QString("&Připojení"));
    ASSERT_NE(RightBar(), nullptr);
    QAction* help = backend.ActionOf(*main->Npovda1);
    EXPECT_EQ(RightBar()->actions(), QList<QAction*>{help});
    EXPECT_FALSE(bar->actions().contains(help));
    // The right edge of Help, mapped into the main bar's coordinates, must fall within 8 pixels of
    // that bar's right edge.
    const int rightEdgeOfHelp =
        RightBar()->mapTo(bar, RightBar()->actionGeometry(help).topRight()).x();
    EXPECT_GE(rightEdgeOfHelp, bar->width() - 8);
    for (QAction* action : bar->actions()) {
        // Every command of the main bar ends left of where the corner bar starts, so none is
        // covered.
        EXPECT_LT(bar->actionGeometry(action).right(), RightBar()->x());
    }

    auto* status = dynamic_cast<ui::qt::StatusBarWidget*>(backend.WidgetOf(*main->StatusBar1));
    ASSERT_NE(status, nullptr);
    // The status bar's last row is the client area's last row.
    EXPECT_EQ(status->geometry().bottom(), client->height() - 1);
    EXPECT_EQ(status->width(), client->width());
    const int widths[] = {140, 80, 120};
    // Four panels; the widths of only the first three are checked, and the last one's text is
    // empty.
    const char* texts[] = {" Modul", " Adresa", " Rychlost", ""};
    ASSERT_EQ(status->Panels().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(status->Panels()[i].Text, QString::fromUtf8(texts[i]));
        if (i < 3) {
            EXPECT_EQ(status->Panels()[i].Width, widths[i]);
        }
    }
    main->StatusBar1->Panel(1).SetText(" Adresa  5");
    EXPECT_EQ(status->Panels()[1].Text, QString(" Adresa  5"));

    // The main window's frame is sizeable: the status bar keeps to the bottom edge.
    window->resize(700, 500);
    // After the resize, the status bar follows the new bottom edge and spans the new width of 700.
    EXPECT_EQ(status->geometry().bottom(), client->height() - 1);
    EXPECT_EQ(status->width(), 700);
}

TEST_F(MainWindowTest, FailingCloseShowsTheErrorBoxAndTheWindowStays) {
    // A path below a plain file cannot be written, not even by root.
    const std::string blocker = settings.Folder() / "plain-file";
    std::ofstream(blocker) << "x";
    // The settings file is pointed below that plain file, so writing it on close must fail.
    settings.PointAt(blocker + "/Ostrevan.ini");

    QString title, text;
    bool critical = false;
    OnceModalAppears([&](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        if (box == nullptr) {
            return false;
        }
        title = box->windowTitle();
        text = box->text();
        critical = box->icon() == QMessageBox::Critical;
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        return true;
    });
    // Konec2 is a command on the bar itself, so one click on its title runs it.
    ClickMenuTitle(*main->Konec2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !title.isEmpty(); }));

    EXPECT_EQ(title, QString::fromUtf8(kApplicationTitle));
    EXPECT_TRUE(text.startsWith("Unable to write to ")) << text.toStdString();
    EXPECT_TRUE(critical);
    // After the error, the window stays shown, the application is not terminated and the main form
    // still holds its data.
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(application.Terminated());
    EXPECT_NE(main->Data(), nullptr);
}

} // namespace
} // namespace ostrevan::gui
