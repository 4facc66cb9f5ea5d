// Windows implementation of the waiting window and the message box: the
// waiting window is a real window with its label, the message box is the
// system's own. Texts arrive as UTF-8 and are shown through the
// wide-character (UTF-16) calls.
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.hpp"
#include "platform/win32_comune.hpp"

namespace platform {
namespace {

// ---------------------------------------------------------------------------
// The waiting window Form1 with its label Label1, and the message box.

constexpr wchar_t kClasseForm[] = L"Form1";
constexpr int kIdLabel1 = 1;

// Sizes at 96 dots per inch; the window scales them to the screen's.
constexpr int kLarghezzaClient = 280;
constexpr int kAltezzaClient = 179;
constexpr int kLabelX = 64;
constexpr int kLabelY = 64;
constexpr int kLabelLarghezza = 177;
constexpr int kLabelAltezza = 53;
constexpr int kCorpoPunti = 24;

LRESULT CALLBACK procedura_form(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // The window has nothing that reacts to the user: it goes away when the
  // run ends, not when someone asks it to (only a message box shown over it
  // gives it the chance to receive the request at all).
  if (msg == WM_CLOSE) return 0;
  return DefWindowProcW(h, msg, wp, lp);
}

int punti_per_pollice() {
  HDC dc = GetDC(nullptr);
  int dpi = 0;
  if (dc != nullptr) {
    dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
  }
  return dpi > 0 ? dpi : 96;
}

// Debugging aid: SB_ATTESA_MS=<milliseconds> holds the painted window on the
// screen that long before the work starts, so that a test or a screenshot can
// find it. Unset in normal use; capped at one minute.
DWORD pausa_di_prova() {
  wchar_t buf[16];
  const DWORD n = GetEnvironmentVariableW(L"SB_ATTESA_MS", buf, 16);
  if (n == 0 || n >= 16) return 0;
  DWORD ms = 0;
  for (DWORD i = 0; i < n; ++i) {
    if (buf[i] < L'0' || buf[i] > L'9') return 0;
    ms = ms * 10 + static_cast<DWORD>(buf[i] - L'0');
    if (ms > 60000) return 60000;
  }
  return ms;
}

class finestra_win32 final : public finestra_sistema {
 public:
  finestra_win32() = default;
  finestra_win32(const finestra_win32&) = delete;
  finestra_win32& operator=(const finestra_win32&) = delete;
  ~finestra_win32() override { chiudi(); }

  void mostra_attesa(std::string_view titolo) override {
    const std::wstring didascalia = testo_utf16(titolo);
    if (form_ != nullptr) {
      SetWindowTextW(form_, didascalia.c_str());
      UpdateWindow(form_);
      return;
    }
    // Sizes are given at 96 dpi; the process says it scales itself, so the
    // system does not stretch the window's bitmap on a high-dpi screen.
    SetProcessDPIAware();
    const int dpi = punti_per_pollice();
    auto scala = [dpi](int v) { return MulDiv(v, dpi, 96); };

    HINSTANCE istanza = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = procedura_form;
    wc.hInstance = istanza;
    wc.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kClasseForm;
    if (RegisterClassExW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return;

    const DWORD stile = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT r{0, 0, scala(kLarghezzaClient), scala(kAltezzaClient)};
    AdjustWindowRectEx(&r, stile, FALSE, 0);
    form_ = CreateWindowExW(0, kClasseForm, didascalia.c_str(), stile, CW_USEDEFAULT, CW_USEDEFAULT,
                            r.right - r.left, r.bottom - r.top, nullptr, nullptr, istanza, nullptr);
    if (form_ == nullptr) return;

    font_ = CreateFontW(-MulDiv(kCorpoPunti, dpi, 72), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE,
                        DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
    HWND label1 =
        CreateWindowExW(0, L"STATIC", L"Attendere", WS_CHILD | WS_VISIBLE | SS_LEFT, scala(kLabelX),
                        scala(kLabelY), scala(kLabelLarghezza), scala(kLabelAltezza), form_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdLabel1)), istanza, nullptr);
    if (label1 != nullptr && font_ != nullptr) {
      SendMessageW(label1, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    }

    // Shown and painted once; no window events are processed while the run
    // works.
    ShowWindow(form_, SW_SHOWDEFAULT);
    UpdateWindow(form_);
    GdiFlush();

    if (const DWORD ms = pausa_di_prova(); ms > 0) Sleep(ms);
  }

  void messaggio(std::string_view titolo, std::string_view testo) override {
    const std::wstring t = testo_utf16(titolo);
    const std::wstring m = testo_utf16(testo);
    // Modal over the waiting window when there is one, over the whole task
    // otherwise; returns when the user has pressed OK.
    const UINT tipo = MB_OK | MB_SETFOREGROUND | (form_ == nullptr ? MB_TASKMODAL : 0u);
    MessageBoxW(form_, m.c_str(), t.c_str(), tipo);
  }

  void chiudi() override {
    if (form_ != nullptr) {
      DestroyWindow(form_);
      form_ = nullptr;
    }
    if (font_ != nullptr) {
      DeleteObject(font_);
      font_ = nullptr;
    }
  }

 private:
  HWND form_ = nullptr;
  HFONT font_ = nullptr;
};

}  // namespace

std::unique_ptr<finestra_sistema> finestra_nativa() { return std::make_unique<finestra_win32>(); }

}  // namespace platform
