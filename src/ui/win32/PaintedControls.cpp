/*
 * Implements the one window class that draws TPanel, TBevel and TImage controls, plus a flat fill
 * for any other control, with GDI. CreatePaintedControl passes the model control and its
 * ControlMirror as creation parameters. The window procedure stores both in the window's two extra
 * slots at WM_NCCREATE. Each WM_PAINT reads them back, picks a painter by the control's dynamic
 * type and draws with the mirror's shared Gdi resources. Messages the class does not finish go to
 * the mirror's container handling, then to DefWindowProcW.
 */
#include "ui/win32/PaintedControls.h"

#include "platform/win32/WideText.h"
#include "ui/ExtCtrls.h"
#include "ui/win32/ControlMirror.h"

#include <vector>

namespace ostrevan::ui::win32 {

namespace {

// Byte offsets into the window's extra bytes: the control pointer at 0 and the mirror pointer
// right after it, which is why the class reserves two LONG_PTRs.
constexpr int kControlSlot = 0;
constexpr int kMirrorSlot = sizeof(LONG_PTR);

TControl* ControlOf(HWND window) {
    return reinterpret_cast<TControl*>(GetWindowLongPtrW(window, kControlSlot));
}

ControlMirror* MirrorOf(HWND window) {
    return reinterpret_cast<ControlMirror*>(GetWindowLongPtrW(window, kMirrorSlot));
}

// The colour behind a control that shows its container through: the container's own.
TColor BackgroundOf(const TControl& control) {
    // A control with no parent falls back to the button face colour.
    return control.Parent() != nullptr ? control.Parent()->Color() : clBtnFace;
}

// Rings of the classic 3D edge, one pixel each: light on the top and left and shadow on the
// bottom and right for a raised cut, the other way round for a sunken one.
RECT DrawCut(HDC dc, RECT rect, TBevelCut cut, int width) {
    if (cut == TBevelCut::None) {
        return rect;
    }
    const UINT edge = cut == TBevelCut::Raised ? BDR_RAISEDINNER : BDR_SUNKENOUTER;
    // One ring is drawn per unit of width, and BF_ADJUST shrinks rect after each. A width of 3 on
    // a 50×20 rect leaves 44×14. The loop stops early once either side is down to one pixel.
    for (int i = 0; i < width && rect.right - rect.left > 1 && rect.bottom - rect.top > 1; ++i) {
        DrawEdge(dc, &rect, edge, BF_RECT | BF_ADJUST);
    }
    return rect;
}

UINT TextAlignment(TAlignment alignment) {
    switch (alignment) {
    case TAlignment::LeftJustify:
        return DT_LEFT;
    case TAlignment::RightJustify:
        return DT_RIGHT;
    case TAlignment::Center:
        break;
    }
    // Center, and any value outside the three cases, draws centred.
    return DT_CENTER;
}

void PaintPanel(HDC dc, const RECT& client, const TPanel& panel, Gdi& gdi, bool enabled) {
    // The whole client area is filled here because WM_ERASEBKGND is skipped for this class.
    FillRect(dc, &client, gdi.Brush(panel.Color()));
    RECT inside = DrawCut(dc, client, panel.BevelOuter(), panel.BevelWidth());
    // The inner cut is drawn inside the outer one with the same width; a None cut leaves the rect
    // as it is.
    inside = DrawCut(dc, inside, panel.BevelInner(), panel.BevelWidth());
    if (panel.Caption().empty()) {
        return;
    }
    std::wstring caption = platform::win32::Widen(panel.Caption());
    const HGDIOBJ previous = SelectObject(dc, gdi.Font(panel.Font()));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, enabled ? ToColorRef(panel.Font().Color) : GetSysColor(COLOR_GRAYTEXT));
    // A two-pixel margin on each side keeps left- or right-aligned captions off the bevel.
    InflateRect(&inside, -2, 0);
    DrawTextW(dc, caption.data(), static_cast<int>(caption.size()), &inside,
              DT_SINGLELINE | DT_VCENTER | TextAlignment(panel.Alignment()));
    // The previous font is selected back so the DC goes to EndPaint as it was handed over.
    SelectObject(dc, previous);
}

void PaintBevel(HDC dc, const RECT& client, const TBevel& bevel, Gdi& gdi) {
    FillRect(dc, &client, gdi.Brush(BackgroundOf(bevel)));
    const bool raised = bevel.Style() == TBevelStyle::Raised;
    RECT rect = client;
    switch (bevel.Shape()) {
    case TBevelShape::Box:
        DrawEdge(dc, &rect, raised ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
        break;
    case TBevelShape::Frame:
        DrawEdge(dc, &rect, raised ? EDGE_BUMP : EDGE_ETCHED, BF_RECT);
        break;
    case TBevelShape::TopLine:
        DrawEdge(dc, &rect, raised ? EDGE_BUMP : EDGE_ETCHED, BF_TOP);
        break;
    case TBevelShape::BottomLine:
        // Line shapes are two pixels thick. The bottom line moves rect to the last two rows and
        // draws its top edge there, so on a 30-pixel-high bevel it covers rows 28 and 29; the
        // right line works the same way on columns.
        rect.top = rect.bottom - 2;
        DrawEdge(dc, &rect, raised ? EDGE_BUMP : EDGE_ETCHED, BF_TOP);
        break;
    case TBevelShape::LeftLine:
        DrawEdge(dc, &rect, raised ? EDGE_BUMP : EDGE_ETCHED, BF_LEFT);
        break;
    case TBevelShape::RightLine:
        rect.left = rect.right - 2;
        DrawEdge(dc, &rect, raised ? EDGE_BUMP : EDGE_ETCHED, BF_LEFT);
        break;
    }
}

void PaintImage(HDC dc, const RECT& client, const TImage& image, Gdi& gdi) {
    FillRect(dc, &client, gdi.Brush(BackgroundOf(image)));
    const TBitmap& picture = image.Picture();
    // A picture with fewer pixels than Width×Height (for example 10×10 with 99 pixels) draws
    // nothing, so the buffer always holds every pixel StretchDIBits reads.
    if (picture.Empty() ||
        picture.Pixels.size() < static_cast<std::size_t>(picture.Width) * picture.Height) {
        return;
    }
    // A top-down 32-bit DIB holds blue in its lowest byte, the model's colours red.
    std::vector<std::uint32_t> pixels(picture.Pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const TColor color = picture.Pixels[i];
        // Swaps the lowest and third bytes and drops the top one: 0x00336699 becomes 0x00996633.
        pixels[i] = (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF);
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = picture.Width;
    // A negative height makes the DIB top-down, so the first row of Pixels is the top line on
    // screen.
    info.bmiHeader.biHeight = -picture.Height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const int areaWidth = client.right - client.left;
    const int areaHeight = client.bottom - client.top;
    // Unstretched pictures are drawn at their size scaled to the screen: at 144 dpi a 32×32
    // picture fills 48×48 device pixels.
    int width = gdi.Scale(picture.Width);
    int height = gdi.Scale(picture.Height);
    int left = 0;
    int top = 0;
    if (image.Stretch()) {
        width = areaWidth;
        height = areaHeight;
    } else if (image.Center()) {
        // The offsets go negative when the picture is larger than the area. A 48-pixel-wide
        // picture in a 40-pixel area starts at -4 and is cut equally on both sides.
        left = (areaWidth - width) / 2;
        top = (areaHeight - height) / 2;
    }
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, left, top, width, height, 0, 0, picture.Width, picture.Height, pixels.data(),
                  &info, DIB_RGB_COLORS, SRCCOPY);
}

void Paint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    // Both pointers are null before WM_NCCREATE stores them, and the control is null after
    // WM_NCDESTROY. Then only BeginPaint and EndPaint run, which still validates the update
    // region.
    TControl* control = ControlOf(window);
    ControlMirror* mirror = MirrorOf(window);
    RECT client;
    GetClientRect(window, &client);
    if (control != nullptr && mirror != nullptr) {
        Gdi& gdi = mirror->Resources();
        // The first matching type wins; any other control gets a flat fill of its own colour.
        if (auto* panel = dynamic_cast<TPanel*>(control)) {
            PaintPanel(dc, client, *panel, gdi, IsWindowEnabled(window) != FALSE);
        } else if (auto* bevel = dynamic_cast<TBevel*>(control)) {
            PaintBevel(dc, client, *bevel, gdi);
        } else if (auto* image = dynamic_cast<TImage*>(control)) {
            PaintImage(dc, client, *image, gdi);
        } else {
            FillRect(dc, &client, gdi.Brush(control->Color()));
        }
    }
    EndPaint(window, &paint);
}

LRESULT CALLBACK PaintedControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // lpCreateParams points at the two-element array that CreatePaintedControl keeps on its stack;
    // it is read here, inside CreateWindowExW, while that array still exists.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        const auto* pair = static_cast<const LONG_PTR*>(create->lpCreateParams);
        SetWindowLongPtrW(window, kControlSlot, pair[0]);
        SetWindowLongPtrW(window, kMirrorSlot, pair[1]);
    }
    switch (message) {
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_ERASEBKGND:
        return 1; // the paint fills every pixel
    case WM_NCDESTROY:
        // Only the control slot is cleared, so a late paint draws nothing. The mirror slot stays,
        // so this last message still reaches HandleContainerMessage.
        SetWindowLongPtrW(window, kControlSlot, 0);
        break;
    default:
        break;
    }
    // Messages that a container handles for its children (such as those children send up) go to
    // the mirror before default handling.
    if (ControlMirror* mirror = MirrorOf(window)) {
        LRESULT result = 0;
        if (mirror->HandleContainerMessage(window, message, wParam, lParam, result)) {
            return result;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

void RegisterPaintedControlClass(HINSTANCE instance) {
    WNDCLASSEXW windowClass{};
    // A class that is already registered is left as it is.
    if (GetClassInfoExW(instance, kPaintedControlClass, &windowClass)) {
        return;
    }
    windowClass.cbSize = sizeof(windowClass);
    // Redraw on any resize, since centred captions, line positions and stretched pictures depend
    // on the window's size.
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = PaintedControlProc;
    windowClass.cbWndExtra = 2 * sizeof(LONG_PTR);
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kPaintedControlClass;
    RegisterClassExW(&windowClass);
}

HWND CreatePaintedControl(TControl& control, ControlMirror& mirror, HWND container, DWORD style,
                          DWORD exStyle, int id) {
    const LONG_PTR pair[2] = {reinterpret_cast<LONG_PTR>(&control),
                              reinterpret_cast<LONG_PTR>(&mirror)};
    // The window starts at zero size, and for a child window the menu parameter carries the
    // control identifier.
    return CreateWindowExW(exStyle, kPaintedControlClass, L"", style, 0, 0, 0, 0, container,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), const_cast<LONG_PTR*>(pair));
}

} // namespace ostrevan::ui::win32
