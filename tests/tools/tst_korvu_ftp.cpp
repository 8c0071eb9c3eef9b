#include "fixtures/FakeFtpServer.h"
#include "fixtures/PyFtpdServer.h"
#include "fixtures/TestCertificate.h"
#include "fixtures/TestFiles.h"
#include "fixtures/VsftpdServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// The korvu-ftp program, run with QProcess like a script runs it, against
// pyftpdlib (most cases), vsftpd (GBK names) and the misbehaving server.
class TestKorvuFtp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void listsEntriesTabSeparated();
    void transfersFilesBothWays();
    void resumesFromWhatIsThere();
    void copiesTreesBothWays();
    void managesRemoteFolders();
    void startsInTheUrlsDirectory();
    void decodesUrls();
    void reportsFailuresWithTheirNumber();
    void tellsEachFailedEntryOnce();
    void honoursTheTimeout();
    void choosesTheDataConnectionMode();
    void checksAgainstTheServersHash_data();
    void checksAgainstTheServersHash();
    void refusesBadCommandLines_data();
    void refusesBadCommandLines();
    void drawsProgressOnlyOnATerminal();
    void reachesGbkNamesItListed();
    void readsNamesInTheEncodingAskedFor_data();
    void readsNamesInTheEncodingAskedFor();
    void keepsEntriesOfUnreadableSizes();
    void encryptsAsAsked_data();
    void encryptsAsAsked();

private:
    struct Run
    {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };
    static Run korvu(const QStringList &arguments, const QString &workingDirectory = QString());
    QString url(const QString &path = QString()) const;
    // This test's folder, on the server (relative to its root) and on disk.
    QString remote(const QString &name) const;
    QString serverDisk(const QString &name = QString()) const;
    QString clientDisk(const QString &name = QString()) const;

    QTemporaryDir m_serverRoot;
    QTemporaryDir m_clientRoot;
    std::unique_ptr<PyFtpdServer> m_server;
    QString m_test;
};

#define KORVU_OK(run)                                                                              \
    do {                                                                                           \
        const Run &checked = (run);                                                                \
        QVERIFY2(checked.exitCode == 0, checked.err.constData());                                  \
        QVERIFY2(checked.err.isEmpty(), checked.err.constData());                                  \
    } while (false)

namespace {

bool makeTree(const QString &root, int seed)
{
    return TestFiles::write(root + QStringLiteral("/top.bin"), TestFiles::pattern(70000, seed)) &&
           TestFiles::write(root + QStringLiteral("/a/one.txt"), "one") &&
           TestFiles::write(root + QStringLiteral("/a/b/two.bin"),
                            TestFiles::pattern(3000, seed)) &&
           TestFiles::write(root + QStringLiteral("/a/b/c/empty"), QByteArray()) &&
           TestFiles::write(root + QStringLiteral("/with space/x y.txt"), "spaced") &&
           TestFiles::write(root + QStringLiteral("/:colon/:first.txt"), "not a resource");
}

} // namespace

