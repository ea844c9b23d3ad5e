#pragma once
// A plain static HTTP server on 127.0.0.1 serving the files of one folder, with the paths of
// the requests it answered. Every reply closes its connection, as a simple server's does.

#include <QString>
#include <QStringList>

#include <memory>

class StaticServer {
  public:
    explicit StaticServer(const QString& root);
    ~StaticServer();
    StaticServer(const StaticServer&) = delete;
    StaticServer& operator=(const StaticServer&) = delete;

    quint16 port() const;
    QString rootUrl() const; // "http://127.0.0.1:PORT/"
    // Paths requested so far, in order, such as "/2026/tavlin.rar".
    QStringList requests() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};
