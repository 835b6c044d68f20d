/*
 * Connects the program's standard streams, arguments and Ctrl+C handling to Windows. Output goes
 * through a streambuf that gathers UTF-8 in a pending string. On a flush it hands the text to
 * WriteConsoleW as UTF-16, or to WriteFile with CR LF line ends. Standard output waits for a
 * newline or 4096 bytes, while standard error is written at once. The console control handler only
 * sets an atomic flag, which the program polls through StopRequested.
 */
#include "platform/Console.h"

#include "platform/Utf8Boundary.h"
#include "platform/win32/WideText.h"

#include <atomic>
#include <shellapi.h>
#include <streambuf>
#include <windows.h>

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace ostrevan::platform {

namespace {

// Atomic because the system runs the control handler on a thread of its own, while the program
// reads the flag on another.
std::atomic<bool> g_stop{false};

BOOL WINAPI OnConsoleControl(DWORD event) {
    // TRUE marks the event as handled, so the process is not ended; other events, such as a
    // closing window, fall through to the next handler.
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        g_stop = true;
        return TRUE;
    }
    return FALSE;
}

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    // GetConsoleMode succeeds only for a console handle, so a redirected file or pipe counts as
    // not a console.
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// UTF-8 text on its way to one standard handle: a console gets it through WriteConsoleW, which
// does not depend on the console's code page; anything else the bytes, with CR LF line ends
// like every text file of the program.
class StandardHandleBuffer : public std::streambuf {
public:
    StandardHandleBuffer(DWORD which, bool writeThrough)
        : handle_(GetStdHandle(which)), console_(IsConsole(handle_)), writeThrough_(writeThrough) {
        DWORD mode = 0;
        if (console_ && GetConsoleMode(handle_, &mode)) {
            // The progress bar clears its line with an escape sequence.
            SetConsoleMode(handle_, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
        }
    }
    ~StandardHandleBuffer() override { Flush(); }
    StandardHandleBuffer(const StandardHandleBuffer&) = delete;
    StandardHandleBuffer& operator=(const StandardHandleBuffer&) = delete;

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        const char character = traits_type::to_char_type(c);
        // A single character takes the same path as a block, so the newline and size checks apply
        // to it too.
        return xsputn(&character, 1) == 1 ? c : traits_type::eof();
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override {
        pending_.append(text, static_cast<std::size_t>(count));
        if (writeThrough_ || pending_.size() >= kBufferSize ||
            pending_.find('\n', pending_.size() - static_cast<std::size_t>(count)) !=
                std::string::npos) {
            if (!Flush()) {
                return 0;
            }
        }
        return count;
    }

    int sync() override { return Flush() ? 0 : -1; }

private:
    static constexpr std::size_t kBufferSize = 4096;

    // Writes what is pending up to its last whole character.
    bool Flush() {
        // An incomplete sequence at the end stays in pending_ until a later write completes it.
        const std::size_t complete = CompleteUtf8Length(pending_);
        const std::string text = pending_.substr(0, complete);
        pending_.erase(0, complete);
        if (text.empty()) {
            return true;
        }
        return console_ ? WriteToConsole(text) : WriteBytes(text);
    }

    bool WriteToConsole(const std::string& text) {
        const std::wstring wide = win32::Widen(text);
        std::size_t at = 0;
        while (at < wide.size()) {
            const std::size_t left = wide.size() - at;
            std::size_t piece = left < 8192 ? left : 8192;
            // This applies only when more text follows. For 8200 units with a high surrogate at
            // index 8191, the first piece is 8191 units long and the pair starts the next one.
            if (at + piece < wide.size() && IS_HIGH_SURROGATE(wide[at + piece - 1])) {
                --piece; // a pair of surrogates goes out in one piece
            }
            DWORD written = 0;
            if (!WriteConsoleW(handle_, wide.data() + at, static_cast<DWORD>(piece), &written,
                               nullptr) ||
                written == 0) {
                return false;
            }
            // The console may take fewer units than offered, so the loop resumes where it stopped;
            // a zero count fails rather than spinning.
            at += written;
        }
        return true;
    }

    bool WriteBytes(const std::string& text) {
        std::string bytes;
        bytes.reserve(text.size() + text.size() / 16);
        for (const char c : text) {
            if (c == '\n') {
                bytes += '\r';
            }
            bytes += c;
        }
        std::size_t at = 0;
        while (at < bytes.size()) {
            DWORD written = 0;
            if (!WriteFile(handle_, bytes.data() + at, static_cast<DWORD>(bytes.size() - at),
                           &written, nullptr) ||
                written == 0) {
                return false;
            }
            at += written;
        }
        return true;
    }

    HANDLE handle_;
    bool console_;
    bool writeThrough_;
    std::string pending_;
};

} // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    int count = 0;
    // The wide command line keeps characters that the narrow argv can lose; element 0, the
    // program, is skipped to match argv + 1.
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return std::vector<std::string>(argv + 1, argv + argc);
    }
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) {
        args.push_back(win32::Narrow(wide[i]));
    }
    LocalFree(wide);
    return args;
}

std::ostream& StandardOutput() {
    // The buffer is built on the first call and lives until exit, when its destructor flushes what
    // is pending.
    static StandardHandleBuffer buffer(STD_OUTPUT_HANDLE, false);
    static std::ostream stream(&buffer);
    return stream;
}

std::ostream& StandardError() {
    static StandardHandleBuffer buffer(STD_ERROR_HANDLE, true);
    static std::ostream stream(&buffer);
    return stream;
}

bool StandardErrorIsTerminal() {
    return IsConsole(GetStdHandle(STD_ERROR_HANDLE));
}

void ReportClosedPipesAsWriteErrors() {}

bool StandardOutputReaderGone() {
    return false;
}

void InstallStopHandler() {
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

bool StopRequested() {
    return g_stop;
}

void SetStopRequest(bool requested) {
    g_stop = requested;
}

} // namespace ostrevan::platform