TestKorvuFtp::Run TestKorvuFtp::korvu(const QStringList &arguments, const QString &workingDirectory)
{
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.start(qEnvironmentVariable("KORVU_BIN_DIR") + QStringLiteral("/korvu-ftp"), arguments);
    Run run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        run.err = "korvu-ftp did not end normally: " + process.readAllStandardError();
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

void TestKorvuFtp::initTestCase()
{
    QVERIFY2(QFile::exists(qEnvironmentVariable("KORVU_BIN_DIR") + QStringLiteral("/korvu-ftp")),
             "korvu-ftp is not built (KORVU_BIN_DIR)");
    m_server = std::make_unique<PyFtpdServer>(m_serverRoot.path());
    QVERIFY2(m_server->start(), qPrintable(m_server->error()));
}

void TestKorvuFtp::init()
{
    m_test = QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag())
        m_test += QLatin1Char('-') + QString::number(qHash(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(serverDisk()));
    QVERIFY(QDir().mkpath(clientDisk()));
}

QString TestKorvuFtp::url(const QString &path) const
{
    return QStringLiteral("ftp://%1:%2@127.0.0.1:%3%4")
        .arg(m_server->user(), m_server->password())
        .arg(m_server->port())
        .arg(path);
}

QString TestKorvuFtp::remote(const QString &name) const
{
    return m_test + QLatin1Char('/') + name;
}

QString TestKorvuFtp::serverDisk(const QString &name) const
{
    return m_serverRoot.filePath(m_test) + (name.isEmpty() ? QString() : QLatin1Char('/') + name);
}

QString TestKorvuFtp::clientDisk(const QString &name) const
{
    return m_clientRoot.filePath(m_test) + (name.isEmpty() ? QString() : QLatin1Char('/') + name);
}

void TestKorvuFtp::listsEntriesTabSeparated()
{
    QVERIFY(TestFiles::write(serverDisk(QStringLiteral("plain.txt")), "123456"));
    QVERIFY(QFile::setPermissions(serverDisk(QStringLiteral("plain.txt")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QVERIFY(QDir().mkpath(serverDisk(QStringLiteral("folder/inner"))));
    QVERIFY(TestFiles::write(serverDisk(QStringLiteral("odd\tna\\me")), "x"));
    QVERIFY(TestFiles::write(serverDisk(QStringLiteral("bell\x07.txt")), "b"));
    QVERIFY(TestFiles::write(serverDisk(QStringLiteral("中文 名.txt")), "zh"));

    const Run run = korvu({url(), QStringLiteral("ls"), m_test});
    KORVU_OK(run);
    QVERIFY(run.out.endsWith('\n'));
    QMap<QString, QStringList> byName;
    for (const QByteArray &line : run.out.trimmed().split('\n')) {
        const QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
        QCOMPARE(fields.size(), 5);
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d$"))
                     .match(fields[3])
                     .hasMatch(),
                 line.constData());
        byName.insert(fields[4], fields);
    }
    // No "." or "..": the five entries, names with a tab, a backslash and a
    // bell escaped so that each keeps to its own field.
    QCOMPARE(byName.keys(),
             (QStringList{QStringLiteral("bell\\x07.txt"), QStringLiteral("folder"),
                          QStringLiteral("odd\\tna\\\\me"), QStringLiteral("plain.txt"),
                          QStringLiteral("中文 名.txt")}));
    // Every name goes back as ls wrote it.
    for (const QString &shown : byName.keys()) {
        if (byName[shown].first() != QLatin1String("-"))
            continue;
        const QString fetched = clientDisk(QStringLiteral("fetched"));
        KORVU_OK(korvu({url(), QStringLiteral("get"), remote(shown), fetched}));
        QCOMPARE(TestFiles::read(fetched).size(), byName[shown].at(1).toInt());
    }
    QCOMPARE(byName[QStringLiteral("plain.txt")].mid(0, 3),
             (QStringList{QStringLiteral("-"), QStringLiteral("6"), QStringLiteral("640")}));
    QCOMPARE(byName[QStringLiteral("folder")].first(), QStringLiteral("d"));

    const Run inner = korvu({url(), QStringLiteral("ls"), remote(QStringLiteral("folder"))});
    KORVU_OK(inner);
    QVERIFY(inner.out.startsWith("d\t"));
    QVERIFY(inner.out.endsWith("\tinner\n"));

    const Run empty = korvu({url(), QStringLiteral("ls"), remote(QStringLiteral("folder/inner"))});
    KORVU_OK(empty);
    QCOMPARE(empty.out, QByteArray());
}

void TestKorvuFtp::transfersFilesBothWays()
{
    const QByteArray data = TestFiles::pattern(3 * 1024 * 1024 + 5, 1);
    QVERIFY(TestFiles::write(clientDisk(QStringLiteral("up.bin")), data));
    KORVU_OK(korvu({url(), QStringLiteral("put"), clientDisk(QStringLiteral("up.bin")),
                    remote(QStringLiteral("stored.bin"))}));
    QCOMPARE(TestFiles::read(serverDisk(QStringLiteral("stored.bin"))), data);

    KORVU_OK(korvu({url(), QStringLiteral("get"), remote(QStringLiteral("stored.bin")),
                    clientDisk(QStringLiteral("back.bin"))}));
    QCOMPARE(TestFiles::read(clientDisk(QStringLiteral("back.bin"))), data);

    // A folder as the target keeps the other side's name.
    QVERIFY(QDir().mkpath(clientDisk(QStringLiteral("into"))));
    KORVU_OK(korvu({url(), QStringLiteral("get"), remote(QStringLiteral("stored.bin")),
                    clientDisk(QStringLiteral("into"))}));
    QCOMPARE(TestFiles::read(clientDisk(QStringLiteral("into/stored.bin"))), data);
    // Names that start with ":" are files, not Qt resources.
    KORVU_OK(korvu({url(), QStringLiteral("put"), clientDisk(QStringLiteral("up.bin")),
                    remote(QStringLiteral(":colon.bin"))}));
    KORVU_OK(korvu({url(), QStringLiteral("get"), remote(QStringLiteral(":colon.bin")),
                    clientDisk(QStringLiteral("into"))}));
    QCOMPARE(TestFiles::read(clientDisk(QStringLiteral("into/:colon.bin"))), data);
    QVERIFY(QDir().mkpath(serverDisk(QStringLiteral("sub"))));
    KORVU_OK(korvu({url(), QStringLiteral("put"), clientDisk(QStringLiteral("up.bin")),
                    remote(QStringLiteral("sub/"))}));
    QCOMPARE(TestFiles::read(serverDisk(QStringLiteral("sub/up.bin"))), data);

    // Without the second name: the same name, here and in the URL's directory.
    QVERIFY(QDir().mkpath(clientDisk(QStringLiteral("here"))));
    KORVU_OK(
        korvu({url(QLatin1Char('/') + m_test), QStringLiteral("get"), QStringLiteral("stored.bin")},
              clientDisk(QStringLiteral("here"))));
    QCOMPARE(TestFiles::read(clientDisk(QStringLiteral("here/stored.bin"))), data);
    KORVU_OK(korvu({url(QLatin1Char('/') + m_test), QStringLiteral("put"),
                    clientDisk(QStringLiteral("back.bin"))}));
    QCOMPARE(TestFiles::read(serverDisk(QStringLiteral("back.bin"))), data);

    // Without --resume an existing local file is replaced, never appended to.
    QVERIFY(TestFiles::write(clientDisk(QStringLiteral("back.bin")), QByteArray(5000000, 'z')));
    KORVU_OK(korvu({url(), QStringLiteral("get"), remote(QStringLiteral("stored.bin")),
                    clientDisk(QStringLiteral("back.bin"))}));
    QCOMPARE(TestFiles::read(clientDisk(QStringLiteral("back.bin"))), data);
}

void TestKorvuFtp::resumesFromWhatIsThere()
{
    // The part already there differs from the source on purpose: a resumed
    // transfer keeps it, a transfer from the start would overwrite it.
    const QByteArray data = TestFiles::pattern(400000, 2);
    const QByteArray head(150000, 'h');
    QVERIFY(TestFiles::write(serverDisk(QStringLiteral("source.bin")), data));
    QVERIFY(TestFiles::write(clientDisk(QStringLiteral("part.bin")), head));
    KORVU_OK(korvu({QStringLiteral("--resume"), url(), QStringLiteral("get"),
                    remote(QStringLiteral("source.bin")), clientDisk(QStringLiteral("part.bin"))}));
    QCOMPARE(TestFiles::read(clientDisk(QStringLiteral("part.bin"))), head + data.mid(head.size()));

    QVERIFY(TestFiles::write(clientDisk(QStringLiteral("whole.bin")), data));
    QVERIFY(TestFiles::write(serverDisk(QStringLiteral("partial.bin")), head));
    KORVU_OK(
        korvu({url(), QStringLiteral("--resume"), QStringLiteral("put"),
               clientDisk(QStringLiteral("whole.bin")), remote(QStringLiteral("partial.bin"))}));
    QCOMPARE(TestFiles::read(serverDisk(QStringLiteral("partial.bin"))),
             head + data.mid(head.size()));

    // Nothing there yet: a resumed upload sends it all.
    KORVU_OK(korvu({QStringLiteral("--resume"), url(), QStringLiteral("put"),
                    clientDisk(QStringLiteral("whole.bin")), remote(QStringLiteral("new.bin"))}));
    QCOMPARE(TestFiles::read(serverDisk(QStringLiteral("new.bin"))), data);

    // A remote file longer than the local one cannot be continued.
    QVERIFY(TestFiles::write(serverDisk(QStringLiteral("longer.bin")), data + "more"));
    const Run longer =
        korvu({QStringLiteral("--resume"), url(), QStringLiteral("put"),
               clientDisk(QStringLiteral("whole.bin")), remote(QStringLiteral("longer.bin"))});
    QCOMPARE(longer.exitCode, 1);
    QVERIFY2(longer.err.startsWith("korvu-ftp: error 11118: "), longer.err.constData());
    QCOMPARE(TestFiles::read(serverDisk(QStringLiteral("longer.bin"))), data + "more");
}

void TestKorvuFtp::copiesTreesBothWays()
{
    QVERIFY(makeTree(serverDisk(QStringLiteral("source")), 3));
    KORVU_OK(korvu({url(), QStringLiteral("mirror"), remote(QStringLiteral("source")),
                    clientDisk(QStringLiteral("mirrored"))}));
    QCOMPARE(TestFiles::tree(clientDisk(QStringLiteral("mirrored"))),
             TestFiles::tree(serverDisk(QStringLiteral("source"))));
    QVERIFY(QFileInfo(clientDisk(QStringLiteral("mirrored/a/b/c"))).isDir());

    QVERIFY(makeTree(clientDisk(QStringLiteral("local")), 4));
    KORVU_OK(korvu({url(), QStringLiteral("mput"), clientDisk(QStringLiteral("local")),
                    remote(QStringLiteral("new/deeper"))}));
    QCOMPARE(TestFiles::tree(serverDisk(QStringLiteral("new/deeper"))),
             TestFiles::tree(clientDisk(QStringLiteral("local"))));

    // A trailing slash names the same folder.
    KORVU_OK(korvu({url(), QStringLiteral("mirror"), remote(QStringLiteral("source/a/")),
                    clientDisk(QStringLiteral("onlya"))}));
    QCOMPARE(TestFiles::tree(clientDisk(QStringLiteral("onlya"))),
             TestFiles::tree(serverDisk(QStringLiteral("source/a"))));
}

void TestKorvuFtp::managesRemoteFolders()
{
    QVERIFY(TestFiles::write(serverDisk(QStringLiteral("file.txt")), "content"));
    KORVU_OK(korvu({url(), QStringLiteral("mkdir"), remote(QStringLiteral("made"))}));
    QVERIFY(QFileInfo(serverDisk(QStringLiteral("made"))).isDir());
    KORVU_OK(korvu({url(), QStringLiteral("mv"), remote(QStringLiteral("file.txt")),
                    remote(QStringLiteral("made/moved.txt"))}));
    QCOMPARE(TestFiles::read(serverDisk(QStringLiteral("made/moved.txt"))), QByteArray("content"));
    QVERIFY(!QFile::exists(serverDisk(QStringLiteral("file.txt"))));

    // Not empty yet: the server's refusal, with its code.
    const Run notEmpty = korvu({url(), QStringLiteral("rmdir"), remote(QStringLiteral("made"))});
    QCOMPARE(notEmpty.exitCode, 1);
    QVERIFY2(notEmpty.err.contains("korvu-ftp: error 550: "), notEmpty.err.constData());
    QVERIFY(QFileInfo(serverDisk(QStringLiteral("made"))).isDir());

    KORVU_OK(korvu({url(), QStringLiteral("rm"), remote(QStringLiteral("made/moved.txt"))}));
    QVERIFY(!QFile::exists(serverDisk(QStringLiteral("made/moved.txt"))));
    KORVU_OK(korvu({url(), QStringLiteral("rmdir"), remote(QStringLiteral("made"))}));
    QVERIFY(!QFileInfo::exists(serverDisk(QStringLiteral("made"))));

    // The folder exists already: said so before the server's refusal.
    QVERIFY(QDir().mkpath(serverDisk(QStringLiteral("there"))));
    const Run exists = korvu({url(), QStringLiteral("mkdir"), remote(QStringLiteral("there"))});
    QCOMPARE(exists.exitCode, 1);
    QVERIFY2(exists.err.contains("exists"), exists.err.constData());
    QVERIFY2(exists.err.contains("korvu-ftp: error 550: "), exists.err.constData());
}

void TestKorvuFtp::startsInTheUrlsDirectory()
{
    QVERIFY(QDir().mkpath(serverDisk(QStringLiteral("with space/inner"))));
    QVERIFY(TestFiles::write(serverDisk(QStringLiteral("with space/inner/f.txt")), "in"));
    const Run pwd =
        korvu({url(QStringLiteral("/%1/with%20space").arg(m_test)), QStringLiteral("pwd")});
    KORVU_OK(pwd);
    QCOMPARE(pwd.out, QStringLiteral("/%1/with space\n").arg(m_test).toUtf8());

    // Paths of the command are relative to it.
    const QString there = url(QStringLiteral("/%1/with%20space").arg(m_test));
    KORVU_OK(korvu({there, QStringLiteral("get"), QStringLiteral("inner/f.txt"),
                    clientDisk(QStringLiteral("f.txt"))}));
    QCOMPARE(TestFiles::read(clientDisk(QStringLiteral("f.txt"))), QByteArray("in"));

    // "%2F" makes it absolute; an unknown directory is the server's refusal.
    const Run absolute = korvu({url(QStringLiteral("/%2F%1").arg(m_test)), QStringLiteral("pwd")});
    KORVU_OK(absolute);
    QCOMPARE(absolute.out, QStringLiteral("/%1\n").arg(m_test).toUtf8());
    const Run missing = korvu({url(QStringLiteral("/no-such-dir")), QStringLiteral("pwd")});
    QCOMPARE(missing.exitCode, 1);
    QVERIFY2(missing.err.startsWith("korvu-ftp: error 550: "), missing.err.constData());
    QVERIFY(missing.out.isEmpty());
}

void TestKorvuFtp::decodesUrls()
{
    QVERIFY(TestFiles::write(serverDisk(QStringLiteral("f.txt")), "x"));
    PyFtpdServer special(serverDisk());
    special.setCredentials(QStringLiteral("me@home"), QStringLiteral("p:w@d/%x"));
    special.allowAnonymous(true);
    QVERIFY2(special.start(), qPrintable(special.error()));
    const QString hostPort = QStringLiteral("127.0.0.1:%1").arg(special.port());

    KORVU_OK(korvu(
        {QStringLiteral("ftp://me%40home:p%3Aw%40d%2F%25x@") + hostPort, QStringLiteral("ls")}));
    // No user: anonymous, whom this server lets in.
    const Run anonymous = korvu({QStringLiteral("FTP://") + hostPort, QStringLiteral("ls")});
    KORVU_OK(anonymous);
    QVERIFY(anonymous.out.endsWith("\tf.txt\n"));
    const Run wrong =
        korvu({QStringLiteral("ftp://me%40home:p%3Aw%40d@") + hostPort, QStringLiteral("ls")});
    QCOMPARE(wrong.exitCode, 1);
    QVERIFY2(wrong.err.startsWith("korvu-ftp: error 530: "), wrong.err.constData());

    PyFtpdServer six(serverDisk(), QStringLiteral("::1"));
    if (!six.start())
        QSKIP(qPrintable(QStringLiteral("no IPv6 loopback: ") + six.error()));
    const Run overSix = korvu(
        {QStringLiteral("ftp://%1:%2@[::1]:%3").arg(six.user(), six.password()).arg(six.port()),
         QStringLiteral("ls")});
    KORVU_OK(overSix);
    QVERIFY(overSix.out.endsWith("\tf.txt\n"));
}

void TestKorvuFtp::reportsFailuresWithTheirNumber()
{
    const Run missing = korvu({url(), QStringLiteral("get"), remote(QStringLiteral("none.bin")),
                               clientDisk(QStringLiteral("none.bin"))});
    QCOMPARE(missing.exitCode, 1);
    QVERIFY2(missing.err.startsWith("korvu-ftp: error 550: "), missing.err.constData());
    QVERIFY(!QFile::exists(clientDisk(QStringLiteral("none.bin"))));

    const Run noLocal = korvu({url(), QStringLiteral("put"), clientDisk(QStringLiteral("none")),
                               remote(QStringLiteral("x"))});
    QCOMPARE(noLocal.exitCode, 1);
    QVERIFY2(noLocal.err.startsWith("korvu-ftp: error 11110: "), noLocal.err.constData());

    // A transfer that ends short is an error, whatever the server says after it.
    FakeFtpServer fake;
    QVERIFY2(fake.start(), qPrintable(fake.error()));
    const Run shortData = korvu({QStringLiteral("ftp://short-data:x@127.0.0.1:%1").arg(fake.port()),
                                 QStringLiteral("get"), QStringLiteral("/pub/sized.bin"),
                                 clientDisk(QStringLiteral("sized.bin"))});
    QCOMPARE(shortData.exitCode, 1);
    QVERIFY2(shortData.err.startsWith("korvu-ftp: error 11113: "), shortData.err.constData());
    // So is an upload whose resume the server took and then wrote from the start.
    QVERIFY(TestFiles::write(clientDisk(QStringLiteral("longer.bin")), TestFiles::pattern(1500)));
    const Run resumed = korvu({QStringLiteral("--resume"),
                               QStringLiteral("ftp://rest-ignored:x@127.0.0.1:%1").arg(fake.port()),
                               QStringLiteral("put"), clientDisk(QStringLiteral("longer.bin")),
                               QStringLiteral("/pub/sized.bin")});
    QCOMPARE(resumed.exitCode, 1);
    QVERIFY2(resumed.err.startsWith("korvu-ftp: error 11113: "), resumed.err.constData());

    // Nobody listening.
    const quint16 closed = FixtureProcess::freePort();
    const Run refused =
        korvu({QStringLiteral("ftp://127.0.0.1:%1").arg(closed), QStringLiteral("pwd")});
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.startsWith("korvu-ftp: error 11111: "), refused.err.constData());
}

void TestKorvuFtp::tellsEachFailedEntryOnce()
{
    // Hostile names are skipped, each with a line of its own; the copy ends
    // with 11119, told once.
    FakeFtpServer fake;
    QVERIFY2(fake.start(), qPrintable(fake.error()));
    const Run run = korvu({QStringLiteral("ftp://hostile-names:x@127.0.0.1:%1").arg(fake.port()),
                           QStringLiteral("mirror"), QStringLiteral("/evil"),
                           clientDisk(QStringLiteral("evil"))});
    QCOMPARE(run.exitCode, 1);
    const QList<QByteArray> lines = run.err.trimmed().split('\n');
    QVERIFY2(lines.size() >= 3, run.err.constData());
    QVERIFY2(lines.last().startsWith("korvu-ftp: error 11119: "), run.err.constData());
    // The line that could not be read is told too.
    QVERIFY2(run.err.contains(QStringLiteral("行无法识别").toUtf8()), run.err.constData());
    const QByteArray summary = lines.last().mid(QByteArray("korvu-ftp: error 11119: ").size());
    QCOMPARE(run.err.count(summary), 1);
    for (const QByteArray &line : lines) {
        QVERIFY2(line.startsWith("korvu-ftp: "), line.constData());
        QVERIFY2(!line.contains('\r') && !line.contains('\x1b'), line.constData());
    }
    QCOMPARE(QDir(clientDisk()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("evil")});
}

void TestKorvuFtp::checksAgainstTheServersHash_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("lying");
    QTest::addColumn<bool>("verify");
    QTest::addColumn<int>("error"); // 0: done
    QTest::newRow("get, equal") << "get" << false << true << 0;
    QTest::newRow("mirror, equal") << "mirror" << false << true << 0;
    QTest::newRow("get, differs") << "get" << true << true << 11132;
    QTest::newRow("put, differs") << "put" << true << true << 11132;
    QTest::newRow("mirror, differs") << "mirror" << true << true << 11119;
    QTest::newRow("get, differs, --no-verify") << "get" << true << false << 0;
    QTest::newRow("mput, differs, --no-verify") << "mput" << true << false << 0;
    // Nothing to read back there: the bytes that went by are compared.
    QTest::newRow("get to /dev/null, equal") << "get /dev/null" << false << true << 0;
    QTest::newRow("get to /dev/null, differs") << "get /dev/null" << true << true << 11132;
}

void TestKorvuFtp::checksAgainstTheServersHash()
{
    QFETCH(QString, command);
    QFETCH(bool, lying);
    QFETCH(bool, verify);
    QFETCH(int, error);
    PyFtpdServer server(m_serverRoot.path());
    server.offerHashes({QStringLiteral("HASH")}, lying);
    QVERIFY2(server.start(), qPrintable(server.error()));
    const QByteArray data = TestFiles::pattern(200000, 3);
    const bool tree = command.startsWith(QLatin1Char('m'));
    const bool up = command == QLatin1String("put") || command == QLatin1String("mput");
    const QString target = command.section(QLatin1Char(' '), 1);
    const QString name = tree ? QStringLiteral("Music [FLAC]") : QStringLiteral("序曲 1.flac");
    const QString file = tree ? name + QStringLiteral("/01.flac") : name;
    QVERIFY(TestFiles::write(up ? clientDisk(file) : serverDisk(file), data));
    QStringList arguments = {QStringLiteral("ftp://%1:%2@127.0.0.1:%3")
                                 .arg(server.user(), server.password())
                                 .arg(server.port()),
                             command.section(QLatin1Char(' '), 0, 0)};
    arguments << (up ? QStringList{clientDisk(name), remote(name)}
                     : QStringList{remote(name), target.isEmpty() ? clientDisk(name) : target});
    if (!verify)
        arguments.prepend(QStringLiteral("--no-verify"));
    const Run run = korvu(arguments);
    QCOMPARE(run.exitCode, error ? 1 : 0);
    const QList<QByteArray> lines = run.err.trimmed().split('\n');
    QVERIFY2(error ? lines.last().startsWith("korvu-ftp: error " + QByteArray::number(error))
                   : run.err.isEmpty(),
             run.err.constData());
    // Whatever the hash said, the file is there, whole.
    if (target.isEmpty())
        QCOMPARE(TestFiles::read(clientDisk(file)), TestFiles::read(serverDisk(file)));
}

void TestKorvuFtp::honoursTheTimeout()
{
    // A server that says nothing, and one that says its greeting a byte
    // every 0.25 s: the time-out bounds the whole reply.
    for (const QString &scenario :
         {QStringLiteral("stall-greeting"), QStringLiteral("slow-greeting")}) {
        FakeFtpServer silent(scenario);
        QVERIFY2(silent.start(), qPrintable(silent.error()));
        QElapsedTimer clock;
        clock.start();
        const Run run =
            korvu({QStringLiteral("--timeout"), QStringLiteral("1.5"),
                   QStringLiteral("ftp://127.0.0.1:%1").arg(silent.port()), QStringLiteral("pwd")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.startsWith("korvu-ftp: error 11102: "), run.err.constData());
        // Well under the default of 30 s, and under the trickle's 7 s.
        QVERIFY2(clock.elapsed() < 6000, qPrintable(QString::number(clock.elapsed())));
    }
}

void TestKorvuFtp::choosesTheDataConnectionMode()
{
    FakeFtpServer fake;
    QVERIFY2(fake.start(), qPrintable(fake.error()));
    const QString fakeUrl = QStringLiteral("ftp://plain:x@127.0.0.1:%1").arg(fake.port());
    KORVU_OK(korvu({fakeUrl, QStringLiteral("get"), QStringLiteral("/pub/hello.txt"),
                    clientDisk(QStringLiteral("passive.txt"))}));
    KORVU_OK(korvu({QStringLiteral("--active"), fakeUrl, QStringLiteral("get"),
                    QStringLiteral("/pub/hello.txt"), clientDisk(QStringLiteral("active.txt"))}));
    QCOMPARE(TestFiles::read(clientDisk(QStringLiteral("active.txt"))),
             QByteArray("hello world\n"));
    const QByteArray commands = fake.commands().join();
    QCOMPARE(commands.count("EPSV"), 1);
    QCOMPARE(commands.count("EPRT"), 1);
}

void TestKorvuFtp::refusesBadCommandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    const QString good = QStringLiteral("ftp://u:p@127.0.0.1:2121");
    QTest::newRow("nothing") << QStringList();
    QTest::newRow("no command") << QStringList{good};
    QTest::newRow("unknown command")
        << QStringList{good, QStringLiteral("fetch"), QStringLiteral("x")};
    QTest::newRow("too many") << QStringList{good, QStringLiteral("pwd"), QStringLiteral("x")};
    QTest::newRow("too few") << QStringList{good, QStringLiteral("mv"), QStringLiteral("x")};
    QTest::newRow("option after the command")
        << QStringList{good, QStringLiteral("get"), QStringLiteral("--resume"), QStringLiteral("a"),
                       QStringLiteral("b")};
    QTest::newRow("resume for ls")
        << QStringList{QStringLiteral("--resume"), good, QStringLiteral("ls")};
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("--fast"), good, QStringLiteral("ls")};
    QTest::newRow("timeout missing") << QStringList{good, QStringLiteral("--timeout")};
    QTest::newRow("timeout empty")
        << QStringList{QStringLiteral("--timeout="), good, QStringLiteral("ls")};
    QTest::newRow("timeout not a number") << QStringList{
        QStringLiteral("--timeout"), QStringLiteral("soon"), good, QStringLiteral("ls")};
    QTest::newRow("timeout zero") << QStringList{QStringLiteral("--timeout"), QStringLiteral("0"),
                                                 good, QStringLiteral("ls")};
    QTest::newRow("not ftp") << QStringList{QStringLiteral("http://127.0.0.1/"),
                                            QStringLiteral("ls")};
    QTest::newRow("port too big") << QStringList{QStringLiteral("ftp://127.0.0.1:65536"),
                                                 QStringLiteral("ls")};
    QTest::newRow("port not a number")
        << QStringList{QStringLiteral("ftp://127.0.0.1:ftp"), QStringLiteral("ls")};
    QTest::newRow("no host") << QStringList{QStringLiteral("ftp://u:p@:21/"), QStringLiteral("ls")};
    QTest::newRow("bad escape") << QStringList{QStringLiteral("ftp://u%4:p@127.0.0.1"),
                                               QStringLiteral("ls")};
    QTest::newRow("escape not UTF-8")
        << QStringList{QStringLiteral("ftp://u:%FF@127.0.0.1"), QStringLiteral("ls")};
    QTest::newRow("bare IPv6") << QStringList{QStringLiteral("ftp://::1:21"), QStringLiteral("ls")};
    QTest::newRow("unclosed bracket")
        << QStringList{QStringLiteral("ftp://[::1:21"), QStringLiteral("ls")};
    QTest::newRow("unknown encoding") << QStringList{
        QStringLiteral("--encoding"), QStringLiteral("latin1"), good, QStringLiteral("ls")};
    QTest::newRow("encoding missing") << QStringList{good, QStringLiteral("--encoding")};
    const QString fingerprint(64, QLatin1Char('A'));
    QTest::newRow("--tls with ftps://") << QStringList{
        QStringLiteral("--tls"), QStringLiteral("ftps://127.0.0.1"), QStringLiteral("ls")};
    QTest::newRow("--tls and --tls-if-offered") << QStringList{
        QStringLiteral("--tls"), QStringLiteral("--tls-if-offered"), good, QStringLiteral("ls")};
    QTest::newRow("--trust without TLS")
        << QStringList{QStringLiteral("--trust"), fingerprint, good, QStringLiteral("ls")};
    QTest::newRow("--insecure without TLS")
        << QStringList{QStringLiteral("--insecure"), good, QStringLiteral("ls")};
    QTest::newRow("--trust short") << QStringList{
        QStringLiteral("--tls"), QStringLiteral("--trust=AB:CD"), good, QStringLiteral("ls")};
    QTest::newRow("--trust not hex")
        << QStringList{QStringLiteral("--tls"), QStringLiteral("--trust"),
                       QString(64, QLatin1Char('G')), good, QStringLiteral("ls")};
    QTest::newRow("--trust missing")
        << QStringList{QStringLiteral("--tls"), QStringLiteral("--trust")};
    QTest::newRow("ftps port zero")
        << QStringList{QStringLiteral("ftps://127.0.0.1:0"), QStringLiteral("ls")};
    // A backslash in a server name starts an escape: "\\" for itself.
    QTest::newRow("unknown escape in a server name")
        << QStringList{good, QStringLiteral("rm"), QStringLiteral("a\\qb")};
    QTest::newRow("short \\x escape")
        << QStringList{good, QStringLiteral("mv"), QStringLiteral("a"), QStringLiteral("b\\x4")};
}

