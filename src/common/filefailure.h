#pragma once
// The operator's texts for a file that cannot be used, one wording for the whole program. The
// reason is a system's own text (QString) or one of ours (Text).

#include "failure.h"

// "Cannot open file "<path>". <reason>"
template <class Reason> Failure cannotOpenFile(const QString& path, const Reason& reason) {
    return Failure(Text::translate("File", "Cannot open file \"%1\". %2").arg(path, reason));
}

// "Cannot read file "<path>". <reason>": a read call on an open file failed.
template <class Reason> Failure cannotReadFile(const QString& path, const Reason& reason) {
    return Failure(Text::translate("File", "Cannot read file \"%1\". %2").arg(path, reason));
}

// "Cannot read "<path>". <reason>": the file's contents could not be taken in as a whole, or do
// not hold together as what the file should be.
template <class Reason> Failure cannotRead(const QString& path, const Reason& reason) {
    return Failure(Text::translate("File", "Cannot read \"%1\". %2").arg(path, reason));
}

// "Cannot create file "<path>". <reason>"
template <class Reason> Failure cannotCreateFile(const QString& path, const Reason& reason) {
    return Failure(Text::translate("File", "Cannot create file \"%1\". %2").arg(path, reason));
}

// "Cannot write "<path>". <reason>": the file's new contents could not take its place.
template <class Reason> Failure cannotWrite(const QString& path, const Reason& reason) {
    return Failure(Text::translate("File", "Cannot write \"%1\". %2").arg(path, reason));
}
