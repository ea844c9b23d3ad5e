// tvayarlar-make-update-set: writes a demo release folder, and publishes it as a demo update
// server's files with the same code as tvayarlar-publish.

#include "common/failure.h"
#include "publish/publisher.h"
#include "update/packages.h"
#include "verify/releasetokens.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Printed on stdout for -h or --help, and on stderr with usage errors.
constexpr const char* usage =
    R"(usage: tvayarlar-make-update-set OUTDIR --secret-key FILE [--release N] [--size-scale F]
                                  [--program FILE]
       tvayarlar-make-update-set --release-folder DIR [--size-scale F] [--program FILE]

Writes a demo release (tavlin.exe, mobil.exe, tvbck.exe, yazdir.exe, report templates (.fr3)
in sub-folders of report/, the ten libraries in dll/, logo1024.png) and publishes it, as
tvayarlar-publish does, into the update server's root folder OUTDIR:
  OUTDIR/logo1024.png
  OUTDIR/2026/tavlin.rar   tavlin.exe
  OUTDIR/2026/mobil.rar    mobil.exe, tvbck.exe
  OUTDIR/2026/report.rar   the report templates
  OUTDIR/2026/yazdir.rar   yazdir.exe
  OUTDIR/2026/dll.rar      the ten libraries, at the package's root
each with its signature <package>.minisig, trusted comment "file:<package> release:<N>"
(N is 2026010101 unless --release gives it). The key must have no password (make one with:
minisign -G -W -p KEY.pub -s KEY.key). The public key to configure is printed at the end.
With --release-folder only the release is written, into DIR, for tvayarlar-publish.

The programs are small shell scripts that print one line and then sleep for ten minutes, or
copies of the executable FILE given with --program (the demo uses a real one, since running
programs are terminated by their executable's name, which for a script is its shell's); the
libraries and templates are text. --size-scale F pads every program and library with random
bytes, and repeats the templates' text, up to F times the size of the real files: F=1 makes
a set of about 60 MB. The padding depends only on the file's name, so every run writes the
same bytes.
)";

// Never returns: callers use it to end the program with status 1.
[[noreturn]] void fail(const QString& text) {
    std::fprintf(stderr, "tvayarlar-make-update-set: %s\n", qPrintable(text));
    std::exit(1);
}

constexpr double mib = 1024.0 * 1024.0;

// realSize times --size-scale is the size the program is padded to.
struct Program {
    const char* name;
    const char* role;
    double realSize; // bytes of the real program
};

// At F=1 the programs come to 37 MiB. With 13.7 MiB of libraries and eight templates of 1.1 MiB,
// the set totals about 59.5 MiB, the "about 60 MB" of the usage text.
const std::array<Program, 4> programs{{
    {packages::tavlinProgram, "the Tavlin point-of-sale program", 24 * mib},
    {packages::mobilProgram, "the mobile ordering server", 6 * mib},
    {packages::backupProgram, "the database backup program", 3 * mib},
    {packages::yazdirProgram, "the printing program", 4 * mib},
}};

// The real sizes of packages::libraries, in its order.
constexpr std::array<double, packages::libraries.size()> librarySizes{
    1.5 * mib, 1.5 * mib, 3.2 * mib, 1.3 * mib, 4.2 * mib,
    0.3 * mib, 0.7 * mib, 0.4 * mib, 0.3 * mib, 0.3 * mib};

const std::array<const char*, 8> templates{
    "adisyon/adisyon.fr3",      "adisyon/adisyon_kucuk.fr3", "fatura/fatura.fr3",
    "fatura/e_arsiv.fr3",       "mutfak/mutfak_fisi.fr3",    "z_raporu/gun_sonu.fr3",
    "z_raporu/kasa_raporu.fr3", "etiket/raf_etiketi.fr3",
};
constexpr double templateRealSize = 1.1 * mib;

// Random bytes after the text, up to size; the same for the same name.
std::string padded(const std::string& text, const char* name, double size) {
    std::string out = text;
    // Returned unchanged when the text already fills size, which is every file at scale 0.
    if (size <= double(out.size()))
        return out;
    // The padding is size rounded down minus the text. fillRange writes only whole 4-byte words,
    // so the last 1 to 3 bytes stay zero.
    std::string padding(std::size_t(size) - out.size(), '\0');
    quint32 seed = 2166136261u; // FNV-1a of the name
    for (const char* c = name; *c != '\0'; ++c)
        seed = (seed ^ quint8(*c)) * 16777619u;
    // Seeding from the name's hash makes the padding differ from file to file but repeat from run
    // to run. For example, the Tavlin program at F=1 totals 25165824 bytes.
    QRandomGenerator random{seed};
    random.fillRange(reinterpret_cast<quint32*>(padding.data()), qsizetype(padding.size() / 4));
    return out + padding;
}

// The loop sleeps one second 600 times, ten minutes; the echo shows the working folder and the
// shell's pid.
std::string programScript(const Program& p) {
    // The shell stops reading at "exit", so padding after it is never run.
    return std::string("#!/bin/sh\n# Demo stand-in for ") + p.name + ", " + p.role + ".\necho \"" +
           p.name +
           ": Tavlin 2026 demo program running in $(pwd) (pid $$)\"\n"
           "i=0\nwhile [ \"$i\" -lt 600 ]; do sleep 1; i=$((i + 1)); done\nexit 0\n";
}

std::string templateText(const char* name, double scale) {
    std::string out = std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport "
                                  "Name=\"") +
                      name + "\" Version=\"2026\">\n";
    const std::string band = "  <TfrxMemoView Left=\"12\" Top=\"40\" Width=\"300\" "
                             "Height=\"18\" Text=\"[Siparis.&#34;URUN_ADI&#34;]\"/>\n";
    // The do-while adds at least one band, so a scale of 0 still gives a complete report. Bands
    // are added until the text reaches 1.1 MiB times scale, and the closing tag goes past that.
    do
        out += band;
    while (double(out.size()) < templateRealSize * scale);
    return out + "</TfrxReport>\n";
}

