#pragma once
// The operator's texts for a file that cannot be used, one wording for the whole program.

#include "failure.h"

// "Cannot open file "<path>". <reason>"
inline Failure cannotOpenFile(const QString& path, const QString& reason) {
    return Failure(QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason));
}

// "Cannot read file "<path>". <reason>"
inline Failure cannotReadFile(const QString& path, const QString& reason) {
    return Failure(QStringLiteral("Cannot read file \"%1\". %2").arg(path, reason));
}

// "Cannot create file "<path>". <reason>"
inline Failure cannotCreateFile(const QString& path, const QString& reason) {
    return Failure(QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason));
}
