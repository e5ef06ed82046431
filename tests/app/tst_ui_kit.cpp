// The toolkit behaviours the window is built on: edit fields, the error
// report, the handler boundary, the message box and the dialog filters.

#include <QtTest>

#include "app/ui_kit.h"
#include "poi/errors.h"
#include "window_fixture.h"

using poi::test::ModalAnswerer;

// Checks the toolkit helpers that the window relies on, each slot calling one poi::ui function and
// comparing what it visibly does. SetEditText is tested for cutting at a NUL character, leaving an
// equal text untouched, and scrolling back to the start of a long text. ErrorReportText and
// FileDialogFilter are table-driven through their _data slots. Guarded and ShowMessage are checked
// through a ModalAnswerer, which records and closes every message box while it lives, so it must
// be constructed before the call that opens a box.
class TestUiKit : public QObject {
  Q_OBJECT

 private slots:
  void editFieldEndsAtZeroCharacter();
  void editFieldKeptWhenTextIsEqual();
  void editFieldShowsBeginning();
  void errorReportText_data();
  void errorReportText();
  void handlerErrorsAreReported();
  void plainMessageBox();
  void fileDialogFilter_data();
  void fileDialogFilter();
};

void TestUiKit::editFieldEndsAtZeroCharacter() {
  QLineEdit edit;
  // The length 5 keeps the embedded NUL in the QString; the expected "ab" shows that the helper
  // stops at the first NUL, and the second call shows that a leading NUL leaves the field empty.
  poi::ui::SetEditText(&edit, QString::fromUtf16(u"ab\0cd", 5));
  QCOMPARE(edit.text(), QString("ab"));
  poi::ui::SetEditText(&edit, QString::fromUtf16(u"\0x", 2));
  QCOMPARE(edit.text(), QString());
}

void TestUiKit::editFieldKeptWhenTextIsEqual() {
  QLineEdit edit;
  edit.setText("Hauptstra\u00dfe");
  edit.setCursorPosition(3);
  // The spy counts textChanged: an equal text must emit nothing and keep the cursor at 3, while a
  // different text emits exactly once.
  QSignalSpy changed(&edit, &QLineEdit::textChanged);
  poi::ui::SetEditText(&edit, "Hauptstra\u00dfe");
  QCOMPARE(edit.cursorPosition(), 3);
  QCOMPARE(changed.count(), 0);
  poi::ui::SetEditText(&edit, "Nebenweg");
  QCOMPARE(changed.count(), 1);
}

void TestUiKit::editFieldShowsBeginning() {
  QLineEdit edit;
  edit.resize(60, 21);
  edit.show();
  QVERIFY(poi::test::WaitExposed(edit));
  // 7 + 200 + 5 = 212 characters in a field 60 pixels wide, so the field has to scroll and the
  // test can tell which end is shown.
  const QString line = QString("Anfang,") + QString(200, u'x') + ",Ende";
  poi::ui::SetEditText(&edit, line);
  QCOMPARE(edit.cursorPosition(), 0);
  // Scrolled to the beginning: the cursor stands at the left edge.
  QVERIFY(edit.inputMethodQuery(Qt::ImCursorRectangle).toRect().left() < edit.width() / 2);
  // The cursor is moved to 50 first so that the next call proves a new text resets it to 0 rather
  // than keeping the old position.
  edit.setCursorPosition(50);
  poi::ui::SetEditText(&edit, "Nebenweg " + line);
  QCOMPARE(edit.cursorPosition(), 0);
}

