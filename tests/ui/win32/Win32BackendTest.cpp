// The Win32 backend shows a form of every kind of control; the native side is read back
// through the Win32 API, and user input is sent as the controls' own messages.
#include "ui/win32/NativeWindows.h"

#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"
#include "ui/win32/ControlNames.h"
#include "ui/win32/Win32Backend.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace ostrevan::ui::win32 {
namespace {

// A dialog with one control of every kind, a main menu with a right-justified item, a
// status bar; handlers count what reaches them.
class TestForm : public TForm {
public:
    // Builds the whole test dialog in code: each control is made with the form as owner and a
    // container as parent, and is given the bounds the tests later compare against the native
    // windows.
    explicit TestForm(TComponent* owner) : TForm(owner) {
        SetName("FormZkouska");
        SetCaption("Zkouška – žluťoučký kůň");
        SetBorderStyle(TFormBorderStyle::Dialog);
        SetPosition(TPosition::ScreenCenter);
        // The client size is set before the menu, and the menu bar then takes its height out of
        // it.
        SetClientSize(400, 300);

        // Nápověda is right-justified and must appear as the last item of the bar with
        // MFT_RIGHTJUSTIFY.
        auto* menu = Make<TMainMenu>(this, "MainMenu1");
        Soubor = MenuItem(menu->Items(), "Soubor1", "&Soubor");
        Konec = MenuItem(*Soubor, "Konec1", "&Konec");
        Konec->OnClick = [this] { ++menuClicks; };
        Napoveda = MenuItem(menu->Items(), "Napoveda1", "&Nápověda");
        Napoveda->SetRightJustify(true);
        MenuItem(*Napoveda, "OProgramu1", "&O programu");
        SetMenu(menu);

        // The radio buttons and the check box have the group box as their parent, so their windows
        // are children of its window and their places are relative to it.
        GroupBox1 = Make<TGroupBox>(this, this, "GroupBox1");
        GroupBox1->SetCaption("Připojení");
        GroupBox1->SetBounds(8, 8, 185, 105);
        RadioButton1 = Make<TRadioButton>(this, GroupBox1, "RadioButton1");
        RadioButton1->SetCaption("Sériová linka");
        RadioButton1->SetBounds(8, 20, 150, 17);
        // Only RadioButton1 starts checked. The radio buttons share a container, so checking one
        // unchecks the other.
        RadioButton1->SetChecked(true);
        RadioButton2 = Make<TRadioButton>(this, GroupBox1, "RadioButton2");
        RadioButton2->SetCaption("Síť LAN");
        RadioButton2->SetBounds(8, 40, 150, 17);
        RadioButton2->OnClick = [this] { ++radioClicks; };
        CheckBox1 = Make<TCheckBox>(this, GroupBox1, "CheckBox1");
        CheckBox1->SetCaption("Řídicí slovo");
        CheckBox1->SetBounds(8, 64, 150, 17);
        CheckBox1->OnClick = [this] { ++checkClicks; };

        Edit1 = Make<TEdit>(this, this, "Edit1");
        Edit1->SetBounds(208, 8, 121, 21);
        // The text is set before OnChange is attached, so the constructor's own change is not
        // counted in editChanges; the same holds for the combo box's selection below.
        Edit1->SetText("Čeština");
        Edit1->OnChange = [this] { ++editChanges; };
        ComboBox1 = Make<TComboBox>(this, this, "ComboBox1");
        ComboBox1->SetBounds(208, 40, 145, 21);
        ComboBox1->SetItems({"COM1", "COM2", "Ústředna"});
        ComboBox1->SetItemIndex(1);
        ComboBox1->OnChange = [this] { ++comboChanges; };
        Label1 = Make<TLabel>(this, this, "Label1");
        // With AutoSize off, the label keeps the given bounds rather than fitting its caption.
        Label1->SetAutoSize(false);
        Label1->SetBounds(208, 72, 120, 13);
        Label1->SetCaption("Žluťoučký kůň úpěl");
        Label1->OnClick = [this] { ++labelClicks; };
        TFont bold;
        bold.Bold = true;
        // Only Bold is set in the font, which the native label must show as FW_BOLD.
        Label1->SetFont(bold);

        Panel1 = Make<TPanel>(this, this, "Panel1");
        Panel1->SetBounds(208, 96, 129, 89);
        Panel1->SetColor(clWhite);
        Panel1->SetBevelInner(TBevelCut::Lowered);
        // The image is a child of the panel. Its 2×1 picture covers only the top-left two pixels;
        // the rest of the image shows the panel's colour.
        Image1 = Make<TImage>(this, Panel1, "Image1");
        Image1->SetBounds(16, 16, 93, 52);
        TBitmap picture;
        picture.Width = 2;
        picture.Height = 1;
        picture.Pixels = {RGB(200, 10, 20), RGB(10, 150, 30)};
        Image1->SetPicture(picture);

        Bevel1 = Make<TBevel>(this, this, "Bevel1");
        Bevel1->SetShape(TBevelShape::TopLine);
        Bevel1->SetBounds(8, 200, 384, 2);

        Button1 = Make<TButton>(this, this, "Button1");
        Button1->SetCaption("Ok");
        Button1->SetBounds(232, 212, 75, 25);
        // The default button is drawn as BS_DEFPUSHBUTTON and is pressed by Enter; the cancel
        // button below is pressed by Escape.
        Button1->SetDefault(true);
        Button1->OnClick = [this] { ++okClicks; };
        Button2 = Make<TButton>(this, this, "Button2");
        Button2->SetCaption("Storno");
        Button2->SetBounds(316, 212, 75, 25);
        Button2->SetCancel(true);
        Button2->OnClick = [this] { ++cancelClicks; };

        StatusBar1 = Make<TStatusBar>(this, this, "StatusBar1");
        TStatusPanel& first = StatusBar1->AddPanel();
        // Only the first panel has a width, 120, which becomes its right edge. The second panel
        // has none and reaches to the bar's right end, edge -1.
        first.SetWidth(120);
        first.SetText("Připojeno");
        TStatusPanel& second = StatusBar1->AddPanel();
        second.SetText("Č. modulu 2");
        second.SetBevel(TStatusPanelBevel::Raised);

        // Tests set mayClose to make the form refuse or accept closing.
        OnCloseQuery = [this](bool& canClose) { canClose = mayClose; };
    }

