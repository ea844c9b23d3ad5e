#include "staticserver.h"

#include <QRegularExpression>

StaticServer::StaticServer(const QString& root) {
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(QStringLiteral("python3"),
                   {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", root});
    if (!process_.waitForStarted(10000))
        qFatal("python3 http.server did not start");
    const QRegularExpression served(QStringLiteral("port (\\d+)"));
    QString out;
    while (port_ == 0) {
        if (!process_.waitForReadyRead(15000))
            qFatal("python3 http.server did not say its port: %s", qPrintable(out));
        out += QString::fromUtf8(process_.readAllStandardOutput());
        const auto m = served.match(out);
        if (m.hasMatch())
            port_ = quint16(m.captured(1).toUInt());
    }
    process_.setReadChannel(QProcess::StandardError);
}

StaticServer::~StaticServer() {
    process_.kill();
    process_.waitForFinished(5000);
}

QString StaticServer::rootUrl() const {
    return QStringLiteral("http://127.0.0.1:%1/").arg(port_);
}

QStringList StaticServer::requests() {
    // The server logs each request as it answers it; take in what has been written so far.
    while (process_.waitForReadyRead(200))
        log_ += QString::fromUtf8(process_.readAllStandardError());
    log_ += QString::fromUtf8(process_.readAllStandardError());
    QStringList paths;
    static const QRegularExpression request(QStringLiteral("\"GET (\\S+) HTTP/1\\.\\d\""));
    for (auto it = request.globalMatch(log_); it.hasNext();)
        paths << it.next().captured(1);
    return paths;
}
