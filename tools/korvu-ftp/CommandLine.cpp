#include "CommandLine.h"

#include "ClientCommands.h"
#include "ListingFormat.h"
#include "UsageError.h"
#include "remote/RemoteCodes.h"

#include <QRegularExpression>
#include <climits>
#include <optional>

namespace {

int parseTimeout(const QString &text)
{
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    // At least a millisecond, at most what an int of milliseconds holds.
    if (!ok || !(seconds >= 0.001) || seconds > INT_MAX / 1000)
        throw UsageError{
            QStringLiteral("--timeout wants a number of seconds, not \"%1\"").arg(text)};
    return int(seconds * 1000);
}

int parseEncoding(const QString &text)
{
    const QString name = text.toLower();
    if (name == QLatin1String("auto"))
        return RemoteNameEncoding::Auto;
    if (name == QLatin1String("utf-8") || name == QLatin1String("utf8"))
        return RemoteNameEncoding::Utf8;
    if (name == QLatin1String("gbk") || name == QLatin1String("gb18030"))
        return RemoteNameEncoding::Gbk;
    throw UsageError{QStringLiteral("--encoding wants auto, utf-8 or gbk, not \"%1\"").arg(text)};
}

// What --trust names depends on the URL's protocol, known once it is read.
QString parseTrust(const QString &text, RemoteProtocol protocol)
{
    if (protocol == RemoteProtocol::Sftp) {
        const QString fingerprint = sshFingerprint(text);
        if (fingerprint.isEmpty())
            throw UsageError{QStringLiteral("--trust wants a host key fingerprint as ssh prints it "
                                            "(SHA256:...), not \"%1\"")
                                 .arg(text)};
        return fingerprint;
    }
    const QString digits = fingerprintDigits(text);
    if (digits.isEmpty())
        throw UsageError{
            QStringLiteral("--trust wants a SHA-256 fingerprint (64 hex digits), not \"%1\"")
                .arg(text)};
    return digits;
}

// SSH encrypts by itself and has no data connections: the FTP options do
// not apply, and --key applies to nothing else.
void checkSftpOptions(const Invocation &invocation, bool explicitAsked)
{
    const bool sftp = invocation.url.protocol == RemoteProtocol::Sftp;
    if (!sftp && !invocation.keyFile.isEmpty())
        throw UsageError{QStringLiteral("--key applies to sftp:// URLs only")};
    if (sftp && (explicitAsked || invocation.insecure || invocation.active))
        throw UsageError{QStringLiteral(
            "--tls, --tls-if-offered, --insecure and --active apply to FTP, not to sftp://")};
}

// ftps:// is TLS already; --trust and --insecure have nothing to judge
// without TLS.
void checkEncryption(Invocation &invocation, bool explicitAsked)
{
    if (invocation.url.protocol == RemoteProtocol::Sftp)
        return;
    if (invocation.url.implicitTls) {
        if (explicitAsked)
            throw UsageError{QStringLiteral(
                "--tls and --tls-if-offered are for ftp:// URLs; ftps:// is implicit TLS")};
        invocation.encryption = RemoteEncryption::Implicit;
    }
    if (invocation.encryption == RemoteEncryption::Plain &&
        (invocation.insecure || !invocation.trust.isEmpty()))
        throw UsageError{QStringLiteral(
            "--trust and --insecure apply to TLS only (--tls, --tls-if-offered, ftps://)")};
}

void checkArgumentCount(const Invocation &invocation)
{
    const ClientCommands::Syntax *syntax = ClientCommands::find(invocation.command);
    if (!syntax)
        throw UsageError{QStringLiteral("unknown command \"%1\"").arg(invocation.command)};
    const qsizetype count = invocation.arguments.size();
    if (count < syntax->minArguments || count > syntax->maxArguments)
        throw UsageError{QStringLiteral("usage: korvu-ftp [OPTIONS] URL %1")
                             .arg(QLatin1String(syntax->synopsis))};
    if (invocation.resume && invocation.command != QLatin1String("get") &&
        invocation.command != QLatin1String("put"))
        throw UsageError{QStringLiteral("--resume applies to get and put only")};
}

// Server names as ls writes them: "odd\tname" is the name with a tab.
void unescapeRemoteArguments(Invocation &invocation)
{
    const unsigned remote = ClientCommands::find(invocation.command)->remoteArguments;
    for (qsizetype i = 0; i < invocation.arguments.size(); ++i) {
        if (!(remote & (1u << i)))
            continue;
        const std::optional<QString> name =
            ListingFormat::unescapedName(invocation.arguments.at(i));
        if (!name)
            throw UsageError{QStringLiteral("\"%1\": in a server name a backslash starts \\\\, "
                                            "\\t, \\r, \\n or \\xHH (\\\\ is a backslash)")
                                 .arg(invocation.arguments.at(i))};
        invocation.arguments[i] = *name;
    }
}

} // namespace

