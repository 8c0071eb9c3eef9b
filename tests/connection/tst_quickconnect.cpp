#include "SiteFixtures.h"
#include "connection/QuickConnectDialog.h"
#include "connection/QuickConnectHistory.h"
#include "platform/Prompts.h"
#include "platform/SettingsStore.h"
#include "remote/RemoteUrl.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class TestQuickConnect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void confirm_data();
    void confirm();
    void cancelTouchesNothing();
    void fillsFromLink_data();
    void fillsFromLink();
    void remembersServers_data();
    void remembersServers();
    void choosesSftp_data();
    void choosesSftp();
};

namespace {

// The dialog's four text fields, in the order the tables give them.
constexpr const char *Fields[] = {"txtIP", "txtUser", "txtPass", "txtPort"};

QLineEdit *field(QuickConnectDialog &dialog, int i)
{
    return dialog.findChild<QLineEdit *>(QLatin1String(Fields[i]));
}

// Shows the dialog and types `typed` into its fields key by key, as a user would.
bool showAndType(QuickConnectDialog &dialog, const QStringList &typed)
{
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return false;
    for (int i = 0; i < 4; ++i)
        QTest::keyClicks(field(dialog, i), typed[i]);
    return true;
}

} // namespace

void TestQuickConnect::confirm_data()
{
    QTest::addColumn<QStringList>("typed");   // address, user, password, port
    QTest::addColumn<int>("encryption");      // chosen in cobEncryption; -1: left as shown
    QTest::addColumn<QStringList>("session"); // host, user, password, port, encryption;
                                              // empty: refused
    QTest::addColumn<QString>("box");
    const QString anonymous = QuickConnectDialog::AnonymousPassword;
    QTest::newRow("empty user is anonymous")
        << QStringList{"ftp.example", "", "unused", ""} << -1
        << QStringList{"ftp.example", "anonymous", anonymous, "21", "1"} << QString();
    QTest::newRow("typed user") << QStringList{" 127.0.0.1 ", "alice", "a b", "2121"} << -1
                                << QStringList{"127.0.0.1", "alice", "a b", "2121", "1"}
                                << QString();
    QTest::newRow("plain FTP chosen")
        << QStringList{"ftp.example", "", "", ""} << 0
        << QStringList{"ftp.example", "anonymous", anonymous, "21", "0"} << QString();
    QTest::newRow("TLS required, no port")
        << QStringList{"ftp.example", "", "", ""} << 2
        << QStringList{"ftp.example", "anonymous", anonymous, "21", "2"} << QString();
    QTest::newRow("implicit TLS, no port")
        << QStringList{"ftp.example", "", "", ""} << 3
        << QStringList{"ftp.example", "anonymous", anonymous, "990", "3"} << QString();
    QTest::newRow("implicit TLS, port typed")
        << QStringList{"ftp.example", "", "", "2990"} << 3
        << QStringList{"ftp.example", "anonymous", anonymous, "2990", "3"} << QString();
    const QString portBox =
        QStringLiteral("无效的端口号.\r\n\r\n请输入一个介于1 到 65535 之间的整数");
    for (const char *port : {"21abc", "99999999999", "0", "65536", "  "})
        QTest::addRow("port \"%s\"", port)
            << QStringList{"ftp.example", "", "", port} << -1 << QStringList() << portBox;
    const QString noAddress = QStringLiteral("请输入要登录的 FTP 地址!");
    QTest::newRow("no address") << QStringList{"", "alice", "", "21abc"} << 3 << QStringList()
                                << noAddress;
    QTest::newRow("blank address")
        << QStringList{"   ", "", "", ""} << -1 << QStringList() << noAddress;
}

void TestQuickConnect::confirm()
{
    QFETCH(QStringList, typed);
    QFETCH(int, encryption);
    QFETCH(QStringList, session);
    QFETCH(QString, box);
    Globals globals = previousSession();
    ScriptedPrompts prompts;
    QuickConnectDialog dialog(globals, prompts);
    QVERIFY(showAndType(dialog, typed));
    auto *cobEncryption = dialog.findChild<QComboBox *>(QStringLiteral("cobEncryption"));
    QVERIFY(cobEncryption);
    // A new connection starts with TLS when the server offers it.
    QCOMPARE(cobEncryption->currentText(), QStringLiteral("TLS 加密（服务器支持时）"));
    if (encryption >= 0)
        cobEncryption->setCurrentIndex(encryption);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);

    if (session.isEmpty()) {
        QVERIFY(dialog.isVisible());
        QVERIFY(sameSession(globals, previousSession()));
        QCOMPARE(prompts.asked.size(), 1);
        QCOMPARE(prompts.asked[0].text, box);
        QCOMPARE(prompts.asked[0].title, QStringLiteral("Korvu"));
        return;
    }
    QVERIFY(prompts.asked.isEmpty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE((QStringList{globals.gHost, globals.gUser, globals.gPassword,
                          QString::number(globals.gPort), QString::number(globals.gEncryption)}),
             session);
    QCOMPARE(globals.gPassive, true);
    QCOMPARE(globals.gTimeout, 30);
    QCOMPARE(globals.gEncoding, 0); // "自动", whatever the last site said
    QCOMPARE(globals.gDialogCancelled, false);
}

