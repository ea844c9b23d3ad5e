#include "wholerun.h"

#include "common/failure.h"
#include "net/transferprogress.h"
#include "platform/processes.h"
#include "update/packages.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

const QString programPath = QStringLiteral(TV_TEST_PROGRAM);

QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

} // namespace

QStringList programNames() {
    return {packages::tavlinProgram, packages::mobilProgram, packages::backupProgram,
            packages::yazdirProgram};
}

QStringList libraryNames() {
    QStringList out;
    for (const char* lib : packages::libraries)
        out << QString::fromLatin1(lib);
    return out;
}

QStringList templateNames() {
    return {QStringLiteral("report/satis/fis.fr3"), QStringLiteral("report/z/gun/gun_sonu.fr3")};
}

rar5::Entry fileEntry(const QString& name, const QByteArray& data, std::uint32_t mode) {
    return {.name = name.toStdString(), .data = data.toStdString(), .mode = mode};
}

QByteArray programBytes(const QString& name, const char* version) {
    static const QByteArray program = readAll(programPath);
    return program + "\n" + version + " " + name.toLatin1() + "\n";
}

void writePackage(const TempFolder& www, const MinisignKey& key, const QString& name,
                  const std::vector<rar5::Entry>& entries, quint64 release) {
    const QString path = www.file(QLatin1String(packages::releaseFolder) + name);
    QDir().mkpath(QFileInfo(path).path());
    rar5::writeArchive(path.toStdString(), entries);
    // The signature's trusted comment names the file and the release, as in "file:NAME release:N".
    key.sign(path, QStringLiteral("file:%1 release:%2").arg(name).arg(release));
}

void writeUpdateSet(const TempFolder& www, const MinisignKey& key, quint64 release) {
    // The logo is served as a plain file beside the packages, not inside an archive.
    www.write(QLatin1String(packages::logo), "new logo");
    auto program = [](const char* name) {
        // Mode 0755, so the installed programs can be run.
        return fileEntry(name, programBytes(name, "new"), 0755);
    };
    writePackage(www, key, packages::tavlin, {program(packages::tavlinProgram)}, release);
    writePackage(www, key, packages::mobil,
                 {program(packages::mobilProgram), program(packages::backupProgram)}, release);
    std::vector<rar5::Entry> templates;
    // mid(7) drops "report/", so "report/satis/fis.fr3" is stored as "satis/fis.fr3" inside the
    // report package.
    for (const QString& t : templateNames())
        templates.push_back(fileEntry(t.mid(7), "new " + t.toLatin1()));
    writePackage(www, key, packages::report, templates, release);
    writePackage(www, key, packages::yazdir, {program(packages::yazdirProgram)}, release);
    std::vector<rar5::Entry> libraries;
    for (const QString& lib : libraryNames())
        libraries.push_back(fileEntry(lib, "new " + lib.toLatin1()));
    writePackage(www, key, packages::dll, libraries, release);
}

void RecordingHost::DownloadFile(const QString& url, const QString& dosya, qint64 maxBytes,
                                 Durability durability) {
    host_.DownloadFile(url, dosya, maxBytes, durability);
}

void RecordingHost::DeleteDirectory(const QString& Name) {
    host_.DeleteDirectory(Name);
}

platform::SysError RecordingHost::startProgram(const QString& path) {
    started << path;
    // The path is noted even when failStarts makes the start fail without reaching the wrapped
    // host.
    return failStarts ? platform::SysError::notFound() : host_.startProgram(path);
}

void RecordingEvents::packageOpened(const QString& path) {
    if (onPackageOpened)
        onPackageOpened(path);
}

void RecordingEvents::terminating(const QString& program) {
    // Records how many requests the server had noted when each program was ended, so a test can
    // tell which downloads came before it.
    terminations.push_back({program, server_.requests().size()});
}

platform::SysError RecordingEvents::renaming(const QString& target, Rename step) {
    renamed << target;
    // Without onRename, a default-constructed SysError is returned.
    return onRename ? onRename(target, step) : platform::SysError();
}