Invocation parseCommandLine(const QStringList &arguments)
{
    Invocation invocation;
    QStringList words; // URL, command, arguments
    bool optionsEnded = false;
    bool explicitAsked = false;
    std::optional<QString> trust;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // After the command word every argument is the command's.
        if (optionsEnded || words.size() >= 2 || !argument.startsWith(QLatin1Char('-')) ||
            argument == QLatin1String("-")) {
            words << argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            invocation.action = Invocation::Action::ShowHelp;
            return invocation;
        } else if (argument == QLatin1String("--version")) {
            invocation.action = Invocation::Action::ShowVersion;
            return invocation;
        } else if (argument == QLatin1String("--active")) {
            invocation.active = true;
        } else if (argument == QLatin1String("--resume")) {
            invocation.resume = true;
        } else if (argument == QLatin1String("--no-verify")) {
            invocation.verify = false;
        } else if (argument == QLatin1String("--quiet") || argument == QLatin1String("-q")) {
            invocation.quiet = true;
        } else if (argument == QLatin1String("--timeout")) {
            if (i + 1 >= arguments.size())
                throw UsageError{QStringLiteral("--timeout wants a number of seconds")};
            invocation.timeoutMs = parseTimeout(arguments.at(++i));
        } else if (argument.startsWith(QLatin1String("--timeout="))) {
            invocation.timeoutMs = parseTimeout(argument.mid(10));
        } else if (argument == QLatin1String("--tls") ||
                   argument == QLatin1String("--tls-if-offered")) {
            const int mode = argument == QLatin1String("--tls")
                                 ? RemoteEncryption::ExplicitRequired
                                 : RemoteEncryption::ExplicitIfOffered;
            if (explicitAsked && invocation.encryption != mode)
                throw UsageError{QStringLiteral("--tls and --tls-if-offered exclude each other")};
            invocation.encryption = mode;
            explicitAsked = true;
        } else if (argument == QLatin1String("--insecure")) {
            invocation.insecure = true;
        } else if (argument == QLatin1String("--trust")) {
            if (i + 1 >= arguments.size())
                throw UsageError{QStringLiteral("--trust wants a SHA-256 fingerprint")};
            trust = arguments.at(++i);
        } else if (argument.startsWith(QLatin1String("--trust="))) {
            trust = argument.mid(8);
        } else if (argument == QLatin1String("--key")) {
            if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty())
                throw UsageError{QStringLiteral("--key wants a private key file")};
            invocation.keyFile = arguments.at(++i);
        } else if (argument.startsWith(QLatin1String("--key="))) {
            invocation.keyFile = argument.mid(6);
            if (invocation.keyFile.isEmpty())
                throw UsageError{QStringLiteral("--key wants a private key file")};
        } else if (argument == QLatin1String("--encoding")) {
            if (i + 1 >= arguments.size())
                throw UsageError{QStringLiteral("--encoding wants auto, utf-8 or gbk")};
            invocation.encoding = parseEncoding(arguments.at(++i));
        } else if (argument.startsWith(QLatin1String("--encoding="))) {
            invocation.encoding = parseEncoding(argument.mid(11));
        } else {
            throw UsageError{QStringLiteral("unknown option \"%1\"").arg(argument)};
        }
    }
    if (words.isEmpty())
        throw UsageError{QStringLiteral("no URL given")};
    if (words.size() < 2)
        throw UsageError{QStringLiteral("no command given")};
    QString badUrl;
    const std::optional<RemoteUrl> url = RemoteUrl::parse(words.takeFirst(), &badUrl);
    if (!url)
        throw UsageError{badUrl};
    invocation.url = *url;
    if (trust)
        invocation.trust = parseTrust(*trust, url->protocol);
    checkSftpOptions(invocation, explicitAsked);
    checkEncryption(invocation, explicitAsked);
    invocation.command = words.takeFirst();
    invocation.arguments = words;
    checkArgumentCount(invocation);
    unescapeRemoteArguments(invocation);
    return invocation;
}