void TestUiKit::errorReportText_data() {
  QTest::addColumn<QByteArray>("what");  // UTF-8
  QTest::addColumn<QString>("shown");
  // The rows pin when a full stop is appended: after a last character that sorts above '.', such
  // as a letter, a digit, '/' or 'ß', but not after '.', '\'', '-' or ')'; for example "a/" ends
  // in 0x2F, above 0x2E, and becomes "a/.". An empty input stays empty.
  QTest::newRow("letter") << QByteArray("Datei nicht gefunden") << "Datei nicht gefunden.";
  QTest::newRow("digit") << QByteArray("E/A-Fehler 23") << "E/A-Fehler 23.";
  QTest::newRow("quote sorts before '.'") << QByteArray("'x' ist kein g\xC3\xBCltiger Wert'") << "'x' ist kein g\u00fcltiger Wert'";
  QTest::newRow("slash sorts after '.'") << QByteArray("a/") << "a/.";
  QTest::newRow("full stop") << QByteArray("Ende.") << "Ende.";
  QTest::newRow("hyphen sorts before '.'") << QByteArray("a-") << "a-";
  QTest::newRow("bracket sorts before '.'") << QByteArray("(a)") << "(a)";
  QTest::newRow("letter beyond ASCII") << QByteArray("Stra\xC3\x9F") << "Stra\u00df.";
  QTest::newRow("a character beyond Windows-1252") << QByteArray("\xC5\x81\xC3\xB3" "d\xC5\xBA") << "\u0141\u00f3d\u017a.";
  QTest::newRow("empty") << QByteArray() << "";
}

void TestUiKit::errorReportText() {
  QFETCH(QByteArray, what);
  QFETCH(QString, shown);
  // The view is built from the pointer and the size, so the empty row passes a zero-length view.
  QCOMPARE(poi::ui::ErrorReportText(std::string_view(what.constData(), what.size())), shown);
}

void TestUiKit::handlerErrorsAreReported() {
  ModalAnswerer answerer;
  bool after = false;
  // The thrown IoError must not escape Guarded: it becomes one critical box, and the next Guarded
  // call still runs, which sets after.
  poi::ui::Guarded([] { throw poi::IoError(5); });
  poi::ui::Guarded([&] { after = true; });
  QVERIFY(after);
  QCOMPARE(answerer.boxes().size(), std::size_t{1});
  QCOMPARE(answerer.boxes()[0].text, QString("Dateizugriff verweigert."));
  QCOMPARE(answerer.boxes()[0].icon, QMessageBox::Critical);
  QCOMPARE(answerer.boxes()[0].title, QString("Karvo POI Format Converter"));
}

void TestUiKit::plainMessageBox() {
  ModalAnswerer answerer;
  // The test expects the text unchanged, CR LF included, and no icon.
  poi::ui::ShowMessage("zwei\r\nZeilen");
  QCOMPARE(answerer.boxes().size(), std::size_t{1});
  QCOMPARE(answerer.boxes()[0].text, QString("zwei\r\nZeilen"));
  QCOMPARE(answerer.boxes()[0].icon, QMessageBox::NoIcon);
  QCOMPARE(answerer.boxes()[0].title, QString("Karvo POI Format Converter"));
}

void TestUiKit::fileDialogFilter_data() {
  QTest::addColumn<QString>("pipeSeparated");
  QTest::addColumn<QString>("qtFilter");
  // "*.*" becomes "*", and each description and pattern pair becomes one "text (patterns)" entry,
  // joined by ";;".
  QTest::newRow("every file") << "A|*.a|B|*.*" << "A (*.a);;B (*)";
  QTest::newRow("one entry") << ".CSV-Dateien (*.CSV)|*.csv" << ".CSV-Dateien (*.CSV) (*.csv)";
  // Patterns separated by ';' end up separated by spaces inside one pair of parentheses.
  QTest::newRow("several patterns") << "Text|*.csv;*.asc" << "Text (*.csv *.asc)";
}

void TestUiKit::fileDialogFilter() {
  QFETCH(QString, pipeSeparated);
  QFETCH(QString, qtFilter);
  QCOMPARE(poi::ui::FileDialogFilter(pipeSeparated), qtFilter);
}

QTEST_MAIN(TestUiKit)
#include "tst_ui_kit.moc"
