// What the program sets up before its windows exist: Qt's own texts in
// German, and the desktop entry that the windows belong to.

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMenu>
#include <QtTest>

#include "app/application.h"
#include "window_fixture.h"

using poi::test::Windows;

// Checks that the setup done before any window leaves Qt's built-in texts in German and names a
// desktop entry that the packaging directory provides.
class TestSetup : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before every check, since all of them read what SetUpApplication set up.
  void initTestCase() { poi::SetUpApplication(); }
  void qtTextsAreGerman_data();
  void qtTextsAreGerman();
  void fileDialogsAreGerman();
  void editMenuIsGerman();
  void desktopEntryIsShipped();
};

void TestSetup::qtTextsAreGerman_data() {
  QTest::addColumn<QByteArray>("context");
  QTest::addColumn<QByteArray>("english");
  QTest::addColumn<QString>("german");
  // The context is the Qt class whose built-in text is translated.
  QTest::newRow("file dialog folder") << QByteArray("QFileDialog") << QByteArray("Look in:") << "Suchen in:";
  QTest::newRow("file dialog open") << QByteArray("QFileDialog") << QByteArray("&Open") << "&\u00d6ffnen";
  QTest::newRow("standard button") << QByteArray("QPlatformTheme") << QByteArray("Cancel") << "Abbrechen";
  QTest::newRow("edit field menu") << QByteArray("QLineEdit") << QByteArray("Select All") << "Alles ausw\u00e4hlen";
}

void TestSetup::qtTextsAreGerman() {
  QFETCH(QByteArray, context);
  QFETCH(QByteArray, english);
  QFETCH(QString, german);
  // Without a loaded translation, translate returns the English source text, so a missing
  // catalogue fails here.
  QCOMPARE(QCoreApplication::translate(context.constData(), english.constData()), german);
}

void TestSetup::fileDialogsAreGerman() {
  Windows w;
  // Both file dialogs exist as soon as the window is built. The labelled children searched for
  // belong to Qt's own widget dialog, so finding them also shows that it is not the platform's
  // dialog.
  for (QFileDialog* dialog : {w.form.inputFileDialog, w.form.outputFileDialog}) {
    auto* lookIn = dialog->findChild<QLabel*>(QStringLiteral("lookInLabel"));
    QVERIFY(lookIn);
    QCOMPARE(lookIn->text(), QString("Suchen in:"));
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QVERIFY(buttons);
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QString("Abbrechen"));
  }
}

void TestSetup::editMenuIsGerman() {
  Windows w;
  // createStandardContextMenu leaves the menu to the caller, so the unique_ptr deletes it.
  std::unique_ptr<QMenu> menu(w.form.nameEdit->createStandardContextMenu());
  QStringList texts;
  // Cuts off the shortcut that follows a tab in the action text.
  for (const QAction* action : menu->actions()) texts << action->text().section(u'\t', 0, 0);
  // The '&' marks the mnemonic letter in each German text.
  QVERIFY2(texts.contains("&Kopieren") && texts.contains("Einf&\u00fcgen"), qPrintable(texts.join(", ")));
}

void TestSetup::desktopEntryIsShipped() {
  // The desktop finds the windows' name and icon through this entry.
  const QString entry = QGuiApplication::desktopFileName() + ".desktop";
  // POI_PACKAGING_DIR is a compile definition naming where the packaging files lie.
  QVERIFY(QFile::exists(QStringLiteral(POI_PACKAGING_DIR "/") + entry));
}

QTEST_MAIN(TestSetup)
#include "tst_setup.moc"