ShopComputer::ShopComputer(bool withYazdir) {
    // Set before any program starts, so every child inherits the markers folder.
    qputenv("TVTEST_MARKERS", markers.path().toLocal8Bit());
    for (const QString& name : programNames()) {
        if (name == QLatin1String(packages::yazdirProgram) && !withYazdir)
            continue;
        dir.write(name, programBytes(name, "old"));
        QFile::setPermissions(dir.file(name),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        auto p = std::make_unique<QProcess>();
        p->setWorkingDirectory(dir.path());
        p->start(dir.file(name), {});
        if (!p->waitForStarted(5000))
            qFatal("cannot start %s", qPrintable(name));
        // The pid is kept apart from running_, so originalPid still answers once the process has
        // ended.
        originalPids_[name] = p->processId();
        running_[name] = std::move(p);
    }
    for (const QString& lib : libraryNames())
        dir.write(lib, "old " + lib.toLatin1());
    dir.write(QStringLiteral("report/satis/fis.fr3"), "old fis");
    dir.write(QStringLiteral("report/kendi.fr3"), "own template");
    dir.write(QLatin1String(packages::logo), "old logo");
}

ShopComputer::~ShopComputer() {
    // Programs that the runs started again run detached; the marks name them.
    const QString here = QDir::fromNativeSeparators(QFileInfo(dir.path()).canonicalFilePath());
    // here is the canonical shop folder with forward slashes, so it can be compared with the image
    // path of each noted process.
    for (const QString& name : programNames())
        for (qint64 pid : startedPids(name)) {
            platform::HeldProcess p;
            // A false result from open is taken as a held process. Only a process whose image lies
            // in the shop folder is ended, so a pid reused by another program is left alone.
            if (!platform::HeldProcess::open(pid, p) &&
                QDir::fromNativeSeparators(p.image()).startsWith(here, Qt::CaseInsensitive))
                (void)p.terminate();
        }
    // The children started by the constructor are killed last, each given up to 5 s to finish.
    for (auto& [name, p] : running_) {
        p->kill();
        p->waitForFinished(5000);
    }
}

QList<qint64> ShopComputer::startedPids(const QString& name) const {
    QList<qint64> pids;
    // One pid per line; the empty piece after the last newline is skipped, so "101\n205\n" gives
    // 101 and 205.
    for (const QByteArray& line : markers.read(name).split('\n'))
        if (!line.isEmpty())
            pids << line.toLongLong();
    return pids;
}

qint64 ShopComputer::originalPid(const QString& name) const {
    const auto it = originalPids_.find(name);
    // Gives 0 for a name never started, such as the yazdir program when withYazdir was false.
    return it == originalPids_.end() ? 0 : it->second;
}

std::map<QString, QByteArray> ShopComputer::files() const {
    std::map<QString, QByteArray> out;
    QDirIterator it(dir.path(), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // With dir "/tmp/x", "/tmp/x/report/kendi.fr3" gives "report/kendi.fr3". The update
        // working folder is left out.
        const QString relative = it.next().mid(dir.path().size() + 1);
        if (!relative.startsWith(QStringLiteral("update/")))
            out[relative] = dir.read(relative);
    }
    return out;
}

// A killed process that its parent has not yet collected is gone all the same.
bool processAlive(qint64 pid) {
    platform::HeldProcess p;
    // A pid of zero or below counts as not alive, without any attempt to open it.
    return pid > 0 && !platform::HeldProcess::open(pid, p) && !p.hasEnded();
}

RunFixture::RunFixture(const MinisignKey& key, bool withYazdir, const QString& serverHost)
    : shop(withYazdir) {
    // Transfer progress from the HTTP client is shown in the recording window.
    bindTransferProgress(http, window);
    writeUpdateSet(www, key);
    values.UpdateDir = shop.dir.path() + "/update/";
    values.RootUrl = server.rootUrl();
    // BaseUrl is RootUrl plus the release folder, where writePackage placed the archives.
    values.BaseUrl = values.RootUrl + QLatin1String(packages::releaseFolder);
    values.ServerHost = serverHost;
    context.publicKey = key.publicKey();
    context.configPath = QStringLiteral("/etc/tvayarlar-test/tvayarlar.toml");
    context.statePath = programFolder.file(QStringLiteral("tvayarlar-state.toml"));
    context.programFilePath = shop.dir.file(QStringLiteral("tvayarlar"));
}

// After this body, members are destroyed in reverse order. here restores the current folder before
// shop removes its folder, and the server stops before www is removed.
RunFixture::~RunFixture() {
    if (holder) {
        holder->kill();
        holder->waitForFinished();
    }
    // The programs that the runs started note their start a moment later; only then can the
    // shop find and end them.
    const qsizetype expected = 1 + (host.failStarts ? 0 : host.started.size());
    // Tavlin's mark file should hold the original start plus one per start the host recorded. The
    // wait lasts at most 100 rounds of 50 ms, 5 s in all.
    for (int i = 0; i < 100 && shop.startedPids(packages::tavlinProgram).size() < expected; ++i)
        QTest::qWait(50);
}

// Only Failure becomes a message; other exceptions reach the test.
QString RunFixture::run() {
    try {
        runUpdate(context);
    } catch (const Failure& f) {
        return f.message();
    }
    return {};
}