void TestQuickConnect::cancelTouchesNothing()
{
    for (bool closeBox : {false, true}) {
        Globals globals = previousSession();
        ScriptedPrompts prompts;
        QuickConnectDialog dialog(globals, prompts);
        dialog.show();
        QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("txtIP")), "ftp.example");
        if (closeBox)
            dialog.close();
        else
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cmdCancel")),
                              Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(sameSession(globals, previousSession()));
    }
}

void TestQuickConnect::fillsFromLink_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QStringList>("shown"); // address, user, password, port
    QTest::addColumn<int>("encryption");
    QTest::addColumn<QString>("focus");
    QTest::newRow("user and port")
        << "ftp://alice@ftp.example:2121/pub" << QStringList{"ftp.example", "alice", "", "2121"}
        << 1 << "txtPass";
    QTest::newRow("password in the link is not taken")
        << "ftp://alice:secret@ftp.example/" << QStringList{"ftp.example", "alice", "", ""} << 1
        << "txtPass";
    QTest::newRow("no user: anonymous")
        << "ftp://ftp.example" << QStringList{"ftp.example", "", "", ""} << 1 << "cmdOK";
    QTest::newRow("anonymous named") << "ftp://Anonymous@ftp.example:21"
                                     << QStringList{"ftp.example", "", "", ""} << 1 << "cmdOK";
    QTest::newRow("ftps: implicit TLS on its own port")
        << "ftps://bob@[::1]" << QStringList{"::1", "bob", "", ""} << 3 << "txtPass";
    QTest::newRow("ftps on another port")
        << "FTPS://ftp.example:2990" << QStringList{"ftp.example", "", "", "2990"} << 3 << "cmdOK";
    QTest::newRow("ftp on the TLS port")
        << "ftp://ftp.example:990" << QStringList{"ftp.example", "", "", "990"} << 1 << "cmdOK";
    QTest::newRow("Chinese user, escaped")
        << "ftp://%E5%BC%A0%E4%B8%89@ftp.example/"
        << QStringList{"ftp.example", QStringLiteral("张三"), "", ""} << 1 << "txtPass";
}

void TestQuickConnect::fillsFromLink()
{
    QFETCH(QString, link);
    QFETCH(QStringList, shown);
    QFETCH(int, encryption);
    QFETCH(QString, focus);
    Globals globals = previousSession();
    ScriptedPrompts prompts;
    QuickConnectDialog dialog(globals, prompts);
    const std::optional<RemoteUrl> url = RemoteUrl::parse(link, nullptr);
    QVERIFY(url);
    dialog.fillFrom(*url);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QStringList texts;
    for (const char *field : {"txtIP", "txtUser", "txtPass", "txtPort"})
        texts << dialog.findChild<QLineEdit *>(QLatin1String(field))->text();
    QCOMPARE(texts, shown);
    QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("cobEncryption"))->currentIndex(),
             encryption);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    // Nothing connects before the user confirms.
    QVERIFY(sameSession(globals, previousSession()));
}

// Servers confirmed one after another, then quick connect opened again.
void TestQuickConnect::remembersServers_data()
{
    QTest::addColumn<QStringList>("confirmed"); // "address|user|password|port|encryption"
    QTest::addColumn<QStringList>("offered");   // the address box's list, newest first
    QTest::addColumn<QStringList>("filled");    // the boxes and the encryption on opening
    QTest::newRow("newest first and filled in, no password")
        << QStringList{"a.example|alice|pw1||1", "b.example|||21|0"}
        << QStringList{"b.example", "alice@a.example"} << QStringList{"b.example", "", "", "", "0"};
    QTest::newRow("the same server moves up with its new encryption")
        << QStringList{"a.example|alice|pw1||1", "b.example|bob|pw2||1", "A.example|alice|pw3||2"}
        << QStringList{"alice@A.example", "bob@b.example"}
        << QStringList{"A.example", "alice", "", "", "2"};
    QTest::newRow("another port is another server")
        << QStringList{"a.example|alice|pw1|2121|1", "a.example|alice|pw1||3"}
        << QStringList{"alice@a.example", "alice@a.example:2121"}
        << QStringList{"a.example", "alice", "", "", "3"};
    QStringList twelve;
    QStringList newestTen;
    for (int i = 1; i <= 12; ++i) {
        twelve << QStringLiteral("h%1.example|||21|1").arg(i);
        if (i > 2)
            newestTen.prepend(QStringLiteral("h%1.example").arg(i));
    }
    QTest::newRow("ten kept") << twelve << newestTen << QStringList{"h12.example", "", "", "", "1"};
    QTest::newRow("a refused server is not kept")
        << QStringList{"a.example|||99999|1"} << QStringList() << QStringList{"", "", "", "", "1"};
}