void TestKorvuFtp::refusesBadCommandLines()
{
    QFETCH(QStringList, arguments);
    const Run run = korvu(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.startsWith("korvu-ftp: "), run.err.constData());
    QVERIFY2(run.err.contains("--help"), run.err.constData());
}

void TestKorvuFtp::drawsProgressOnlyOnATerminal()
{
    // script(1) gives the program a terminal and copies what it writes.
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    if (script.isEmpty())
        QSKIP("script(1) is not installed: no terminal to run korvu-ftp on");
    QVERIFY(TestFiles::write(serverDisk(QStringLiteral("big.bin")), TestFiles::pattern(8 << 20)));
    const auto onTerminal = [&](const QString &options) {
        const QString command = QStringLiteral("'%1/korvu-ftp' %2 '%3' get '%4' /dev/null")
                                    .arg(qEnvironmentVariable("KORVU_BIN_DIR"), options, url(),
                                         remote(QStringLiteral("big.bin")));
        QProcess process;
        process.start(script, {QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("-c"),
                               command, QStringLiteral("/dev/null")});
        process.waitForFinished(60000);
        return std::make_pair(process.exitCode(), process.readAllStandardOutput());
    };
    const auto [drawn, shown] = onTerminal(QString());
    QCOMPARE(drawn, 0);
    QVERIFY2(shown.contains("big.bin") && shown.contains("\x1b[K"), shown.constData());
    // The line is wiped at the end: nothing is left standing on the terminal.
    QVERIFY2(shown.endsWith("\r\x1b[K"), shown.constData());
    const auto [quiet, nothing] = onTerminal(QStringLiteral("--quiet"));
    QCOMPARE(quiet, 0);
    QVERIFY2(nothing.isEmpty(), nothing.constData());
}

