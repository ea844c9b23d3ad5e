#pragma once
// The console of the command-line tools. Text goes out in the console's own characters (the
// wide-character calls on a Windows console, whatever its code page), or as UTF-8 into a file
// or pipe; a line comes in as UTF-8, from the console's own input or from a file or pipe.

#include <QStringView>

#include <cstddef>
#include <optional>
#include <span>

namespace platform {

enum class StdStream { Output, Error };

// Writes text to standard output or standard error.
void writeText(StdStream stream, QStringView text);

// True when standard input is a terminal (on Windows a console), where a person types.
bool inputIsTerminal();

enum class Echo { On, Off };

// Reads one line of standard input into buffer as UTF-8, without its line end, and returns its
// length; nothing when input ends before a line. At a terminal, prompt goes to standard error
// first, and with Echo::Off nothing typed is shown: echo is off before the prompt appears, and
// the terminal's settings come back when the line is in, and also when the program is
// interrupted or ended meanwhile (Ctrl-C, SIGTERM, a closed console). Nothing of the line is
// left anywhere but in buffer. Raises a Failure when the line does not fit into buffer (the
// rest of it is read and dropped, so that it cannot reach the next program reading the
// terminal) or is not UTF-8.
std::optional<std::size_t> readLine(std::span<char> buffer, Echo echo, QStringView prompt = {});

} // namespace platform
