#pragma once
// The operator's texts for a file that cannot be used, one wording for the whole program.

#include "failure.h"

// "Cannot open file "<path>". <reason>"
inline Failure cannotOpenFile(const QString& path, const QString& reason) {
    return Failure(QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason));
}

// "Cannot read file "<path>". <reason>": a read call on an open file failed.
inline Failure cannotReadFile(const QString& path, const QString& reason) {
    return Failure(QStringLiteral("Cannot read file \"%1\". %2").arg(path, reason));
}

// "Cannot read "<path>". <reason>": the file's contents could not be taken in as a whole, or do
// not hold together as what the file should be.
inline Failure cannotRead(const QString& path, const QString& reason) {
    return Failure(QStringLiteral("Cannot read \"%1\". %2").arg(path, reason));
}

// "Cannot create file "<path>". <reason>"
inline Failure cannotCreateFile(const QString& path, const QString& reason) {
    return Failure(QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason));
}

// "Cannot write "<path>". <reason>": the file's new contents could not take its place.
inline Failure cannotWrite(const QString& path, const QString& reason) {
    return Failure(QStringLiteral("Cannot write \"%1\". %2").arg(path, reason));
}
