#pragma once
// Fetches one URL into a local file, the window's DownloadFile.

#include "httpclient.h"

#include <QString>
#include <QtGlobal>

// What a fetched file is to the run: scratch in the update folder, which the next run fetches
// again after a crash, or a file of the installation, which must survive one.
enum class Durability { Scratch, Installed };

// Fetches url through http into dosya, replacing any file there. The body streams into a
// temporary file beside dosya that takes its place only when the whole body has arrived, so
// every failure leaves dosya as it was. A body over maxBytes fails as too large. An installed
// file is on the disk, with its folder entry, when the call returns.
void DownloadFile(HttpClient& http, const QString& url, const QString& dosya,
                  qint64 maxBytes = HttpClient::anySize,
                  Durability durability = Durability::Scratch);
