#include "outputplacement.h"

#include "common/failure.h"
#include "filesystempath.h"

#include <QDir>

#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

QString textOf(const fs::path& path) {
    return QDir::toNativeSeparators(pathText(path));
}

QString reasonOf(const std::error_code& error) {
    return QString::fromStdString(error.message());
}

// What placing one file changed: the file it replaced, kept under a second name, or nothing;
// and a folder that had to be created for it.
struct Replaced {
    fs::path target;
    std::optional<fs::path> kept;
    std::optional<fs::path> createdFolder;
};

[[noreturn]] void cannotPlace(const fs::path& target, const Text& reason) {
    throw Failure(
        Text::translate("Publish", "Cannot put \"%1\" in place: %2").arg(textOf(target), reason));
}

std::optional<fs::path> createFolderOf(const fs::path& target) {
    const fs::path folder = target.parent_path();
    std::error_code error;
    if (fs::create_directory(folder, error))
        return folder;
    if (error)
        cannotPlace(target, Text(reasonOf(error)));
    return std::nullopt;
}

// A second name for the file at target, so that it stays where readers find it until the new
// file replaces it. Only a plain file is replaced: anything else in its way stops the placing.
std::optional<fs::path> keepOld(const fs::path& target, const fs::path& kept) {
    std::error_code error;
    const fs::file_type type = fs::symlink_status(target, error).type();
    if (type == fs::file_type::not_found)
        return std::nullopt;
    if (type != fs::file_type::regular)
        cannotPlace(target,
                    Text::translate("Publish", "something other than a file is in its way"));
    fs::create_hard_link(target, kept, error);
    if (error && !fs::copy_file(target, kept, error))
        cannotPlace(target, Text(reasonOf(error)));
    return kept;
}

Replaced place(const Placement& p, const fs::path& staging, const fs::path& output) {
    Replaced r{output / fileSystemPath(p.target), std::nullopt, std::nullopt};
    r.createdFolder = createFolderOf(r.target);
    try {
        r.kept =
            keepOld(r.target, staging / fileSystemPath(QStringLiteral("replaced-") + p.staged));
        std::error_code error;
        fs::rename(staging / fileSystemPath(p.staged), r.target, error);
        if (error)
            cannotPlace(r.target, Text(reasonOf(error)));
    } catch (const Failure&) {
        if (r.createdFolder) {
            std::error_code ignored;
            fs::remove(*r.createdFolder, ignored);
        }
        throw;
    }
    return r;
}

// Undoes the placings in reverse; names what could not be put back.
QStringList putBack(const std::vector<Replaced>& done) {
    QStringList failed;
    for (std::size_t i = done.size(); i-- > 0;) {
        const Replaced& r = done[i];
        std::error_code error;
        if (r.kept)
            fs::rename(*r.kept, r.target, error);
        else
            fs::remove(r.target, error);
        if (error)
            failed << textOf(r.target);
        if (r.createdFolder)
            fs::remove(*r.createdFolder, error);
    }
    return failed;
}

} // namespace

void putInPlace(const std::vector<Placement>& files, const QString& stagingFolder,
                const QString& outputFolder) {
    const fs::path staging = fileSystemPath(stagingFolder);
    const fs::path output = fileSystemPath(outputFolder);
    std::vector<Replaced> done;
    try {
        for (const Placement& p : files)
            done.push_back(place(p, staging, output));
    } catch (const Failure& f) {
        const QStringList failed = putBack(done);
        if (failed.isEmpty())
            throw Failure(f.text() +
                          Text::translate("Publish", "; the output folder is as it was"));
        throw Failure(f.text() + Text::translate("Publish",
                                                 "; these could not be put back as they were: "
                                                 "\"%1\"")
                                     .arg(failed.join(QStringLiteral("\", \""))));
    }
}
