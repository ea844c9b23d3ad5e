#include "minisignkey.h"

#include "files.h"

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
    runMinisign({"-G", "-W", "-p", publicKeyFile(), "-s", secretKeyFile()});
    publicKey_ = QString::fromLatin1(readWholeFile(publicKeyFile()))
                     .split(QLatin1Char('\n'))
                     .value(1)
                     .trimmed();
    if (publicKey_.isEmpty())
        qFatal("cannot read %s", qPrintable(publicKeyFile()));
}

void MinisignKey::sign(const QString& file, const QString& trustedComment) const {
    QStringList args{"-S", "-s", secretKeyFile(), "-m", file};
    if (!trustedComment.isEmpty())
        args << "-t" << trustedComment;
    runMinisign(args);
}