// Files of the release carry its date, so that every run writes the same packages.
const QDateTime releaseTime = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC); // 2026-01-01

void writeFile(const QString& path, const std::string& data, bool executable = false) {
    // Parent folders are made first, so report/<sub>/ and dll/ need no separate step.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(data.data(), qint64(data.size())) != qint64(data.size()))
        fail("cannot write " + path);
    if (executable)
        f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    f.setFileTime(releaseTime, QFileDevice::FileModificationTime);
}

void writeLogo(const QString& path) {
    // Points whose squared distance from (512, 512) lies strictly between 300² and 400² are white.
    // Elsewhere red falls from 200 at the top to 73 at the bottom, and blue rises from 40 at the
    // left to 103 at the right.
    QImage logo(1024, 1024, QImage::Format_RGB32);
    for (int y = 0; y < logo.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(logo.scanLine(y));
        for (int x = 0; x < logo.width(); ++x) {
            const int dx = x - 512, dy = y - 512;
            const bool ring = dx * dx + dy * dy < 400 * 400 && dx * dx + dy * dy > 300 * 300;
            line[x] = ring ? qRgb(255, 255, 255) : qRgb(200 - y / 8, 30, 40 + x / 16);
        }
    }
    if (!logo.save(path, "PNG"))
        fail("cannot write " + path);
}

struct Options {
    QString outDir, releaseFolder, secretKey, programFile;
    quint64 release = 2026010101;
    // The default of 0 means no padding and one-band templates.
    double scale = 0;
};

void writeRelease(const QString& dir, const Options& o) {
    std::string programBytes;
    // The given program is read once and written as all four programs; only their padding, chosen
    // by name, differs.
    if (!o.programFile.isEmpty()) {
        QFile f(o.programFile);
        if (!f.open(QIODevice::ReadOnly))
            fail("cannot read " + o.programFile);
        programBytes = f.readAll().toStdString();
    }
    for (const Program& p : programs) {
        const std::string content = programBytes.empty() ? programScript(p) : programBytes;
        writeFile(dir + "/" + p.name, padded(content, p.name, p.realSize * o.scale), true);
    }
    for (const char* t : templates)
        writeFile(dir + "/report/" + t, templateText(t, o.scale));
    for (std::size_t i = 0; i < packages::libraries.size(); ++i) {
        const char* name = packages::libraries[i];
        writeFile(dir + "/dll/" + name,
                  padded(std::string("Tavlin 2026 demo library ") + name + "\n", name,
                         librarySizes[i] * o.scale));
    }
    writeLogo(dir + "/" + packages::logo);
}

// Any "--" argument that comes last fails as needing a value, even an unknown one. The first
// argument not starting with "-" becomes OUTDIR, and a second such argument is refused.
Options parse(QStringList args) {
    Options o;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == "-h" || a == "--help") {
            std::fputs(usage, stdout);
            std::exit(0);
        }
        if (a.startsWith("--") && args.isEmpty())
            fail(a + " needs a value");
        if (a == "--secret-key")
            o.secretKey = args.takeFirst();
        else if (a == "--program")
            o.programFile = args.takeFirst();
        else if (a == "--release-folder")
            o.releaseFolder = args.takeFirst();
        else if (a == "--release") {
            const auto n = parseReleaseNumber(args.takeFirst());
            if (!n)
                fail("--release needs a whole number from 1 to 999999999999999999");
            o.release = *n;
        } else if (a == "--size-scale") {
            bool ok = false;
            o.scale = args.takeFirst().toDouble(&ok);
            // !ok covers text that is not a number.
            if (!ok || o.scale < 0)
                fail("--size-scale needs a number of at least 0");
        } else if (!a.startsWith("-") && o.outDir.isEmpty())
            o.outDir = a;
        else
            fail("unexpected argument " + a + "\n" + usage);
    }
    return o;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setlocale(LC_ALL, "C.UTF-8");
    const Options o = parse(app.arguments().mid(1));
    // --release-folder without OUTDIR only writes the release; giving both is a usage error below,
    // with exit status 2.
    if (!o.releaseFolder.isEmpty() && o.outDir.isEmpty()) {
        writeRelease(o.releaseFolder, o);
        return 0;
    }
    if (o.outDir.isEmpty() || o.secretKey.isEmpty() || !o.releaseFolder.isEmpty()) {
        std::fputs(usage, stderr);
        return 2;
    }
    try {
        // The password callback throws, so a key with a password ends in the catch below with that
        // message, without any prompt.
        const MinisignSecretKey key = MinisignSecretKey::read(o.secretKey, []() -> SecretBytes {
            throw Failure(QStringLiteral("the key has a password; make one without (-W)"));
        });
        // The temporary folder holding the release is removed when it goes out of scope.
        QTemporaryDir release;
        writeRelease(release.path(), o);
        PublishRequest request{release.path(), o.outDir, o.release, std::nullopt, {}, true};
        // Progress messages are discarded.
        publishRelease(request, key, [](const QString&) {});
        // One line per published package path, then the logo and the public key to configure.
        for (const char* name : packages::all)
            std::printf("%s/%s%s\n", qPrintable(o.outDir), packages::releaseFolder, name);
        std::printf("%s/%s\n", qPrintable(o.outDir), packages::logo);
        std::printf("public key: %s\n", qPrintable(key.publicKeyText()));
    } catch (const Failure& f) {
        fail(f.message());
    }
    return 0;
}
