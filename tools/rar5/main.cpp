// tvrar5-write: writes a RAR5 archive (store method) from files, folders and links named on the
// command line, optionally damaged in the ways the tests need.

#include "rar5/rar5writer.h"

#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr const char* usage = R"(usage: tvrar5-write OUT.rar ITEM...
Items, stored in the order given:
  -C DIR                   every folder and file below DIR, named relative to DIR
  --file NAME=SOURCE       the contents of the file SOURCE, stored as NAME
  --text NAME=TEXT         a file NAME holding TEXT
  --folder NAME            a folder entry
  --symlink NAME=TARGET    a symbolic link entry
  --hardlink NAME=TARGET   a hard link entry
Damage:
  --wrong-data-crc NAME    store a wrong CRC32 for the data of entry NAME
  --wrong-header-crc NAME  store a wrong CRC32 for the header of entry NAME
  --encrypted NAME         mark entry NAME as encrypted (its data stays plain)
  --encrypted-headers      begin with an archive encryption header
  --truncate BYTES         keep only the first BYTES bytes of the archive
)";

// Exit status 2 covers both usage errors and failures; only an explicit help request exits with 0.
[[noreturn]] void fail(const std::string& text) {
    std::cerr << "tvrar5-write: " << text << '\n';
    std::exit(2);
}

std::pair<std::string, std::string> split(const std::string& arg) {
    const auto eq = arg.find('=');
    if (eq == std::string::npos)
        fail("expected NAME=VALUE, got \"" + arg + "\"");
    return {arg.substr(0, eq), arg.substr(eq + 1)};
}

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

rar5::Entry& named(std::vector<rar5::Entry>& entries, const std::string& name) {
    for (rar5::Entry& e : entries)
        if (e.name == name)
            return e;
    fail("no entry named \"" + name + "\" (name the entry after adding it)");
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "-h" || args[0] == "--help") {
        std::cout << usage;
        // No arguments at all prints the usage as an error, with status 2; -h or --help prints it
        // with status 0.
        return args.empty() ? 2 : 0;
    }
    std::vector<rar5::Entry> entries;
    rar5::Options options;
    try {
        // Starts at 1 because args[0] is the archive path; entries are appended in the order the
        // items are given.
        for (std::size_t i = 1; i < args.size(); ++i) {
            const std::string& opt = args[i];
            // The only option without a value, so it is handled before the check for a value.
            if (opt == "--encrypted-headers") {
                options.encryptedHeaders = true;
                continue;
            }
            if (i + 1 >= args.size())
                fail(opt + " needs a value\n" + usage);
            // Consumes the value, so the loop's ++i moves past it.
            const std::string& value = args[++i];
            if (opt == "-C") {
                for (rar5::Entry& e : rar5::entriesFromFolder(value))
                    entries.push_back(std::move(e));
            } else if (opt == "--file") {
                auto [name, source] = split(value);
                // The designated initializers leave mode and mtime at 0, so the writer uses mode
                // 0644 and leaves the time out.
                entries.push_back({.name = name, .data = readWhole(source)});
            } else if (opt == "--text") {
                auto [name, text] = split(value);
                entries.push_back({.name = name, .data = text});
            } else if (opt == "--folder") {
                entries.push_back({.name = value, .kind = rar5::EntryKind::Folder});
            } else if (opt == "--symlink" || opt == "--hardlink") {
                auto [name, target] = split(value);
                // A link's target travels in data; the writer moves it into a redirection record
                // and stores no data.
                entries.push_back({.name = name,
                                   .kind = opt == "--symlink" ? rar5::EntryKind::SymbolicLink
                                                              : rar5::EntryKind::HardLink,
                                   .data = target});
            } else if (opt == "--wrong-data-crc") {
                // Damage options look up an entry that is already added, so they must follow its
                // item; when names repeat, the first match is changed.
                named(entries, value).wrongDataCrc = true;
            } else if (opt == "--wrong-header-crc") {
                named(entries, value).wrongHeaderCrc = true;
            } else if (opt == "--encrypted") {
                named(entries, value).encrypted = true;
            } else if (opt == "--truncate") {
                // std::stoull throws on text that is not a number; the catch below reports it.
                options.truncateTo = std::stoull(value);
            } else {
                fail("unknown option " + opt + "\n" + usage);
            }
        }
        // The archive is written only after every argument has been handled, so a bad argument
        // leaves no file.
        rar5::writeArchive(args[0], entries, options);
    } catch (const std::exception& e) {
        fail(e.what());
    }
    return 0;
}
