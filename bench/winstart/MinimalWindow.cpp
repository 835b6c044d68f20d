// The yardstick for Ostrevan.exe's start: the least a Win32 program with the same frame
// does. One top-level window of the main window's size with a menu bar and a four-panel status
// bar, shown and painted at once, then the message loop. Built like Ostrevan.exe (same
// toolchain, static runtime, same manifest), so the two differ only in what Ostrevan does.
#include <windows.h>

#include <commctrl.h>

namespace {

constexpr int kStatusBarId = 1;

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        SendMessageW(GetDlgItem(window, kStatusBarId), WM_SIZE, 0, 0);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == 100) {
            DestroyWindow(window);
        }
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

HMENU MakeMenu() {
    HMENU bar = CreateMenu();
    HMENU settings = CreatePopupMenu();
    AppendMenuW(settings, MF_STRING, 101, L"Adresa, rychlost");
    AppendMenuW(settings, MF_STRING, 102, L"Digitální výstupy");
    AppendMenuW(bar, MF_STRING, 103, L"&Připojení");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(settings), L"&Nastavení");
    AppendMenuW(bar, MF_STRING, 100, L"&Konec");
    return bar;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"MinimalWindow";
    RegisterClassExW(&windowClass);

    HWND window =
        CreateWindowExW(0, L"MinimalWindow", L" Minimal window", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                        CW_USEDEFAULT, 600, 400, nullptr, MakeMenu(), instance, nullptr);
    HWND status = CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                  window, reinterpret_cast<HMENU>(kStatusBarId), instance, nullptr);
    int edges[] = {140, 220, 340, -1};
    SendMessageW(status, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(edges));
    SendMessageW(status, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(L" Modul"));

    ShowWindow(window, show);
    UpdateWindow(window);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