    // Creates an item owned by the form, captions it and appends it to parent's list, returning it
    // so the test can keep it.
    TMenuItem* MenuItem(TMenuItem& parent, const std::string& name, const std::string& caption) {
        auto* item = Make<TMenuItem>(this, name);
        item->SetCaption(caption);
        parent.Add(item);
        return item;
    }

    TMenuItem* Soubor = nullptr;
    TMenuItem* Konec = nullptr;
    TMenuItem* Napoveda = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TRadioButton* RadioButton1 = nullptr;
    TRadioButton* RadioButton2 = nullptr;
    TCheckBox* CheckBox1 = nullptr;
    TEdit* Edit1 = nullptr;
    TComboBox* ComboBox1 = nullptr;
    TLabel* Label1 = nullptr;
    TPanel* Panel1 = nullptr;
    TImage* Image1 = nullptr;
    TBevel* Bevel1 = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;
    TStatusBar* StatusBar1 = nullptr;

    // Each counter goes up by one in its control's handler, so a test can tell whether input
    // reached the model and how many times.
    int menuClicks = 0;
    int radioClicks = 0;
    int checkClicks = 0;
    int editChanges = 0;
    int comboChanges = 0;
    int labelClicks = 0;
    int okClicks = 0;
    int cancelClicks = 0;
    bool mayClose = true;
};

// Text longer than 255 characters is cut short; GetWindowTextW returns 0 on failure, which gives
// an empty string.
std::wstring TextOf(HWND window) {
    wchar_t text[256] = {};
    const int length = GetWindowTextW(window, text, 256);
    return std::wstring(text, static_cast<std::size_t>(length));
}

// The same as TextOf, for the window's class name, read into a 64-character buffer.
std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    const int length = GetClassNameW(window, name, 64);
    return std::wstring(name, static_cast<std::size_t>(length));
}

// The component name a test in another process reads off the window.
std::wstring NameOf(HWND window) {
    // The property holds the atom of the name, cast to a HANDLE; a window without the property
    // gives an empty name.
    HANDLE value = GetPropW(window, kNameProperty);
    if (value == nullptr) {
        return {};
    }
    wchar_t name[256] = {};
    const UINT length =
        GlobalGetAtomNameW(static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(value)), name, 256);
    return std::wstring(name, length);
}

// The window's place in its parent's client area.
RECT PlaceOf(HWND window) {
    // GetWindowRect gives screen coordinates, and mapping both corners into the parent's client
    // area gives the control's place as the model states it.
    RECT rect;
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

class Win32BackendTest : public ::testing::Test {
protected:
    // The form is made by the application, so it is the main form. Edit1 is made active before
    // Show so that it has the focus once the form is shown.
    void SetUp() override {
        form = application.CreateForm<TestForm>();
        form->SetActiveControl(form->Edit1);
        form->Show();
    }

    HWND Window(const TControl& control) const {
        // WindowOf returns an untyped handle, which on this backend is the control's HWND.
        return static_cast<HWND>(backend.WindowOf(control));
    }
    HWND FormWindow() const { return Window(*form); }

    // Runs the pending messages until condition holds; false when it has not within a limit
    // far above what the work needs.
    bool PumpUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            application.ProcessMessages();
            // Waiting up to 10 ms for new input keeps the loop from spinning, while
            // ProcessMessages runs whatever arrived.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
        return true;
    }

    // A notification of a control, as the control sends it to its container.
    void Notify(const TControl& control, WORD code) {
        HWND window = Window(control);
        // The control's ID goes in the low word and the notification code in the high word, with
        // the control's handle as lParam, which is the form WM_COMMAND notifications take.
        SendMessageW(GetParent(window), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), code),
                     reinterpret_cast<LPARAM>(window));
    }

    // The application takes the backend by reference, so the backend must be declared first: it is
    // built before the application and destroyed after it. form is owned by the application.
    Win32Backend backend;
    TApplication application{backend};
    TestForm* form = nullptr;
};

