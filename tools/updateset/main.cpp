// tvayarlar-make-update-set: writes a demo update server's files into a folder, the five
// packages signed with minisign.

#include "rar5/rar5writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* usage =
    R"(usage: tvayarlar-make-update-set OUTDIR --secret-key FILE [--size-scale F]
                                  [--minisign COMMAND] [--program FILE]

Writes a demo update set for the update server's root folder OUTDIR:
  OUTDIR/logo1024.png
  OUTDIR/2026/tavlin.rar   tavlin.exe
  OUTDIR/2026/mobil.rar    mobil.exe, tvbck.exe
  OUTDIR/2026/report.rar   report templates (.fr3) in sub-folders
  OUTDIR/2026/yazdir.rar   yazdir.exe
  OUTDIR/2026/dll.rar      the ten libraries, at the package's root
and beside every package its minisign signature <package>.minisig, with the trusted comment
"file:<package>". The key must have no password (make one with: minisign -G -W -p KEY.pub
-s KEY.key). The public key to configure is printed at the end.

The programs are small shell scripts that print one line and then sleep for ten minutes, or
copies of the executable FILE given with --program (the demo uses a real one, since running
programs are terminated by their executable's name, which for a script is its shell's); the
libraries and templates are text. --size-scale F pads every program and library with random
bytes, and repeats the templates' text, up to F times the size of the real files: F=1 makes
a set of about 60 MB. The padding depends only on the file's name, so every run writes the
same bytes.
)";

[[noreturn]] void fail(const QString& text) {
    std::fprintf(stderr, "tvayarlar-make-update-set: %s\n", qPrintable(text));
    std::exit(1);
}

constexpr double mib = 1024.0 * 1024.0;

struct Program {
    const char* name;
    const char* role;
    double realSize; // bytes of the real program
};

const std::array<Program, 4> programs{{
    {"tavlin.exe", "the Tavlin point-of-sale program", 24 * mib},
    {"mobil.exe", "the mobile ordering server", 6 * mib},
    {"tvbck.exe", "the database backup program", 3 * mib},
    {"yazdir.exe", "the printing program", 4 * mib},
}};

const std::array<Program, 10> libraries{{
    {"fbclient.dll", "", 1.5 * mib},
    {"gds32.dll", "", 1.5 * mib},
    {"libcrypto-1_1.dll", "", 3.2 * mib},
    {"libeay32.dll", "", 1.3 * mib},
    {"libmysql.dll", "", 4.2 * mib},
    {"libssh2.dll", "", 0.3 * mib},
    {"libssl-1_1.dll", "", 0.7 * mib},
    {"midas.dll", "", 0.4 * mib},
    {"ssleay.dll", "", 0.3 * mib},
    {"ssleay32.dll", "", 0.3 * mib},
}};

const std::array<const char*, 8> templates{
    "adisyon/adisyon.fr3",      "adisyon/adisyon_kucuk.fr3", "fatura/fatura.fr3",
    "fatura/e_arsiv.fr3",       "mutfak/mutfak_fisi.fr3",    "z_raporu/gun_sonu.fr3",
    "z_raporu/kasa_raporu.fr3", "etiket/raf_etiketi.fr3",
};
constexpr double templateRealSize = 1.1 * mib;

// Random bytes after the text, up to size; the same for the same name.
std::string padded(const std::string& text, const char* name, double size) {
    std::string out = text;
    if (size <= double(out.size()))
        return out;
    std::string padding(std::size_t(size) - out.size(), '\0');
    quint32 seed = 2166136261u; // FNV-1a of the name
    for (const char* c = name; *c != '\0'; ++c)
        seed = (seed ^ quint8(*c)) * 16777619u;
    QRandomGenerator random{seed};
    random.fillRange(reinterpret_cast<quint32*>(padding.data()), qsizetype(padding.size() / 4));
    return out + padding;
}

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
    do
        out += band;
    while (double(out.size()) < templateRealSize * scale);
    return out + "</TfrxReport>\n";
}

constexpr std::uint32_t releaseTime = 1767225600; // 2026-01-01

rar5::Entry entry(const std::string& name, std::string data, std::uint32_t mode = 0644) {
    return {.name = name, .data = std::move(data), .mode = mode, .mtime = releaseTime};
}

