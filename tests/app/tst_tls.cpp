// HTTPS for the map's tiles: a TLS backend that Qt Network finds where the
// program runs. On Windows it is linked in and is the system's own,
// Schannel, so that no OpenSSL DLL has to ship beside the program; the
// tests link the same plugins as the program (src/app/CMakeLists.txt).

#include <QSslSocket>
#include <QtTest>

class TestTls : public QObject {
  Q_OBJECT

 private slots:
  void backendIsThere();
#ifdef Q_OS_WIN
  void windowsUsesItsOwnTls();
#endif
};

void TestTls::backendIsThere() {
  QVERIFY2(QSslSocket::supportsSsl(), qPrintable(QSslSocket::availableBackends().join(", ")));
  QVERIFY(QSslSocket::isProtocolSupported(QSsl::TlsV1_2OrLater));
}

#ifdef Q_OS_WIN
void TestTls::windowsUsesItsOwnTls() {
  QCOMPARE(QSslSocket::activeBackend(), QString("schannel"));
  QCOMPARE(QSslSocket::availableBackends(), QStringList{"schannel"});
}
#endif

QTEST_MAIN(TestTls)
#include "tst_tls.moc"