TEST_F(Win32BackendTest, TheFormIsANamedDialogWindowWithTheModelsClientSize) {
    HWND window = FormWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    // NameOf reads the name back from the window's property.
    EXPECT_EQ(ClassOf(window), kFormWindowClass);
    EXPECT_EQ(NameOf(window), L"FormZkouska");
    EXPECT_EQ(TextOf(window), L"Zkouška – žluťoučký kůň");
    // The menu bar took its height from the client area the form was given.
    ASSERT_LT(form->ClientHeight(), 300);
    RECT client;
    GetClientRect(window, &client);
    // The window's client area matches the model's client size after the menu bar took its part.
    EXPECT_EQ(client.right, form->ClientWidth());
    EXPECT_EQ(client.bottom, form->ClientHeight());
    // A fixed dialog frame, centred on the screen.
    EXPECT_EQ(GetWindowLongPtrW(window, GWL_STYLE) & WS_THICKFRAME, 0);
    EXPECT_NE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME, 0);
    RECT outer;
    GetWindowRect(window, &outer);
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The centres of the window and of the work area are compared within one pixel, which allows
    // for integer halving.
    EXPECT_NEAR((outer.left + outer.right) / 2, (work.left + work.right) / 2, 1);
    EXPECT_NEAR((outer.top + outer.bottom) / 2, (work.top + work.bottom) / 2, 1);
}

TEST_F(Win32BackendTest, EveryControlIsANamedSystemControlAtTheModelsPlace) {
    struct Case {
        TControl* Control;
        const wchar_t* Class;
        // The remaining fields: Class is the expected window class. Text is the expected window
        // text, and nullptr skips that check, as for the status bar. The combo box's text is its
        // selected item, COM2. The controls drawn by the program's own class have no text.
        LONG_PTR ButtonType; // -1: not a button
        const wchar_t* Text;
    };
    const Case cases[] = {
        {form->GroupBox1, L"Button", BS_GROUPBOX, L"Připojení"},
        {form->RadioButton1, L"Button", BS_RADIOBUTTON, L"Sériová linka"},
        {form->RadioButton2, L"Button", BS_RADIOBUTTON, L"Síť LAN"},
        {form->CheckBox1, L"Button", BS_CHECKBOX, L"Řídicí slovo"},
        {form->Edit1, L"Edit", -1, L"Čeština"},
        {form->ComboBox1, L"ComboBox", -1, L"COM2"},
        {form->Label1, L"Static", -1, L"Žluťoučký kůň úpěl"},
        {form->Panel1, L"OstrevanPainted", -1, L""},
        {form->Image1, L"OstrevanPainted", -1, L""},
        {form->Bevel1, L"OstrevanPainted", -1, L""},
        {form->Button1, L"Button", BS_DEFPUSHBUTTON, L"Ok"},
        {form->Button2, L"Button", BS_PUSHBUTTON, L"Storno"},
        {form->StatusBar1, STATUSCLASSNAMEW, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Control->Name());
        HWND window = Window(*c.Control);
        ASSERT_NE(window, nullptr);
        // The class is compared without regard to case; on a failure the length of the class name
        // read is printed as well.
        EXPECT_EQ(_wcsicmp(ClassOf(window).c_str(), c.Class), 0) << ClassOf(window).size();
        if (c.ButtonType >= 0) {
            EXPECT_EQ(GetWindowLongPtrW(window, GWL_STYLE) & BS_TYPEMASK, c.ButtonType);
        }
        if (c.Text != nullptr) {
            EXPECT_EQ(TextOf(window), c.Text);
        }
        // Each char of the model's name becomes one wchar_t, which matches only for ASCII names
        // such as these.
        EXPECT_EQ(NameOf(window), std::wstring(c.Control->Name().begin(), c.Control->Name().end()));
        EXPECT_TRUE(IsWindowVisible(window));
        // In its container's window, where the model places it.
        EXPECT_EQ(GetParent(window), Window(*c.Control->Parent()));
        const RECT place = PlaceOf(window);
        EXPECT_EQ(place.left, c.Control->Left());
        EXPECT_EQ(place.top, c.Control->Top());
        EXPECT_EQ(place.right - place.left, c.Control->Width());
        EXPECT_EQ(place.bottom - place.top, c.Control->Height());
    }
}

// The program declares itself aware of the system's DPI (its manifest); so does the test.
const bool dpiAware = SetProcessDPIAware() != FALSE;

