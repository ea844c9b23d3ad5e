#include "console.h"

#include "consoleline.h"
#include "handle_win.h"

#include <QByteArray>

#include <algorithm>

namespace platform {

namespace {

HANDLE standardHandle(StdStream stream) {
    return ::GetStdHandle(stream == StdStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return ::GetConsoleMode(handle, &mode) != 0;
}

// What the control handler needs, set before the handler is installed.
HANDLE consoleInput = nullptr;
DWORD savedMode = 0;

// Runs on a thread of its own when Ctrl-C or Ctrl-Break is pressed or the console closes: puts
// the console's mode back and leaves the event to the next handler, which ends the program.
BOOL WINAPI restoreConsoleMode(DWORD /*event*/) {
    ::SetConsoleMode(consoleInput, savedMode);
    return FALSE;
}

// The console echoes nothing while it lives.
class EchoOff {
  public:
    explicit EchoOff(HANDLE input) {
        consoleInput = input;
        if (::GetConsoleMode(input, &savedMode) == 0)
            return;
        active_ = true;
        ::SetConsoleCtrlHandler(restoreConsoleMode, TRUE);
        ::SetConsoleMode(input, (savedMode & ~DWORD(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT |
                                    ENABLE_PROCESSED_INPUT);
    }
    ~EchoOff() {
        if (!active_)
            return;
        ::SetConsoleMode(consoleInput, savedMode);
        ::SetConsoleCtrlHandler(restoreConsoleMode, FALSE);
        writeText(StdStream::Error, u"\r\n"); // the Enter that was not echoed
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

  private:
    bool active_ = false;
};

// Memory of the system's own that is kept out of the page file while it lives, and wiped.
class LockedWideBuffer {
  public:
    explicit LockedWideBuffer(std::size_t characters)
        : bytes_(std::max<std::size_t>(characters, 1) * sizeof(wchar_t)),
          data_(static_cast<wchar_t*>(
              ::VirtualAlloc(nullptr, bytes_, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE))) {
        if (data_ == nullptr)
            throw Failure(Text::translate("Platform", "There is not enough memory to read a line"));
        ::VirtualLock(data_, bytes_);
    }
    ~LockedWideBuffer() {
        ::SecureZeroMemory(data_, bytes_);
        ::VirtualUnlock(data_, bytes_);
        ::VirtualFree(data_, 0, MEM_RELEASE);
    }
    LockedWideBuffer(const LockedWideBuffer&) = delete;
    LockedWideBuffer& operator=(const LockedWideBuffer&) = delete;
    wchar_t* data() { return data_; }
    std::size_t size() const { return bytes_ / sizeof(wchar_t); }

  private:
    std::size_t bytes_;
    wchar_t* data_;
};

// A line typed at the console, read by the console's own input in UTF-16 and turned into
// UTF-8 here. Ctrl-Z alone on a line is the end of input, as for the C library.
std::optional<std::size_t> readConsoleLine(HANDLE input, std::span<char> buffer, Echo echo,
                                           QStringView prompt) {
    // A line that fits into buffer as UTF-8 has no more UTF-16 units than buffer has bytes,
    // plus its line end.
    LockedWideBuffer wide(buffer.size() + 2);
    std::optional<EchoOff> quiet;
    if (echo == Echo::Off)
        quiet.emplace(input);
    writeText(StdStream::Error, prompt);
    std::size_t length = 0;
    bool overflow = false;
    bool lineEnd = false;
    for (;;) {
        if (length == wide.size()) { // the rest of an overlong line is read over its start
            overflow = true;
            length = 0;
        }
        DWORD got = 0;
        if (::ReadConsoleW(input, wide.data() + length, DWORD(wide.size() - length), &got,
                           nullptr) == 0 ||
            got == 0)
            break;
        length += got;
        if (wide.data()[length - 1] == L'\n') {
            lineEnd = true;
            break;
        }
    }
    if (overflow)
        throw consoleline::tooLong(buffer.size());
    while (length > 0 && (wide.data()[length - 1] == L'\n' || wide.data()[length - 1] == L'\r'))
        --length;
    if ((!lineEnd && length == 0) || (length == 1 && wide.data()[0] == L'\x1a'))
        return std::nullopt;
    if (length == 0)
        return 0;
    const int bytes = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), int(length),
                                            buffer.data(), int(buffer.size()), nullptr, nullptr);
    if (bytes == 0)
        throw ::GetLastError() == ERROR_INSUFFICIENT_BUFFER ? consoleline::tooLong(buffer.size())
                                                            : consoleline::notUtf8();
    return std::size_t(bytes);
}

// A line from a file or pipe, read byte by byte straight into buffer.
std::optional<std::size_t> readRedirectedLine(HANDLE input, std::span<char> buffer) {
    std::size_t length = 0;
    bool overflow = false;
    bool ended = true;
    char c = 0;
    DWORD got = 0;
    while (::ReadFile(input, &c, 1, &got, nullptr) != 0 && got == 1) {
        if (c == '\n') {
            ended = false;
            break;
        }
        if (length == buffer.size())
            overflow = true;
        else
            buffer[length++] = c;
    }
    if (overflow)
        throw consoleline::tooLong(buffer.size());
    if (ended && length == 0)
        return std::nullopt;
    return consoleline::finished(buffer.first(length));
}

} // namespace

void writeText(StdStream stream, QStringView text) {
    const HANDLE handle = standardHandle(stream);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return;
    if (isConsole(handle)) {
        const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
        qsizetype left = text.size();
        DWORD written = 0;
        while (left > 0) {
            qsizetype chunk = std::min<qsizetype>(left, 8192);
            if (chunk < left && QChar::isHighSurrogate(wide[chunk - 1]))
                --chunk; // a pair stays together
            if (::WriteConsoleW(handle, wide, DWORD(chunk), &written, nullptr) == 0 || written == 0)
                return;
            wide += written;
            left -= written;
        }
        return;
    }
    // Lines end in CR LF in a Windows text file, as the C library's text mode writes them.
    QByteArray utf8 = text.toUtf8();
    utf8.replace("\r\n", "\n").replace("\n", "\r\n");
    const char* data = utf8.constData();
    qsizetype left = utf8.size();
    DWORD written = 0;
    while (left > 0 && ::WriteFile(handle, data, DWORD(left), &written, nullptr) != 0) {
        data += written;
        left -= written;
    }
}

bool inputIsTerminal() {
    return isConsole(::GetStdHandle(STD_INPUT_HANDLE));
}

std::optional<std::size_t> readLine(std::span<char> buffer, Echo echo, QStringView prompt) {
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE)
        return std::nullopt;
    return isConsole(input) ? readConsoleLine(input, buffer, echo, prompt)
                            : readRedirectedLine(input, buffer);
}

} // namespace platform
