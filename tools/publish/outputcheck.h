#pragma once
// The publisher's own check of a package, done the way a client does it: the signature with
// the public key, then the package extracted with the program's archive reader into a
// temporary folder and compared byte for byte with the release folder.

#include "releaselayout.h"

#include <QString>
#include <QtGlobal>

// Raises a Failure that says what differs: a signature the client would refuse, another
// release, a missing or extra file, or other bytes.
void checkPackage(const QString& packagePath, const PackagePlan& plan, const QString& releaseFolder,
                  const QString& publicKey, quint64 release);

// Raises a Failure unless the two files hold the same bytes.
void compareFiles(const QString& expected, const QString& actual);
