#pragma once
// Fetches one URL into a local file, the window's DownloadFile.

#include "httpclient.h"

#include <QString>
#include <QtGlobal>

// Fetches url through http and writes the whole body to dosya, replacing any file there.
// The body is written only after it has arrived whole, through a temporary file beside
// dosya that takes its place at the end, so every failure leaves dosya as it was. A body
// over maxBytes fails as too large.
void DownloadFile(HttpClient& http, const QString& url, const QString& dosya,
                  qint64 maxBytes = HttpClient::anySize);