void TestKorvuFtp::reachesGbkNamesItListed()
{
    if (!VsftpdServer::available())
        QSKIP(qPrintable(VsftpdServer::unavailableReason()));
    QTemporaryDir root;
    VsftpdServer vsftpd(root.path());
    QVERIFY2(vsftpd.start(), qPrintable(vsftpd.error()));
    // QTemporaryDir cannot remove names that are not UTF-8.
    const auto cleanup =
        qScopeGuard([&] { TestFiles::removeTreeRaw(QFile::encodeName(root.path())); });
    // "中文文件.txt" in a folder "资料", both in GBK: bytes that are not UTF-8.
    const QByteArray fileName = QByteArray::fromHex("d6d0cec4cec4bcfe") + ".txt";
    const QByteArray folder =
        QFile::encodeName(vsftpd.writablePath()) + '/' + QByteArray::fromHex("d7cac1cf");
    QVERIFY(TestFiles::writeRaw(folder + '/' + fileName, "gbk content"));
    QVERIFY(VsftpdServer::giveToFtpUser(vsftpd.writablePath()));
    const QString vsftpdUrl = QStringLiteral("ftp://127.0.0.1:%1").arg(vsftpd.port());

    const Run list = korvu({vsftpdUrl, QStringLiteral("ls"), QStringLiteral("/pub/资料")});
    KORVU_OK(list);
    QVERIFY2(list.out.endsWith("\t中文文件.txt\n"), list.out.constData());
    KORVU_OK(korvu({vsftpdUrl, QStringLiteral("get"), QStringLiteral("/pub/资料/中文文件.txt"),
                    clientDisk(QStringLiteral("got.txt"))}));
    QCOMPARE(TestFiles::read(clientDisk(QStringLiteral("got.txt"))), QByteArray("gbk content"));
    KORVU_OK(korvu({vsftpdUrl, QStringLiteral("rm"), QStringLiteral("/pub/资料/中文文件.txt")}));
    QVERIFY(!TestFiles::existsRaw(folder + '/' + fileName));
    KORVU_OK(korvu({vsftpdUrl, QStringLiteral("rmdir"), QStringLiteral("/pub/资料")}));
    QVERIFY(!TestFiles::existsRaw(folder));
}

