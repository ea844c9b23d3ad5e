#pragma once
// A plain static HTTP server on 127.0.0.1 (Python's http.server) serving one folder, with the
// paths of the requests it answered.

#include <QProcess>
#include <QString>
#include <QStringList>

class StaticServer {
  public:
    explicit StaticServer(const QString& root);
    ~StaticServer();
    StaticServer(const StaticServer&) = delete;
    StaticServer& operator=(const StaticServer&) = delete;

    quint16 port() const { return port_; }
    QString rootUrl() const; // "http://127.0.0.1:PORT/"
    // Paths requested so far, in order, such as "/2026/tavlin.rar".
    QStringList requests();

  private:
    QProcess process_;
    quint16 port_ = 0;
    QString log_;
};