// Run on a screen of another resolution (OSTREVAN_WINE_DPI under Wine): every length of the
// model grows with it, the frame excepted.
TEST_F(Win32BackendTest, AtAnotherSystemDpiTheLayoutGrowsWithIt) {
    ASSERT_TRUE(dpiAware);
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // The run that asked Wine for another resolution has nothing to show without it.
    if (const char* asked = std::getenv("OSTREVAN_WINE_DPI"); asked != nullptr) {
        // If the variable is set, the screen must have taken that resolution; otherwise a skip at
        // 96 DPI would hide a broken run.
        ASSERT_EQ(dpi, std::atoi(asked)) << "the screen's resolution did not take effect";
    }
    if (dpi == 96) {
        GTEST_SKIP() << "the screen has 96 DPI: the layout is the model's pixels";
    }
    // MulDiv rounds to the nearest integer. Each length is scaled on its own, so right and bottom
    // are the scaled start plus the scaled length. At 120 DPI, a left of 2 and a width of 2 give 3
    // + 3 = 6, whereas scaling 4 at once gives 5.
    auto scaled = [dpi](int length) { return MulDiv(length, dpi, 96); };
    RECT client;
    GetClientRect(FormWindow(), &client);
    EXPECT_EQ(client.right, scaled(form->ClientWidth()));
    EXPECT_EQ(client.bottom, scaled(form->ClientHeight()));
    for (TControl* control : std::initializer_list<TControl*>{form->Edit1, form->Button1,
                                                              form->RadioButton2, form->Image1}) {
        SCOPED_TRACE(control->Name());
        const RECT place = PlaceOf(Window(*control));
        EXPECT_EQ(place.left, scaled(control->Left()));
        EXPECT_EQ(place.top, scaled(control->Top()));
        EXPECT_EQ(place.right, scaled(control->Left()) + scaled(control->Width()));
        EXPECT_EQ(place.bottom, scaled(control->Top()) + scaled(control->Height()));
    }
    int edges[2] = {};
    // The first edge of the status bar, 120 in the model, is scaled like every other length.
    SendMessageW(Window(*form->StatusBar1), SB_GETPARTS, 2, reinterpret_cast<LPARAM>(edges));
    EXPECT_EQ(edges[0], scaled(120));
}

TEST_F(Win32BackendTest, ControlsDrawInTheModelsFontInTheCentralEuropeanCharacterSet) {
    const struct {
        TControl* Control;
        LONG Weight;
    } cases[] = {{form->Edit1, FW_NORMAL}, {form->Button1, FW_NORMAL}, {form->Label1, FW_BOLD}};
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Control->Name());
        auto font = reinterpret_cast<HFONT>(SendMessageW(Window(*c.Control), WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr);
        LOGFONTW description{};
        ASSERT_NE(GetObjectW(font, sizeof(description), &description), 0);
        EXPECT_STREQ(description.lfFaceName, L"MS Sans Serif");
        // A negative lfHeight is the character height in pixels: 8 points at the screen's DPI, so
        // at 96 DPI MulDiv(8, 96, 72) gives 11 and lfHeight is -11.
        EXPECT_EQ(description.lfHeight, -MulDiv(8, dpi, 72));
        EXPECT_EQ(description.lfWeight, c.Weight);
        // This character set is what lets the Czech captions draw.
        EXPECT_EQ(description.lfCharSet, EASTEUROPE_CHARSET);
    }
}