void TestKorvuFtp::readsNamesInTheEncodingAskedFor_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<bool>("readable");
    QTest::newRow("auto") << QStringLiteral("auto") << true;
    QTest::newRow("gbk") << QStringLiteral("gbk") << true;
    QTest::newRow("utf-8") << QStringLiteral("utf-8") << false;
}

void TestKorvuFtp::readsNamesInTheEncodingAskedFor()
{
    QFETCH(QString, encoding);
    QFETCH(bool, readable);
    // "资料/中文文件.txt" in GBK, on a server that sends names as they are on
    // its disk and offers no UTF8.
    QStringEncoder gbk("GB18030");
    const QByteArray folder =
        QFile::encodeName(serverDisk()) + '/' + QByteArray(gbk.encode(QStringLiteral("资料")));
    QVERIFY(TestFiles::writeRaw(
        folder + '/' + QByteArray(gbk.encode(QStringLiteral("中文文件.txt"))), "gbk content"));
    const auto cleanup =
        qScopeGuard([&] { TestFiles::removeTreeRaw(QFile::encodeName(serverDisk())); });
    PyFtpdServer raw(serverDisk());
    raw.serveRawNames(true);
    QVERIFY2(raw.start(), qPrintable(raw.error()));
    const QString rawUrl =
        QStringLiteral("ftp://%1:%2@127.0.0.1:%3").arg(raw.user(), raw.password()).arg(raw.port());
    const QStringList option = {QStringLiteral("--encoding"), encoding};

    const Run top = korvu(option + QStringList{rawUrl, QStringLiteral("ls")});
    KORVU_OK(top);
    QCOMPARE(top.out.contains("\t" + QStringLiteral("资料").toUtf8() + "\n"), readable);
    const QString shownFolder = QString::fromUtf8(top.out.trimmed()).section(QLatin1Char('\t'), 4);
    // Whatever it shows, the name reaches the file again.
    const Run inner = korvu(option + QStringList{rawUrl, QStringLiteral("ls"), shownFolder});
    KORVU_OK(inner);
    const QString shownFile = QString::fromUtf8(inner.out.trimmed()).section(QLatin1Char('\t'), 4);
    QCOMPARE(shownFile == QStringLiteral("中文文件.txt"), readable);
    KORVU_OK(korvu(option + QStringList{rawUrl, QStringLiteral("get"),
                                        shownFolder + QLatin1Char('/') + shownFile,
                                        clientDisk(QStringLiteral("got.txt"))}));
    QCOMPARE(TestFiles::read(clientDisk(QStringLiteral("got.txt"))), QByteArray("gbk content"));
    // A new name, sent before anything was listed, takes the server's encoding.
    KORVU_OK(korvu(option + QStringList{rawUrl, QStringLiteral("mkdir"), QStringLiteral("新建")}));
    const QByteArray made =
        readable ? QByteArray(gbk.encode(QStringLiteral("新建"))) : QStringLiteral("新建").toUtf8();
    QVERIFY(TestFiles::existsRaw(QFile::encodeName(serverDisk()) + '/' + made));
}

