#include "installstate.h"

#include "common/failure.h"
#include "platform/fileinfo.h"
#include "verify/releasetokens.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>

#include <sstream>
#include <toml++/toml.h>

namespace {

Failure stateFailure(const QString& path, const QString& what) {
    return Failure(
        QStringLiteral("The update state file \"%1\" cannot be used: %2").arg(path, what));
}

toml::table parseState(const QString& path) {
    QFile f(path);
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly))
        throw stateFailure(path, f.errorString());
    const std::string text = f.readAll().toStdString();
    try {
        return toml::parse(text, path.toStdString());
    } catch (const toml::parse_error& e) {
        throw stateFailure(path, QStringLiteral("line %1: %2")
                                     .arg(e.source().begin.line)
                                     .arg(QString::fromUtf8(e.description().data(),
                                                            qsizetype(e.description().size()))));
    }
}

} // namespace

QString stateFileBeside(const QString& filePath) {
    return platform::fileBeside(filePath, QStringLiteral("tvayarlar-state.toml"));
}

std::optional<quint64> readInstalledRelease(const QString& statePath) {
    const toml::table root = parseState(statePath);
    const toml::node* node = root.at_path("installed.release").node();
    if (node == nullptr)
        return std::nullopt;
    const auto value = node->value<std::int64_t>();
    const auto release =
        value ? parseReleaseNumber(QString::number(*value)) : std::optional<quint64>();
    if (!release)
        throw stateFailure(statePath,
                           QStringLiteral("line %1: installed.release is not a release number")
                               .arg(node->source().begin.line));
    return release;
}

void recordInstalledRelease(const QString& statePath, quint64 release) {
    toml::table root = parseState(statePath);
    if (!root.contains("installed") || !root["installed"].is_table())
        root.insert_or_assign("installed", toml::table{});
    toml::table& installed = *root["installed"].as_table();
    installed.insert_or_assign("release", std::int64_t(release));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    installed.insert_or_assign("completed", expiryText(now).toStdString());

    std::ostringstream text;
    text << "# Written by tvayarlar at the end of every complete update run.\n" << root << '\n';
    const std::string bytes = text.str();
    QSaveFile out(statePath);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !out.commit())
        throw Failure(
            QStringLiteral("Release %1 is installed, but it could not be recorded in \"%2\": %3")
                .arg(release)
                .arg(statePath, out.errorString()));
}
