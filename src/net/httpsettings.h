#pragma once
// Bounds of the HTTP component, filled from the [http] section of the program's configuration.

#include "proxyserver.h"

#include <QString>
#include <QtGlobal>

#include <chrono>

struct HttpSettings {
    // Resolving the host and setting up the connection, together.
    std::chrono::milliseconds connectTimeout{std::chrono::seconds(10)};
    // Longest wait for the next bytes from the server (or for the request to be taken).
    std::chrono::milliseconds readTimeout{std::chrono::seconds(30)};
    // Shortest time between two work events: a fast transfer takes in several 64 KiB blocks
    // per event rather than repainting the bar far more often than the eye can follow.
    std::chrono::milliseconds workInterval{20};
    // A transfer that takes in fewer than lowSpeedBytes in any lowSpeedTime fails, so that a
    // server sending a byte now and then cannot hold a run for ever.
    qint64 lowSpeedBytes = 1024;
    std::chrono::seconds lowSpeedTime{60};
    // Largest reply body that is accepted (it streams into a file): 2 GiB - 1, what the progress
    // bar can count.
    qint64 maxBodyBytes = 2147483647;
    // PEM file whose certificates are the only ones trusted for https; empty: the system's.
    QString caFile;
    // The proxy that requests go through: none, the system's, or one of the configuration's.
    ProxySetting proxy;
    // The pause before a broken body is first taken up again; it doubles with each further try.
    std::chrono::milliseconds resumePause{std::chrono::seconds(1)};
};
