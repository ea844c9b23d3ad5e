/*
 * Wraps a new minisign key pair whose files are written to a temporary folder at construction, and
 * signs files with it.
 */
#include "minisignkey.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

// What "minisign -S" writes when it is given no trusted comment.
QString minisignsOwnComment(const QString& file) {
    // Tab-separated timestamp, file name and the word hashed; only the name is kept, e.g.
    // file:pkg.rar for /any/pkg.rar.
    return QStringLiteral("timestamp:%1\tfile:%2\thashed")
        .arg(QDateTime::currentSecsSinceEpoch())
        .arg(QFileInfo(file).fileName());
}

} // namespace

MinisignKey::MinisignKey() : key_(MinisignSecretKey::generate()) {
    // dir_ is declared before key_, so the folder exists when the key files are written.
    key_.write(secretKeyFile(), publicKeyFile());
}

void MinisignKey::sign(const QString& file, const QString& trustedComment,
                       SignatureKind kind) const {
    signFile(key_, file, trustedComment.isEmpty() ? minisignsOwnComment(file) : trustedComment,
             kind);
}
