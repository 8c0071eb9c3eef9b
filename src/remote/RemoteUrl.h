#pragma once

#include "remote/RemoteSettings.h"

#include <QString>
#include <optional>

// A server named by a URL, as korvu-ftp takes it on its command line and the
// desktop hands it to Korvu for a link:
//
//     ftp://USER:PASSWORD@HOST:PORT/START
//     ftps://USER:PASSWORD@HOST:PORT/START     implicit TLS, port 990 by default
//
// User, password and path are percent-decoded (UTF-8), so "%40" is an "@"
// and "%3A" a ":" inside them. The host may be an IPv6 literal in brackets
// ("[::1]"). Without a user the session logs in as "anonymous". The path, if
// any, is the directory to change to after log-in and is taken relative to
// the log-in directory, as other FTP URL readers do: "/pub" is "pub" there,
// "/%2Fpub" the absolute "/pub".
struct RemoteUrl
{
    static constexpr int DefaultPort = 21;
    static constexpr int DefaultImplicitTlsPort = 990;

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
