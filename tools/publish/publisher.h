#pragma once
// Publishing a release: the five packages written as RAR5 archives, each signed with the
// comment "file:<name> release:<N>" (and " expires:<time>"), checked the way a client checks
// them, and only then put in place in the update server's root folder.

#include "signing/minisignsecretkey.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

struct PublishRequest {
    QString releaseFolder;
    QString outputFolder; // the update server's root: logo1024.png and 2026/
    quint64 release = 0;
    std::optional<QDateTime> expires;
    QString publicKey;  // checks the packages; empty: the secret key's own
    bool force = false; // publish even when the output holds the same or a newer release
};

struct PublishedPackage {
    QString name;
    int files = 0;
    qint64 contentBytes = 0; // of the files it holds
    qint64 packageBytes = 0;
};

struct PublishSummary {
    std::vector<PublishedPackage> packages;
    qint64 logoBytes = 0;
};

// One line of progress per step, with how much of the work is done.
using PublishProgress = std::function<void(const QString& line)>;

// The release of the last publish into the output that completed, from the marker that it puts
// in place last (2026/release); nothing when there is none.
std::optional<quint64> publishedRelease(const QString& outputFolder);

// Publishes the release; raises a Failure that says what is missing, refused or different, and
// Interrupted after a signal (interruption.h). On failure the output folder is left as it was.
PublishSummary publishRelease(const PublishRequest& request, const MinisignSecretKey& key,
                              const PublishProgress& progress);
