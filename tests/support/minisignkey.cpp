#include "minisignkey.h"

#include <QFile>
#include <QProcess>

namespace {
void runMinisign(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/minisign"), args);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qFatal("minisign %s failed: %s", qPrintable(args.join(QLatin1Char(' '))),
               p.readAllStandardError().constData());
}
} // namespace

MinisignKey::MinisignKey() {
    const QString pub = dir_.filePath(QStringLiteral("key.pub"));
    runMinisign({"-G", "-W", "-p", pub, "-s", dir_.filePath(QStringLiteral("key.key"))});
    QFile f(pub);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(pub));
    publicKey_ = QString::fromLatin1(f.readAll()).split(QLatin1Char('\n')).value(1).trimmed();
}

void MinisignKey::sign(const QString& file, const QString& trustedComment) const {
    QStringList args{"-S", "-s", dir_.filePath(QStringLiteral("key.key")), "-m", file};
    if (!trustedComment.isEmpty())
        args << "-t" << trustedComment;
    runMinisign(args);
}
