#pragma once
// What the tests of the HTTP component share: a body of known bytes, short time-outs, and a
// download that gives its failure's message.

#include "net/httpclient.h"
#include "support/scriptedhttpserver.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>

Q_DECLARE_METATYPE(ScriptedReply)

// The message of a connection that the server closed.
inline const QString closedGracefully = QStringLiteral("Connection Closed Gracefully.");

// size bytes of letters in a pattern that does not repeat within a block.
QByteArray pattern(qsizetype size);

// Time-outs of half a second, and a work event for every 64 KiB block.
HttpSettings quickSettings();

// DownloadFile of url into dosya: the message of its failure, or the empty text.
QString runDownload(HttpClient& http, const QString& url, const QString& dosya);
