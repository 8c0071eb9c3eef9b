#pragma once

#include "remote/RemoteSettings.h"

#include <QString>
#include <optional>

// A server named by a URL, as korvu-ftp takes it on its command line and the
// desktop hands it to Korvu for a link:
//
//     ftp://USER:PASSWORD@HOST:PORT/START
//     ftps://USER:PASSWORD@HOST:PORT/START     implicit TLS, port 990 by default
//     sftp://USER:PASSWORD@HOST:PORT/START     SFTP over SSH, port 22 by default
//
// User, password and path are percent-decoded (UTF-8), so "%40" is an "@"
// and "%3A" a ":" inside them. The host may be an IPv6 literal in brackets
// ("[::1]"). Without a user an FTP session logs in as "anonymous"; an SFTP
// URL without one leaves the user empty (the caller chooses, as ssh takes
// the local user's name). The path, if any, is the directory to change to
// after log-in and is taken relative to the log-in directory, as other FTP
// URL readers and OpenSSH's sftp do: "/pub" is "pub" there, "/%2Fpub" the
// absolute "/pub". In an SFTP URL "/~/docs", as other SSH clients write the
// home folder, is "docs" there too.
struct RemoteUrl
{
    static constexpr int DefaultPort = 21;
    static constexpr int DefaultImplicitTlsPort = 990;
    static constexpr int DefaultSshPort = 22;

    QString host;
    int port = DefaultPort;
    QString user = QStringLiteral("anonymous");
    QString password = QStringLiteral("anonymous@");
    QString startDirectory; // empty: stay in the log-in directory
    RemoteProtocol protocol = RemoteProtocol::Ftp;
    bool implicitTls = false; // ftps://

    // Nothing when `text` is not such a URL; `error` then says why.
    static std::optional<RemoteUrl> parse(const QString &text, QString *error);
};
