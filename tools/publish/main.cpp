// tvayarlar-publish: publishes a release folder as the update server's files, signed and
// checked the way a client checks them.

#include "common/filefailure.h"
#include "config/appconfig.h"
#include "config/language.h"
#include "interruption.h"
#include "passwordprompt.h"
#include "platform/console.h"
#include "publisher.h"
#include "verify/packageverification.h"
#include "verify/releasetokens.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <clocale>
#include <sodium.h>

namespace {

// Gives this tool a tr() under the context "Publish", the context the Text::translate calls in the
// other publish files also use.
struct Publish {
    Q_DECLARE_TR_FUNCTIONS(Publish)
};

// QT_TRANSLATE_NOOP only marks the text for translation and leaves the pointer as is, which lets
// it be constexpr; Publish::tr(usageLine) does the lookup at print time.
constexpr const char* usageLine = QT_TRANSLATE_NOOP(
    "Publish",
    "usage: tvayarlar-publish --release N [--expires TIME | --valid-days D] -s SECRET_KEY "
    "[-p PUBLIC_KEY] [--force] INPUT OUTPUT\n");

constexpr const char* help = QT_TRANSLATE_NOOP("Publish", R"(
INPUT is a release as it is to be installed: tavlin.exe, mobil.exe, tvbck.exe, yazdir.exe,
report/ with the report templates, dll/ with the ten libraries, and logo1024.png. OUTPUT
becomes the update server's root folder: logo1024.png, and 2026/ with the five packages and
their signatures, each signed with the trusted comment "file:<name> release:<N>" (and
" expires:<TIME>").

  --release N        the release number, 1 to 999999999999999999, higher than the last one
  --expires TIME     signatures are refused after this UTC time, YYYY-MM-DDThh:mm:ssZ
  --valid-days D     signatures are refused D days from now
  -s SECRET_KEY      a minisign secret key file; a protected one asks for its password
  -p PUBLIC_KEY      a minisign public key file to check the packages with (default: the
                     secret key's own)
  --force            publish even when OUTPUT holds the same or a higher release
)");

void out(const QString& text) {
    platform::writeText(platform::StdStream::Output, text);
}

void err(const QString& text) {
    platform::writeText(platform::StdStream::Error, text);
}

struct UsageError {
    QString text;
};

struct Arguments {
    PublishRequest request;
    QString secretKey;
    QString publicKeyFile;
};

// The next argument is taken whatever it looks like, so "-s --force" makes "--force" the secret
// key's path.
QString takeValue(QStringList& args, const QString& option) {
    if (args.isEmpty())
        throw UsageError{Publish::tr("%1 needs a value").arg(option)};
    return args.takeFirst();
}

// Example: "30" at 14:05:09.750 UTC gives 14:05:09 thirty days later; the milliseconds are
// dropped, matching the whole seconds of YYYY-MM-DDThh:mm:ssZ.
std::optional<QDateTime> expiryFromDays(const QString& text) {
    bool ok = false;
    const int days = text.toInt(&ok);
    if (!ok || days < 1 || days > 36500)
        throw UsageError{Publish::tr("--valid-days needs a whole number of days from 1 to 36500")};
    QDateTime now = QDateTime::currentDateTimeUtc();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return now.addDays(days);
}

void setExpiry(Arguments& a, const std::optional<QDateTime>& expires) {
    // Whichever option came first, a second expiry from either one is a usage error.
    if (a.request.expires)
        throw UsageError{Publish::tr("give --expires or --valid-days, not both")};
    a.request.expires = expires;
}

Arguments parse(QStringList args) {
    Arguments a;
    QStringList positional;
    bool haveRelease = false;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        // Options and positional arguments may come in any order; each option with a value
        // consumes the argument after it.
        if (arg == "--release") {
            // An empty result is refused with the range and the rule against leading zeros.
            const auto n = parseReleaseNumber(takeValue(args, arg));
            if (!n)
                throw UsageError{Publish::tr("--release needs a whole number from 1 to "
                                             "999999999999999999 without leading zeros")};
            a.request.release = *n;
            haveRelease = true;
        } else if (arg == "--expires") {
            const auto t = parseExpiryTime(takeValue(args, arg));
            if (!t)
                throw UsageError{Publish::tr("--expires needs a UTC time YYYY-MM-DDThh:mm:ssZ")};
            setExpiry(a, t);
        } else if (arg == "--valid-days") {
            setExpiry(a, expiryFromDays(takeValue(args, arg)));
        } else if (arg == "-s") {
            a.secretKey = takeValue(args, arg);
        } else if (arg == "-p") {
            a.publicKeyFile = takeValue(args, arg);
        } else if (arg == "--force") {
            a.request.force = true;
        } else if (arg.startsWith('-') && arg.size() > 1) {
            throw UsageError{Publish::tr("unknown option %1").arg(arg)};
        } else {
            positional << arg;
        }
    }
    // -p and an expiry are optional; everything else is required.
    if (!haveRelease || a.secretKey.isEmpty() || positional.size() != 2)
        throw UsageError{Publish::tr("--release, -s, INPUT and OUTPUT are needed")};
    // Checked after the whole parse, so it holds for --expires and --valid-days alike.
    if (a.request.expires && *a.request.expires <= QDateTime::currentDateTimeUtc())
        throw UsageError{Publish::tr("the expiry time has already passed")};
    // Both folders are made absolute against the current folder here.
    a.request.releaseFolder = QFileInfo(positional[0]).absoluteFilePath();
    a.request.outputFolder = QFileInfo(positional[1]).absoluteFilePath();
    return a;
}

// parsePublicKey's result is discarded; the file's whole text is returned as the public key.
QString readPublicKey(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw cannotOpenFile(path, f.errorString());
    QString text = QString::fromUtf8(f.readAll());
    parsePublicKey(text);
    return text;
}

// Example: 1572864 bytes is shown as "1.5 MiB".
QString mib(qint64 bytes) {
    return QStringLiteral("%1 MiB").arg(double(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
}

void printSummary(const Arguments& a, const PublishSummary& s, const QString& keyId,
                  const QString& publicKey) {
    const PublishRequest& r = a.request;
    out(Publish::tr("\nPublished release %1 into %2\n").arg(r.release).arg(r.outputFolder));
    out(Publish::tr("  signatures expire: %1\n")
            .arg(r.expires ? expiryText(*r.expires) : Publish::tr("never")));
    qint64 total = 0;
    for (const PublishedPackage& p : s.packages) {
        // The name is left-aligned in 12 characters and the size right-aligned in 10, so the sizes
        // line up in one column.
        out(Publish::tr("  2026/%1 %2  (%3 %4, %5 unpacked)\n")
                .arg(p.name, -12)
                .arg(mib(p.packageBytes), 10)
                .arg(p.files)
                .arg(p.files == 1 ? Publish::tr("file") : Publish::tr("files"),
                     mib(p.contentBytes)));
        total += p.packageBytes;
    }
    // 17 is the length of "2026/" plus the 12 of a package name, so the logo's size lines up with
    // the packages' sizes.
    out(QStringLiteral("  %1 %2\n")
            .arg(QStringLiteral("logo1024.png"), -17)
            .arg(mib(s.logoBytes), 10));
    out(Publish::tr("  %1 packages, %2\n").arg(s.packages.size()).arg(mib(total)));
    out(Publish::tr("  key ID %1, public key %2\n").arg(keyId, publicKey));
}

int run(const QStringList& argv) {
    Arguments a = parse(argv);
    if (!a.publicKeyFile.isEmpty())
        a.request.publicKey = readPublicKey(a.publicKeyFile);
    PublishSummary summary;
    QString keyId;
    QString publicKey;
    {
        // The secret key lives only while the packages are signed.
        const MinisignSecretKey key = MinisignSecretKey::read(
            a.secretKey, [] { return askPassword(Publish::tr("Password for the secret key: ")); });
        // The guard is made after the key is read, so at the password prompt the handlers from
        // before still act; during publishRelease signals are only noted, and the guard goes at
        // the end of this block.
        const InterruptionGuard interruptions;
        // Each progress line is printed as soon as publishRelease hands it over.
        summary = publishRelease(a.request, key, [](const QString& line) { out(line + u'\n'); });
        // The key ID and public key are copied out before the key goes at the end of the block.
        keyId = key.keyIdText();
        publicKey = key.publicKeyText();
    }
    printSummary(a, summary, keyId, publicKey);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The C library's locale becomes UTF-8 for the rest of the run; if that locale is missing,
    // setlocale returns null and the locale stays unchanged.
    std::setlocale(LC_ALL, "C.UTF-8");
    // With no --file option here, the language comes from the configuration beside this program.
    installLanguage(chosenLanguage(configPathBeside(QCoreApplication::applicationFilePath())));
    const QStringList args = QCoreApplication::arguments().mid(1);
    // -h or --help anywhere wins over every other argument, even invalid ones, and ends with
    // status 0.
    if (args.contains(QStringLiteral("-h")) || args.contains(QStringLiteral("--help"))) {
        out(Publish::tr(usageLine) + Publish::tr(help));
        return 0;
    }
    try {
        if (sodium_init() < 0)
            throw Failure(
                Text::translate("Signing", "The signature library cannot be initialised"));
        return run(args);
    } catch (const Interrupted& i) {
        err(QStringLiteral("tvayarlar-publish: %1\n").arg(i.message()));
        return 128 + i.signal();
    } catch (const UsageError& e) {
        err(QStringLiteral("tvayarlar-publish: %1\n%2").arg(e.text, Publish::tr(usageLine)));
        return 2;
    } catch (const Failure& f) {
        err(QStringLiteral("tvayarlar-publish: %1\n").arg(f.message()));
        return 1;
    }
}