void writeLogo(const QString& path) {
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

QString runMinisign(const QString& command, const QStringList& args) {
    QProcess p;
    p.start(command, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        fail(QStringLiteral("%1 %2 failed: %3 %4")
                 .arg(command, args.join(' '), p.errorString(),
                      QString::fromLocal8Bit(p.readAllStandardError())));
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

struct Arguments {
    QString outDir;
    QString secretKey;
    QString programFile;
    QString minisign = QStringLiteral("minisign");
    double scale = 0;
};

// The command line; help and a missing folder or key end the program here.
Arguments parseArguments(QStringList args) {
    Arguments a;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == "-h" || arg == "--help") {
            std::fputs(usage, stdout);
            std::exit(0);
        }
        if (arg.startsWith("--") && args.isEmpty())
            fail(arg + " needs a value");
        if (arg == "--secret-key")
            a.secretKey = args.takeFirst();
        else if (arg == "--program")
            a.programFile = args.takeFirst();
        else if (arg == "--minisign")
            a.minisign = args.takeFirst();
        else if (arg == "--size-scale") {
            bool ok = false;
            a.scale = args.takeFirst().toDouble(&ok);
            if (!ok || a.scale < 0)
                fail("--size-scale needs a number of at least 0");
        } else if (!arg.startsWith("-") && a.outDir.isEmpty())
            a.outDir = arg;
        else
            fail("unexpected argument " + arg + "\n" + usage);
    }
    if (a.outDir.isEmpty() || a.secretKey.isEmpty()) {
        std::fputs(usage, stderr);
        std::exit(2);
    }
    if (!QFile::exists(a.secretKey))
        fail("no secret key " + a.secretKey + " (make one with: minisign -G -W -p KEY.pub -s " +
             a.secretKey + ")");
    return a;
}

// The public key line of the secret key, as the program's configuration holds it.
QString publicKeyOf(const Arguments& a) {
    QTemporaryDir temp;
    const QString pub = temp.path() + "/key.pub";
    runMinisign(a.minisign, {"-R", "-s", a.secretKey, "-p", pub});
    QFile pubFile(pub);
    if (!pubFile.open(QIODevice::ReadOnly))
        fail("cannot read " + pub);
    return QString::fromUtf8(pubFile.readAll()).split('\n').value(1).trimmed();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Arguments a = parseArguments(app.arguments().mid(1));
    const QString packages = a.outDir + "/2026";
    if (!QDir().mkpath(packages))
        fail("cannot create " + packages);

    std::string programBytes;
    if (!a.programFile.isEmpty()) {
        QFile f(a.programFile);
        if (!f.open(QIODevice::ReadOnly))
            fail("cannot read " + a.programFile);
        programBytes = f.readAll().toStdString();
    }
    const double scale = a.scale;
    const auto program = [&](const Program& p) {
        const std::string content = programBytes.empty() ? programScript(p) : programBytes;
        return entry(p.name, padded(content, p.name, p.realSize * scale), 0755);
    };
    std::vector<rar5::Entry> reports;
    reports.reserve(templates.size());
    for (const char* t : templates)
        reports.push_back(entry(t, templateText(t, scale)));
    std::vector<rar5::Entry> dlls;
    dlls.reserve(libraries.size());
    for (const Program& l : libraries)
        dlls.push_back(
            entry(l.name, padded(std::string("Tavlin 2026 demo library ") + l.name + "\n", l.name,
                                 l.realSize * scale)));
    const std::vector<std::pair<QString, std::vector<rar5::Entry>>> sets{
        {"tavlin.rar", {program(programs[0])}},
        {"mobil.rar", {program(programs[1]), program(programs[2])}},
        {"report.rar", reports},
        {"yazdir.rar", {program(programs[3])}},
        {"dll.rar", dlls},
    };

    for (const auto& [name, entries] : sets) {
        const QString path = packages + "/" + name;
        try {
            rar5::writeArchive(path.toStdString(), entries);
        } catch (const std::exception& e) {
            fail(e.what());
        }
        runMinisign(a.minisign, {"-S", "-s", a.secretKey, "-m", path, "-t", "file:" + name});
        std::printf("%s\n", qPrintable(path));
    }
    writeLogo(a.outDir + "/logo1024.png");
    std::printf("%s\n", qPrintable(a.outDir + "/logo1024.png"));
    std::printf("public key: %s\n", qPrintable(publicKeyOf(a)));
    return 0;
}