void TestKorvuFtp::keepsEntriesOfUnreadableSizes()
{
    // sized.bin is listed with -2147483648 bytes: mirror copies it all the
    // same, and ls leaves its size empty.
    FakeFtpServer fake;
    QVERIFY2(fake.start(), qPrintable(fake.error()));
    const QString fakeUrl = QStringLiteral("ftp://odd-sizes:x@127.0.0.1:%1").arg(fake.port());
    KORVU_OK(korvu({fakeUrl, QStringLiteral("mirror"), QStringLiteral("/pub"),
                    clientDisk(QStringLiteral("pub"))}));
    QCOMPARE(QFileInfo(clientDisk(QStringLiteral("pub/sized.bin"))).size(), 1000);
    const Run list = korvu({fakeUrl, QStringLiteral("ls"), QStringLiteral("/pub")});
    KORVU_OK(list);
    QByteArray sized;
    for (const QByteArray &line : list.out.split('\n'))
        if (line.endsWith("\tsized.bin"))
            sized = line;
    QVERIFY2(sized.startsWith("-\t\t644\t"), list.out.constData());
}

void TestKorvuFtp::encryptsAsAsked_data()
{
    QTest::addColumn<QString>("server");      // "explicit", "implicit" (TLS) or "plain"
    QTest::addColumn<QStringList>("options"); // FINGERPRINT: the server's, OTHER: another's
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says"); // on standard error
    QTest::newRow("ftps://, trusted")
        << "implicit" << QStringList{"--trust", "FINGERPRINT"} << 0 << QString();
    QTest::newRow("--tls, trusted")
        << "explicit" << QStringList{"--tls", "--trust=fingerprint"} << 0 << QString();
    QTest::newRow("--tls-if-offered, trusted")
        << "explicit" << QStringList{"--tls-if-offered", "--trust", "FINGERPRINT"} << 0
        << QString();
    QTest::newRow("ftps://, --insecure")
        << "implicit" << QStringList{"--insecure"} << 0 << QString();
    QTest::newRow("--tls, not trusted")
        << "explicit" << QStringList{"--tls"} << 1 << "--trust FINGERPRINT";
    QTest::newRow("--tls, another certificate trusted")
        << "explicit" << QStringList{"--tls", "--trust", "OTHER"} << 1 << "error 11122";
    QTest::newRow("--tls, plain server") << "plain" << QStringList{"--tls"} << 1 << "error 11123";
    QTest::newRow("--tls-if-offered, plain server")
        << "plain" << QStringList{"--tls-if-offered"} << 0 << QString();
}