void TestQuickConnect::remembersServers()
{
    QFETCH(QStringList, confirmed);
    QFETCH(QStringList, offered);
    QFETCH(QStringList, filled);
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("korvu.ini")));
    QuickConnectHistory history(settings);
    Globals globals;
    ScriptedPrompts prompts;
    for (const QString &server : confirmed + QStringList{QString()}) {
        QuickConnectDialog dialog(globals, prompts);
        dialog.useHistory(history);
        auto *cobEncryption = dialog.findChild<QComboBox *>(QStringLiteral("cobEncryption"));
        if (server.isEmpty()) { // opened once more
            auto *cmbIP = dialog.findChild<QComboBox *>(QStringLiteral("cmbIP"));
            QStringList listed;
            for (int i = 0; i < cmbIP->count(); ++i)
                listed << cmbIP->itemText(i);
            QCOMPARE(listed, offered);
            QStringList shown;
            for (int i = 0; i < 4; ++i)
                shown << field(dialog, i)->text();
            QCOMPARE(shown << QString::number(cobEncryption->currentIndex()), filled);
            break;
        }
        const QStringList typed = server.split(QLatin1Char('|'));
        for (int i = 0; i < 4; ++i)
            field(dialog, i)->setText(typed[i]);
        cobEncryption->setCurrentIndex(typed[4].toInt());
        dialog.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    }
    const QString stored = settings.value(QuickConnectHistory::Key);
    QVERIFY2(!stored.contains(QLatin1String("pw")), qPrintable(stored));
    QCOMPARE(stored.contains(QLatin1String("\"protocol\":\"FTP\"")), !offered.isEmpty());
}

void TestQuickConnect::choosesSftp_data()
{
    QTest::addColumn<QStringList>("typed");   // address, user, password, port
    QTest::addColumn<int>("protocol");        // chosen in cobProtocol; -1: left as shown
    QTest::addColumn<QStringList>("session"); // host, user, password, port, protocol
    QTest::newRow("sftp:// typed") << QStringList{"sftp://ssh.example", "bob", "pw", ""} << -1
                                   << QStringList{"ssh.example", "bob", "pw", "22", "1"};
    QTest::newRow("sftp:// with user and port")
        << QStringList{"sftp://alice@[::1]:2222", "", "pw", ""} << -1
        << QStringList{"::1", "alice", "pw", "2222", "1"};
    QTest::newRow("the port box wins") << QStringList{"sftp://ssh.example:2222", "bob", "", "2200"}
                                       << -1 << QStringList{"ssh.example", "bob", "", "2200", "1"};
    QTest::newRow("SFTP chosen, no port") << QStringList{"ssh.example", "bob", "pw", ""} << 1
                                          << QStringList{"ssh.example", "bob", "pw", "22", "1"};
    QTest::newRow("SFTP without a user: the local one")
        << QStringList{"ssh.example", "", "pw", ""} << 1
        << QStringList{"ssh.example", qEnvironmentVariable("USER"), "pw", "22", "1"};
    QTest::newRow("FTP stays FTP") << QStringList{"ftp.example", "bob", "pw", ""} << 0
                                   << QStringList{"ftp.example", "bob", "pw", "21", "0"};
}

void TestQuickConnect::choosesSftp()
{
    QFETCH(QStringList, typed);
    QFETCH(int, protocol);
    QFETCH(QStringList, session);
    Globals globals = previousSession();
    ScriptedPrompts prompts;
    QuickConnectDialog dialog(globals, prompts);
    QVERIFY(showAndType(dialog, typed));
    auto *cobProtocol = dialog.findChild<QComboBox *>(QStringLiteral("cobProtocol"));
    QCOMPARE(cobProtocol->accessibleName(), QStringLiteral("协议"));
    if (protocol >= 0)
        cobProtocol->setCurrentIndex(protocol);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    QVERIFY(prompts.asked.isEmpty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE((QStringList{globals.gHost, globals.gUser, globals.gPassword,
                          QString::number(globals.gPort), QString::number(globals.gProtocol)}),
             session);
}

QTEST_MAIN(TestQuickConnect)
#include "tst_quickconnect.moc"