QString usageText()
{
    QString commands;
    for (const ClientCommands::Syntax &syntax : ClientCommands::all())
        commands += QStringLiteral("  %1\n").arg(QLatin1String(syntax.synopsis));
    return QStringLiteral(
               "Usage: korvu-ftp [OPTIONS] ftp://USER:PASSWORD@HOST:PORT/START COMMAND "
               "[ARGUMENTS]\n"
               "       korvu-ftp [OPTIONS] ftps://USER:PASSWORD@HOST:PORT/START COMMAND "
               "[ARGUMENTS]\n"
               "       korvu-ftp [OPTIONS] sftp://USER:PASSWORD@HOST:PORT/START COMMAND "
               "[ARGUMENTS]\n"
               "\n"
               "Runs one FTP or SFTP command on the server of the URL.\n"
               "\n"
               "Commands:\n"
               "%1"
               "\n"
               "  ls prints one line per entry, tab-separated: kind (d folder, l link,\n"
               "  - file), size in bytes (empty when the server gave none), permissions\n"
               "  (755), date, name. Control characters and backslashes in names are\n"
               "  written as \\t, \\r, \\n, \\xHH and \\\\.\n"
               "  The arguments that name something on the server (DIR, REMOTE, FILE,\n"
               "  OLD, NEW, REMOTE_DIR) read the same escapes, so a name goes back as\n"
               "  ls wrote it. There every backslash starts one of them: type \\\\ for\n"
               "  a backslash itself. LOCAL and LOCAL_DIR are taken as they are.\n"
               "  mirror copies the whole tree below REMOTE_DIR into LOCAL_DIR, mput the\n"
               "  tree below LOCAL_DIR into REMOTE_DIR; both create folders as needed.\n"
               "  get without LOCAL, or into a folder, keeps the remote name; put\n"
               "  without REMOTE, or to a REMOTE ending in \"/\", the local one.\n"
               "  Where the server offers a hash of a file (HASH, XSHA256, XSHA1, XMD5,\n"
               "  XCRC), get, put, mirror and mput compare each file they moved with it.\n"
               "  A file that differs is kept and fails the command: get and put with\n"
               "  error 11132; mirror and mput name it, copy the rest, and end with\n"
               "  error 11119.\n"
               "\n"
               "URL: user, password and path are percent-decoded (%40 is \"@\", %3A\n"
               "\":\"). The port defaults to 21, the user to anonymous. IPv6 hosts go in\n"
               "brackets: ftp://[::1]:2121. A path is the directory to start in,\n"
               "relative to the log-in directory; /%2F starts it at the root.\n"
               "ftps:// is FTP over implicit TLS (encrypted from the first byte), on\n"
               "port 990 unless the URL names one. A server certificate the system\n"
               "does not vouch for (self-signed, unknown issuer, issued for another\n"
               "host) is refused, with its fingerprint on standard error, unless\n"
               "--trust names that fingerprint or --insecure is given.\n"
               "sftp:// is SFTP over SSH, on port 22 unless the URL names one; the\n"
               "user defaults to yours, and /~/ in the path is the home folder. A host\n"
               "key in ~/.ssh/known_hosts is accepted; an unknown one is refused, with\n"
               "its fingerprint on standard error, unless --trust names it; a changed\n"
               "one is refused (remove the old key with ssh-keygen -R). The log-in\n"
               "tries the --key file, the SSH agent's keys, then the password; a\n"
               "passphrase, a password the URL does not give, or the server's\n"
               "questions are read from the terminal when there is one.\n"
               "\n"
               "Options:\n"
               "  --active           FTP: the server connects for data (EPRT/PORT)\n"
               "  --timeout SECONDS  for connecting and for every reply or data (30)\n"
               "  --encoding NAME    of the server's file names: auto (UTF-8 when the\n"
               "                     server switches to it, else its names decide),\n"
               "                     utf-8 or gbk\n"
               "  --tls              encrypt (AUTH TLS), or fail when the server cannot\n"
               "  --tls-if-offered   encrypt when the server offers TLS, else plain FTP\n"
               "  --trust SHA256     accept the server certificate with this fingerprint\n"
               "                     (\"AB:CD:...\") when the system cannot verify it;\n"
               "                     sftp://: the host key (\"SHA256:...\") when it is\n"
               "                     not yet in known_hosts\n"
               "  --key FILE         sftp://: log in with this private key (ed25519,\n"
               "                     ECDSA, RSA)\n"
               "  --insecure         accept any server certificate (not verified at all)\n"
               "  --resume           get: continue after the local file's bytes;\n"
               "                     put: continue after the remote file's bytes\n"
               "  --no-verify        get, put, mirror, mput: do not compare the files\n"
               "                     with the server's hash of them\n"
               "  -q, --quiet        no progress bar (it shows only on a terminal)\n"
               "  -h, --help         this text\n"
               "  --version          the version\n"
               "\n"
               "Exit status: 0 done; 1 the command failed (\"korvu-ftp: error NUMBER:\n"
               "DESCRIPTION\" on standard error: a server reply code, or one of the\n"
               "session's own numbers from 11101 on); 2 a bad command line.\n")
        .arg(commands);
}

QString fingerprintDigits(const QString &text)
{
    QString digits = text.toUpper();
    digits.remove(QLatin1Char(':'));
    if (digits.size() != 64)
        return {};
    for (const QChar c : std::as_const(digits)) {
        if (!c.isDigit() && (c < QLatin1Char('A') || c > QLatin1Char('F')))
            return {};
    }
    return digits;
}

QString sshFingerprint(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^SHA256:[A-Za-z0-9+/]{43}$"));
    return form.match(text).hasMatch() ? text : QString();
}