void TestKorvuFtp::encryptsAsAsked()
{
    QFETCH(QString, server);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    QTemporaryDir keys;
    TestCertificate certificate;
    TestCertificate other;
    QVERIFY2(certificate.make(keys.path(), QStringLiteral("server")),
             qPrintable(certificate.error()));
    QVERIFY2(other.make(keys.path(), QStringLiteral("other")), qPrintable(other.error()));
    const QByteArray data = TestFiles::pattern(2 * 1024 * 1024 + 9, 4);
    QVERIFY(TestFiles::write(serverDisk(QStringLiteral("secret.bin")), data));

    std::unique_ptr<PyFtpdServer> tls;
    QString target = url();
    if (server != QLatin1String("plain")) {
        tls = std::make_unique<PyFtpdServer>(m_serverRoot.path());
        const bool implicit = server == QLatin1String("implicit");
        tls->setTls(implicit ? PyFtpdServer::Tls::Implicit : PyFtpdServer::Tls::Explicit,
                    certificate);
        QVERIFY2(tls->start(), qPrintable(tls->error()));
        target = QStringLiteral("%1://%2:%3@127.0.0.1:%4")
                     .arg(implicit ? QStringLiteral("ftps") : QStringLiteral("ftp"), tls->user(),
                          tls->password())
                     .arg(tls->port());
    }
    for (QString &option : options) {
        option.replace(QLatin1String("FINGERPRINT"), certificate.fingerprint());
        option.replace(QLatin1String("fingerprint"),
                       certificate.fingerprint().toLower().remove(QLatin1Char(':')));
        option.replace(QLatin1String("OTHER"), other.fingerprint());
    }
    says.replace(QLatin1String("FINGERPRINT"), certificate.fingerprint());
    const Run run = korvu(options + QStringList{target, QStringLiteral("get"),
                                                remote(QStringLiteral("secret.bin")),
                                                clientDisk(QStringLiteral("secret.bin"))});
    QVERIFY2(run.exitCode == exitCode, run.err.constData());
    QVERIFY2(QString::fromUtf8(run.err).contains(says), run.err.constData());
    if (exitCode == 0)
        QCOMPARE(TestFiles::read(clientDisk(QStringLiteral("secret.bin"))), data);
    else
        QVERIFY(!QFileInfo::exists(clientDisk(QStringLiteral("secret.bin"))));
}

QTEST_GUILESS_MAIN(TestKorvuFtp)
#include "tst_korvu_ftp.moc"