TEST_F(Win32BackendTest, ChecksListsAndStatusPanelsShowTheModelsState) {
    EXPECT_EQ(SendMessageW(Window(*form->RadioButton1), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(Window(*form->RadioButton2), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(Window(*form->CheckBox1), BM_GETCHECK, 0, 0), BST_UNCHECKED);

    HWND combo = Window(*form->ComboBox1);
    // The combo box's type lies in the two lowest style bits.
    EXPECT_EQ(GetWindowLongPtrW(combo, GWL_STYLE) & 0x3, CBS_DROPDOWNLIST);
    ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 3);
    wchar_t item[64] = {};
    SendMessageW(combo, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(item));
    EXPECT_STREQ(item, L"Ústředna");
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);

    HWND bar = Window(*form->StatusBar1);
    int edges[4] = {};
    // SB_GETPARTS returns the number of parts, two. The second panel's edge is -1, reaching to the
    // end of the bar.
    ASSERT_EQ(SendMessageW(bar, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(edges)), 2);
    EXPECT_EQ(edges[0], 120);
    EXPECT_EQ(edges[1], -1);
    const struct {
        int Part;
        const wchar_t* Text;
        WORD Bevel;
    } panels[] = {{0, L"Připojeno", 0}, {1, L"Č. modulu 2", SBT_POPOUT}};
    for (const auto& panel : panels) {
        wchar_t text[64] = {};
        const auto result =
            SendMessageW(bar, SB_GETTEXTW, panel.Part, reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(text, panel.Text);
        // SB_GETTEXTW returns the drawing type in its high word: 0 for the default border and
        // SBT_POPOUT for a raised panel.
        EXPECT_EQ(HIWORD(result), panel.Bevel) << panel.Part;
    }

    // A change in the model reaches the window at once.
    form->StatusBar1->Panel(0).SetText("Odpojeno");
    form->CheckBox1->SetChecked(true);
    // After the items are replaced, the window has no item selected, so CB_GETCURSEL gives CB_ERR.
    form->ComboBox1->SetItems({"COM3"});
    wchar_t text[64] = {};
    SendMessageW(bar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, L"Odpojeno");
    EXPECT_EQ(SendMessageW(Window(*form->CheckBox1), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
}

TEST_F(Win32BackendTest, TheMenuBarHasTheCaptionsAndTheHelpMenuAtTheRight) {
    HMENU bar = GetMenu(FormWindow());
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(GetMenuItemCount(bar), 2);
    wchar_t caption[64] = {};
    // Position 1 is the last item of the bar, the help menu.
    GetMenuStringW(bar, 1, caption, 64, MF_BYPOSITION);
    EXPECT_STREQ(caption, L"&Nápověda");
    MENUITEMINFOW type{};
    type.cbSize = sizeof(type);
    type.fMask = MIIM_FTYPE;
    ASSERT_TRUE(GetMenuItemInfoW(bar, 1, TRUE, &type));
    EXPECT_NE(type.fType & MFT_RIGHTJUSTIFY, 0u);
    ASSERT_TRUE(GetMenuItemInfoW(bar, 0, TRUE, &type));
    EXPECT_EQ(type.fType & MFT_RIGHTJUSTIFY, 0u);

    // The command found by its caption path runs the item's handler.
    HMENU file = GetSubMenu(bar, 0);
    ASSERT_NE(file, nullptr);
    GetMenuStringW(file, 0, caption, 64, MF_BYPOSITION);
    EXPECT_STREQ(caption, L"&Konec");
    const UINT command = GetMenuItemID(file, 0);
    // The command ID the window holds for Konec is the one the backend assigns to it. A WM_COMMAND
    // carrying that ID with a zero high word, as a menu sends it, runs Konec's OnClick.
    EXPECT_EQ(command, backend.MenuCommandOf(*form->Konec));
    SendMessageW(FormWindow(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
    EXPECT_EQ(form->menuClicks, 1);

    // The bar follows the model's items.
    form->Konec->SetCaption("&Ukončit");
    form->Konec->SetEnabled(false);
    // The submenu is fetched afresh from the window's menu bar before it is read.
    file = GetSubMenu(GetMenu(FormWindow()), 0);
    GetMenuStringW(file, 0, caption, 64, MF_BYPOSITION);
    EXPECT_STREQ(caption, L"&Ukončit");
    EXPECT_NE(GetMenuState(file, 0, MF_BYPOSITION) & MF_GRAYED, 0u);
}

// The focusable controls in the order the model's tab lists give.
void CollectTabChain(const TWinControl& container, std::vector<const TWinControl*>& chain) {
    // The walk is depth first: a control comes before the controls it contains. Every container is
    // searched whether or not it is a tab stop itself, so a group box still adds its buttons.
    for (const TWinControl* control : container.TabList()) {
        if (control->TabStop()) {
            chain.push_back(control);
        }
        CollectTabChain(*control, chain);
    }
}

TEST_F(Win32BackendTest, TabWalksTheControlsInTheModelsTabOrderFromTheActiveControl) {
    EXPECT_EQ(GetFocus(), Window(*form->Edit1));

    auto nativeChain = [this] {
        std::vector<HWND> chain;
        HWND first = GetNextDlgTabItem(FormWindow(), nullptr, FALSE);
        // The walk starts at the first item Windows gives and stops when it wraps back to it. The
        // limit of 20 ends it even if the cycle never returns to that item.
        for (HWND item = first; item != nullptr && chain.size() < 20;) {
            chain.push_back(item);
            item = GetNextDlgTabItem(FormWindow(), item, FALSE);
            if (item == first) {
                break;
            }
        }
        return chain;
    };
    auto modelChain = [this] {
        std::vector<const TWinControl*> controls;
        CollectTabChain(*form, controls);
        std::vector<HWND> chain;
        for (const TWinControl* control : controls) {
            chain.push_back(Window(*control));
        }
        return chain;
    };
    EXPECT_EQ(nativeChain(), modelChain());
    EXPECT_EQ(modelChain().size(), 7u);

    // Tab order 0 puts Button2 first, and the window's tab order follows the change at once.
    form->Button2->SetTabOrder(0);
    EXPECT_EQ(nativeChain(), modelChain());
    EXPECT_EQ(GetNextDlgTabItem(FormWindow(), nullptr, FALSE), Window(*form->Button2));
}

TEST_F(Win32BackendTest, APropertyChangedInTheModelReachesTheShownWindowAtOnce) {
    const struct {
        const char* What;
        std::function<void(TestForm&)> Change;
        // Each case is checked right after its change, with no messages pumped, so the backend
        // must apply every property to the window at once. The cases run in order on the same
        // form, so each one sees the changes made before it.
        std::function<bool(TestForm&)> Shows;
    } cases[] = {
        {"hidden", [](TestForm& f) { f.CheckBox1->Hide(); },
         [this](TestForm& f) { return !IsWindowVisible(Window(*f.CheckBox1)); }},
        {"disabled", [](TestForm& f) { f.Button2->SetEnabled(false); },
         [this](TestForm& f) { return !IsWindowEnabled(Window(*f.Button2)); }},
        {"caption", [](TestForm& f) { f.GroupBox1->SetCaption("Rozhraní"); },
         [this](TestForm& f) { return TextOf(Window(*f.GroupBox1)) == L"Rozhraní"; }},
        {"form caption", [](TestForm& f) { f.SetCaption("Nový titulek"); },
         [this](TestForm&) { return TextOf(FormWindow()) == L"Nový titulek"; }},
        {"bounds", [](TestForm& f) { f.Edit1->SetBounds(210, 12, 100, 23); },
         [this](TestForm& f) {
             const RECT place = PlaceOf(Window(*f.Edit1));
             // The expected corners: 210 + 100 = 310 and 12 + 23 = 35.
             return place.left == 210 && place.top == 12 && place.right == 310 &&
                    place.bottom == 35;
         }},
        {"read-only", [](TestForm& f) { f.Edit1->SetReadOnly(true); },
         [this](TestForm& f) {
             return (GetWindowLongPtrW(Window(*f.Edit1), GWL_STYLE) & ES_READONLY) != 0;
         }},
        {"centred label", [](TestForm& f) { f.Label1->SetAlignment(TAlignment::Center); },
         [this](TestForm& f) {
             return (GetWindowLongPtrW(Window(*f.Label1), GWL_STYLE) & SS_TYPEMASK) == SS_CENTER;
         }},
        {"default button",
         [](TestForm& f) {
             f.Button1->SetDefault(false);
             f.Button2->SetDefault(true);
         },
         [this](TestForm& f) {
             return (GetWindowLongPtrW(Window(*f.Button1), GWL_STYLE) & BS_TYPEMASK) ==
                        BS_PUSHBUTTON &&
                    (GetWindowLongPtrW(Window(*f.Button2), GWL_STYLE) & BS_TYPEMASK) ==
                        BS_DEFPUSHBUTTON;
         }},
        {"renamed", [](TestForm& f) { f.Button2->SetName("ButtonStorno"); },
         [this](TestForm& f) { return NameOf(Window(*f.Button2)) == L"ButtonStorno"; }},
        // A combo box's style is fixed when it is made: the backend makes a new one, with the
        // items and the selection of the model and the same place in the tab order.
        {"combo style", [](TestForm& f) { f.ComboBox1->SetStyle(TComboBoxStyle::DropDown); },
         [this](TestForm& f) {
             HWND combo = Window(*f.ComboBox1);
             return (GetWindowLongPtrW(combo, GWL_STYLE) & 0x3) == CBS_DROPDOWN &&
                    SendMessageW(combo, CB_GETCOUNT, 0, 0) == 3 &&
                    SendMessageW(combo, CB_GETCURSEL, 0, 0) == 1 && NameOf(combo) == L"ComboBox1" &&
                    GetNextDlgTabItem(FormWindow(), Window(*f.Edit1), FALSE) == combo;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        c.Change(*form);
        EXPECT_TRUE(c.Shows(*form));
    }
}

TEST_F(Win32BackendTest, UserInputReachesTheModelThroughItsInputMethods) {
    // BM_CLICK makes the button act as if clicked, and the backend passes that click on to the
    // model's OnClick.
    SendMessageW(Window(*form->Button1), BM_CLICK, 0, 0);
    EXPECT_EQ(form->okClicks, 1);

    SendMessageW(Window(*form->CheckBox1), BM_CLICK, 0, 0);
    EXPECT_TRUE(form->CheckBox1->Checked());
    EXPECT_EQ(form->checkClicks, 1);
    EXPECT_EQ(SendMessageW(Window(*form->CheckBox1), BM_GETCHECK, 0, 0), BST_CHECKED);

    // Clicking RadioButton2 unchecks RadioButton1 both in the model and in its window.
    SendMessageW(Window(*form->RadioButton2), BM_CLICK, 0, 0);
    EXPECT_TRUE(form->RadioButton2->Checked());
    EXPECT_FALSE(form->RadioButton1->Checked());
    EXPECT_EQ(form->radioClicks, 1);
    EXPECT_EQ(SendMessageW(Window(*form->RadioButton1), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(Window(*form->RadioButton2), BM_GETCHECK, 0, 0), BST_CHECKED);

    // Typing: the edit's new text and its change notification.
    SendMessageW(Window(*form->Edit1), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Úterý 5"));
    EXPECT_EQ(form->Edit1->Text(), "Úterý 5");
    EXPECT_EQ(form->editChanges, 1);

    HWND combo = Window(*form->ComboBox1);
    // CB_SETCURSEL does not notify the container, so the selection change is reported by hand,
    // just as the combo box would report a user's choice.
    SendMessageW(combo, CB_SETCURSEL, 2, 0);
    Notify(*form->ComboBox1, CBN_SELCHANGE);
    EXPECT_EQ(form->ComboBox1->ItemIndex(), 2);
    EXPECT_EQ(form->ComboBox1->Text(), "Ústředna");
    EXPECT_EQ(form->comboChanges, 1);

    // STN_CLICKED is sent the way a static control reports a click.
    Notify(*form->Label1, STN_CLICKED);
    EXPECT_EQ(form->labelClicks, 1);
}

TEST_F(Win32BackendTest, WhatTheModelWritesIntoAControlIsNoInput) {
    // A selection set by the model moves the window's selection but does not run OnChange.
    form->ComboBox1->SetItemIndex(0);
    EXPECT_EQ(SendMessageW(Window(*form->ComboBox1), CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(form->comboChanges, 0);

    // The model runs OnChange for its own change once; the window's echo adds nothing.
    form->Edit1->SetText("Nový text");
    EXPECT_EQ(TextOf(Window(*form->Edit1)), L"Nový text");
    EXPECT_EQ(form->editChanges, 1);

    // Setting the check from the model updates both radio windows.
    form->RadioButton2->SetChecked(true);
    EXPECT_EQ(SendMessageW(Window(*form->RadioButton2), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(Window(*form->RadioButton1), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(form->checkClicks, 0);
}

TEST_F(Win32BackendTest, EnterAndEscapePressTheDefaultAndCancelButtons) {
    const struct {
        WPARAM Key;
        // A pointer to the counter that the key must raise.
        int TestForm::*Clicks;
    } cases[] = {{VK_RETURN, &TestForm::okClicks}, {VK_ESCAPE, &TestForm::cancelClicks}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key);
        // The key is posted to the focused edit rather than sent, so it goes through the message
        // loop that PumpUntil runs. That loop turns Return into a press of the default button and
        // Escape into a press of the cancel button. lParam 1 is a repeat count of one.
        PostMessageW(Window(*form->Edit1), WM_KEYDOWN, c.Key, 1);
        EXPECT_TRUE(PumpUntil([&] { return form->*c.Clicks == 1; }));
    }
    EXPECT_EQ(form->okClicks, 1);
    EXPECT_EQ(form->cancelClicks, 1);
}

TEST_F(Win32BackendTest, TheFramesCloseButtonAsksTheModelWhichMayRefuse) {
    form->mayClose = false;
    // WM_CLOSE from the frame goes to OnCloseQuery; a refusal keeps both the model and the window
    // visible.
    SendMessageW(FormWindow(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(form->Visible());
    EXPECT_TRUE(IsWindowVisible(FormWindow()));

    form->mayClose = true;
    SendMessageW(FormWindow(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(form->Visible());
    // An accepted close hides the window but keeps it: the form still has a window.
    EXPECT_NE(FormWindow(), nullptr);
    EXPECT_FALSE(IsWindowVisible(FormWindow()));
}

TEST_F(Win32BackendTest, AModalRunDisablesTheOwnerUntilTheModelClosesTheDialog) {
    // The dialog is owned by the form, so its native window is owned by the form's window.
    auto* dialog = new TForm(form);
    dialog->SetName("FormDialog");
    dialog->SetBorderStyle(TFormBorderStyle::Dialog);
    dialog->SetPosition(TPosition::OwnerFormCenter);
    dialog->SetClientSize(200, 100);
    auto* timer = Make<TTimer>(dialog, "Timer1");
    timer->SetInterval(30);
    int ticks = 0;
    bool ownerEnabledMeanwhile = true;
    HWND dialogWindow = nullptr;
    RECT dialogRect{};
    // The timer belongs to the dialog and ticks inside the modal loop. While the dialog is shown,
    // each tick records whether the owner is enabled and where the dialog stands. On the second
    // tick ModalResult is set to mrOk, which ends the run.
    timer->OnTimer = [&] {
        ownerEnabledMeanwhile = IsWindowEnabled(FormWindow()) != FALSE;
        dialogWindow = Window(*dialog);
        GetWindowRect(dialogWindow, &dialogRect);
        if (++ticks == 2) {
            dialog->SetModalResult(mrOk);
        }
    };
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(ticks, 2);
    EXPECT_FALSE(ownerEnabledMeanwhile);
    ASSERT_NE(dialogWindow, nullptr);
    EXPECT_EQ(GetWindow(dialogWindow, GW_OWNER), FormWindow());
    EXPECT_FALSE(IsWindowVisible(dialogWindow));
    EXPECT_TRUE(IsWindowEnabled(FormWindow()));
    // It stood centred over its owner, which has the focus back.
    RECT ownerRect;
    GetWindowRect(FormWindow(), &ownerRect);
    // The sums of the opposite edges are twice the centres, so a tolerance of 2 allows one pixel
    // of difference between the centres.
    EXPECT_NEAR(dialogRect.left + dialogRect.right, ownerRect.left + ownerRect.right, 2);
    EXPECT_NEAR(dialogRect.top + dialogRect.bottom, ownerRect.top + ownerRect.bottom, 2);
    EXPECT_EQ(GetActiveWindow(), FormWindow());
    EXPECT_EQ(GetFocus(), Window(*form->Edit1));

    // The dialog's windows and names go with it.
    delete dialog;
    EXPECT_FALSE(IsWindow(dialogWindow));
    EXPECT_EQ(GlobalFindAtomW(L"FormDialog"), 0);
}

TEST_F(Win32BackendTest, TheMessageLoopRunsUntilTheMainFormIsClosed) {
    auto* timer = Make<TTimer>(form, "Timer4");
    timer->SetInterval(30);
    // The first tick closes the main form, which ends Run's loop and terminates the application.
    timer->OnTimer = [this] { form->Close(); };
    application.Run();
    EXPECT_TRUE(application.Terminated());
    EXPECT_FALSE(IsWindowVisible(FormWindow()));
}

TEST_F(Win32BackendTest, ATimerTicksUntilItIsStopped) {
    auto* timer = Make<TTimer>(form, "Timer2");
    timer->SetInterval(20);
    int ticks = 0;
    timer->OnTimer = [&] {
        if (++ticks == 3) {
            timer->SetEnabled(false);
        }
    };
    EXPECT_TRUE(PumpUntil([&] { return ticks >= 3; }));
    // Stopped from its own tick: no further tick comes.
    Sleep(100);
    application.ProcessMessages();
    EXPECT_EQ(ticks, 3);
}

TEST_F(Win32BackendTest, ThePictureIsDrawnInTheModelsColours) {
    HWND image = Window(*form->Image1);
    // Painting the form first clears what was pending, so no later paint covers the image while
    // the pixels are read from the screen.
    UpdateWindow(FormWindow());
    form->Image1->Repaint();
    HDC dc = GetDC(image);
    // The picture is drawn at its own size, one screen pixel per picture pixel, from the image's
    // top-left corner.
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(200, 10, 20));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(10, 150, 30));
    // Beyond the picture the panel's white shows.
    EXPECT_EQ(GetPixel(dc, 50, 40), RGB(255, 255, 255));
    ReleaseDC(image, dc);

    // The panel around it, in a colour changed while shown: inside its two bevels.
    form->Panel1->SetColor(RGB(0, 0, 128));
    HWND panel = Window(*form->Panel1);
    UpdateWindow(panel);
    dc = GetDC(panel);
    EXPECT_EQ(GetPixel(dc, 8, 80), RGB(0, 0, 128));
    EXPECT_NE(GetPixel(dc, 0, 0), RGB(0, 0, 128));
    ReleaseDC(panel, dc);
}

TEST_F(Win32BackendTest, AResizedWindowKeepsItsAlignedControlsAtTheEdgesAndTheModelAsItIs) {
    // Switching to a sizeable border gives the window a sizing frame, which lets SetWindowPos
    // resize it below.
    form->SetBorderStyle(TFormBorderStyle::Sizeable);
    HWND window = FormWindow();
    EXPECT_NE(GetWindowLongPtrW(window, GWL_STYLE) & WS_THICKFRAME, 0);
    const TRect barBounds = form->StatusBar1->BoundsRect();
    RECT outer;
    GetWindowRect(window, &outer);
    // The outer size grows by 60 × 40, and the client height must grow by exactly 40.
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left + 60,
                 outer.bottom - outer.top + 40, SWP_NOMOVE | SWP_NOZORDER);
    RECT client;
    GetClientRect(window, &client);
    ASSERT_EQ(client.bottom, form->ClientHeight() + 40);
    const RECT bar = PlaceOf(Window(*form->StatusBar1));
    // The status bar's window follows the new bottom edge and width, while the model's bounds for
    // it stay as they were.
    EXPECT_EQ(bar.bottom, client.bottom);
    EXPECT_EQ(bar.right - bar.left, client.right);
    EXPECT_EQ(form->StatusBar1->BoundsRect(), barBounds);
}

// The caption, text and owner window of the error box, filled in by DismissErrorBox.
struct SeenErrorBox {
    std::wstring Caption;
    std::wstring Text;
    HWND Owner = nullptr;
};

// Reads the thread's visible message box into the SeenErrorBox behind context and closes it.
BOOL CALLBACK DismissErrorBox(HWND candidate, LPARAM context) {
    // A message box is a dialog of class "#32770"; other windows, and hidden ones, are passed
    // over.
    if (ClassOf(candidate) != L"#32770" || !IsWindowVisible(candidate)) {
        return TRUE;
    }
    auto& seen = *reinterpret_cast<SeenErrorBox*>(context);
    seen.Caption = TextOf(candidate);
    seen.Text = TextOf(GetDlgItem(candidate, 0xFFFF));
    seen.Owner = GetWindow(candidate, GW_OWNER);
    // The OK command is posted, so the box closes in its own loop after the callback returns.
    // Returning FALSE stops the enumeration at the first box found.
    PostMessageW(candidate, WM_COMMAND, IDOK, 0);
    return FALSE;
}

// The standard error box of the application, found and dismissed by a timer from inside its
// own message loop.
TEST_F(Win32BackendTest, TheErrorBoxIsCaptionedWithTheTitleAndOwnedByTheActiveForm) {
    application.SetTitle("Ostrevan – zkouška");
    SeenErrorBox seen;
    auto* timer = Make<TTimer>(form, "Timer3");
    timer->SetInterval(50);
    // HandleInput blocks inside the error box's own modal loop; that loop still delivers this
    // timer's ticks, which find and close the box.
    timer->OnTimer = [&] {
        EnumThreadWindows(GetCurrentThreadId(), DismissErrorBox, reinterpret_cast<LPARAM>(&seen));
    };
    EXPECT_FALSE(
        application.HandleInput([] { throw std::runtime_error("Chyba čtení ze souboru"); }));
    // Once the box is closed, the timer is stopped so it does no more enumerating.
    timer->SetEnabled(false);
    EXPECT_EQ(seen.Caption, L"Ostrevan – zkouška");
    EXPECT_EQ(seen.Text, L"Chyba čtení ze souboru");
    // The error box is owned by the form that was active when the error came.
    EXPECT_EQ(seen.Owner, FormWindow());
}

TEST_F(Win32BackendTest, AControlTakenOutOfTheModelTakesItsWindowAndNameAlong) {
    auto* label = Make<TLabel>(form, form, "ŠtítekNaChvíli");
    HWND window = Window(*label);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(NameOf(window), L"ŠtítekNaChvíli");
    EXPECT_NE(GlobalFindAtomW(L"ŠtítekNaChvíli"), 0);
    // Deleting the control destroys its window and removes the global atom holding its name.
    delete label;
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(GlobalFindAtomW(L"ŠtítekNaChvíli"), 0);
}

} // namespace
} // namespace ostrevan::ui::win32
