// The batch start: FormShow with two paths, in the window and, as scripts
// call it, without a display.

#include <QProcess>
#include <QtTest>

#include "app/application.h"
#include "app/window/batch_start.h"
#include "window_fixture.h"

using poi::StartOutcome;
using poi::test::CsvRecords;
using poi::test::Folder;
using poi::test::ModalAnswerer;
using poi::test::Windows;

// Lets addColumn and QFETCH carry StartOutcome values in the data tables.
Q_DECLARE_METATYPE(StartOutcome)

namespace {

// An ASC input with a comment line, padded numbers and a quoted name that holds a ';'.
const QByteArray kAscRecords = "; a comment\r\n8.50000  , 50.50000  , \"Dom;Kirche\"\r\n9.25  , 48.5  , \"Tor\"\r\n";
// Two good records, then one whose third field is 'x': the run fails there after reading two,
// which windowAfterFailedRun finds as record count 2 and the raw line.
const QByteArray kBadCsv = CsvRecords(2) + "P3,,x,50.5,,,,\r\n";

// The files each batch case starts with.
void WriteInputs(const Folder& folder) {
  folder.Write("in.csv", CsvRecords(3));
  // A name without a dot, for the row in which neither path has one.
  folder.Write("listcsv", CsvRecords(2));
  // Capital name and extension, for the rows whose keys are matched in any case.
  folder.Write("IN.ASC", kAscRecords);
  folder.Write("bad.csv", kBadCsv);
}

// Table paths name files in the test's folder; "{dir}" in a text stands
// for the folder.
QStringList InFolder(const Folder& folder, const QStringList& names) {
  QStringList paths;
  // Empty names stay empty, so rows with an empty argument pass "" and not the folder's path.
  for (const QString& name : names) paths << (name.isEmpty() ? name : folder.Path(name));
  return paths;
}

// Messages name files by full path; "{dir}" lets the data rows state them before the folder
// exists.
QString InFolder(const Folder& folder, QString text) { return text.replace("{dir}", folder.Dir()); }

// The child's exit code and its standard error decoded as UTF-8.
struct Program {
  int exitStatus;
  QString stderrText;
};

// Runs the program as a script on a server would: no display at all.
// Windows always has its desktop; scripts there name the platform that
// shows nothing (-platform minimal), which the platform tests below add
// themselves.
Program RunWithoutDisplay(QStringList arguments, const QString& runtimeDir) {
#ifdef Q_OS_WIN
  // Added only when absent, so the platform tests that pass their own -platform keep theirs.
  if (!arguments.contains(QStringLiteral("-platform"))) arguments = QStringList{"-platform", "minimal"} + arguments;
#endif
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // With these removed Qt on Linux finds neither an X11 nor a Wayland display, nor a platform
  // named in the environment.
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.remove("QT_QPA_PLATFORM");
  env.insert("XDG_RUNTIME_DIR", runtimeDir);  // keeps Qt from warning about it
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(POI_CONVERTER_EXE, arguments);
  // A hung or crashed child leaves nothing to compare, so qFatal ends the whole test program.
  if (!process.waitForFinished(30000)) qFatal("poi-converter did not end");
  if (process.exitStatus() != QProcess::NormalExit) qFatal("poi-converter crashed");
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

}  // namespace

class TestBatch : public QObject {
  Q_OBJECT

 private slots:
  void formShow_data();
  void formShow();
  void windowAfterWrongType();
  void windowAfterFailedRun();
  void noBatchWithoutTwoArguments_data();
  void noBatchWithoutTwoArguments();
  void emptyArgumentCountsAsNone();
  void withoutDisplay_data();
  void withoutDisplay();
  void withoutDisplayWritesWhatWindowWrites();
  void platformThatShowsNothing_data();
  void platformThatShowsNothing();
};

// Each row: the two arguments, the start's outcome, the texts of the message boxes in the order
// shown, files that must exist and files that must not.
void TestBatch::formShow_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<StartOutcome>("outcome");
  QTest::addColumn<QStringList>("messages");
  QTest::addColumn<QStringList>("written");
  QTest::addColumn<QStringList>("notWritten");
  QTest::newRow("CSV to DAT") << QStringList{"in.csv", "out.dat"} << StartOutcome::Ended << QStringList{}
                              << QStringList{"out.dat"} << QStringList{};
  // The output's extension is written lower-cased: OUT.CSV yields OUT.csv and no OUT.CSV.
  QTest::newRow("ASC to CSV, extension lower-cased")
      << QStringList{"IN.ASC", "OUT.CSV"} << StartOutcome::Ended << QStringList{} << QStringList{"OUT.csv"}
      << QStringList{"OUT.CSV"};
  QTest::newRow("mixed-case keys") << QStringList{"IN.ASC", "out.Asc"} << StartOutcome::Ended << QStringList{}
                                   << QStringList{"out.asc"} << QStringList{"out.Asc"};
  // Without a '.' the type comes from the name's ending, and the output gets the extension added:
  // outcsv becomes outcsv.csv.
  QTest::newRow("paths without '.'") << QStringList{"listcsv", "outcsv"} << StartOutcome::Ended << QStringList{}
                                     << QStringList{"outcsv.csv"} << QStringList{"outcsv"};
  // A wrong name opens the window for the user with a box naming it, and writes nothing.
  QTest::newRow("wrong input type") << QStringList{"in.txt", "out.dat"} << StartOutcome::Interactive
                                    << QStringList{"falscher Inputfilename \r\n{dir}/in.txt"} << QStringList{}
                                    << QStringList{"out.dat"};
  // Both names are checked, one box each, input first.
  QTest::newRow("both types wrong")
      << QStringList{"in.txt", "out.txt"} << StartOutcome::Interactive
      << QStringList{"falscher Inputfilename \r\n{dir}/in.txt", "falscher Outputfilename \r\n{dir}/out.txt"}
      << QStringList{} << QStringList{"out.txt"};
  // A two-letter name is too short to carry a type.
  QTest::newRow("short path") << QStringList{"in.csv", "ab"} << StartOutcome::Interactive
                              << QStringList{"falscher Outputfilename \r\n{dir}/ab"} << QStringList{}
                              << QStringList{"ab"};
  // The names differ only in letter case; the start is refused and nothing is written.
  QTest::newRow("equal paths") << QStringList{"in.csv", "IN.CSV"} << StartOutcome::Refused
                               << QStringList{"Eingabefile darf nicht gleich Ausgabefile sein"} << QStringList{}
                               << QStringList{"IN.CSV"};
  // The run starts and fails on the third record; out.dat is in neither list, so what was written
  // is not checked here.
  QTest::newRow("failed run") << QStringList{"bad.csv", "out.dat"} << StartOutcome::Failed
                              << QStringList{"'x' ist kein g\u00fcltiger Gleitkommawert."} << QStringList{}
                              << QStringList{};
}

void TestBatch::formShow() {
  QFETCH(QStringList, arguments);
  QFETCH(StartOutcome, outcome);
  QFETCH(QStringList, messages);
  QFETCH(QStringList, written);
  QFETCH(QStringList, notWritten);
  Folder folder;
  WriteInputs(folder);
  // Collects the message boxes that the start shows, in order, with their text and icon.
  ModalAnswerer answerer;
  Windows w(InFolder(folder, arguments));
  QCOMPARE(poi::ShowMainWindow(w.form), outcome);

  QStringList shown;
  for (const poi::test::ShownBox& box : answerer.boxes()) shown << box.text;
  // The expected messages get the folder put in for "{dir}" as well.
  for (QString& message : messages) message = InFolder(folder, message);
  QCOMPARE(shown, messages);
  // Interactive and failed starts leave the window open; ended and refused ones close it.
  const bool opens = outcome == StartOutcome::Interactive || outcome == StartOutcome::Failed;
  QCOMPARE(w.form.isVisible(), opens);
  QCOMPARE(w.form.IsClosed(), !opens);
  for (const QString& name : written) QVERIFY2(folder.Exists(name), qPrintable(name));
  for (const QString& name : notWritten) QVERIFY2(!folder.Exists(name), qPrintable(name));
}

void TestBatch::windowAfterWrongType() {
  // No inputs are written: the start is judged on the names alone.
  Folder folder;
  ModalAnswerer answerer;
  Windows w(InFolder(folder, {"IN.ASC", "out.txt"}));
  QCOMPARE(poi::ShowMainWindow(w.form), StartOutcome::Interactive);
  // The input type was selected before the output's key was found wrong.
  QCOMPARE(w.form.inputPathEdit->text(), folder.Path("IN.ASC"));
  QCOMPARE(w.form.outputPathEdit->text(), folder.Path("out.txt"));
  // The ASC input selects its radio and shows its separator group although the output was rejected
  // afterwards.
  QVERIFY(w.form.inputAscRadio->isChecked());
  QVERIFY(!w.form.ascSeparatorGroup->isHidden());
  // out.txt selects nothing, so the output stays at the default DAT.
  QVERIFY(w.form.outputDatRadio->isChecked());
  QVERIFY(!w.form.startButton->isEnabled());
  QVERIFY(w.form.modeGroup->isEnabled());
  QCOMPARE(answerer.boxes().size(), std::size_t{1});
  // A wrong name gives a plain box without icon, unlike the critical box of a failed run.
  QCOMPARE(answerer.boxes()[0].icon, QMessageBox::NoIcon);
}

void TestBatch::windowAfterFailedRun() {
  Folder folder;
  WriteInputs(folder);
  ModalAnswerer answerer;
  Windows w(InFolder(folder, {"bad.csv", "out.dat"}));
  // The form shows the state at the failure: two records read, and the failing record's name and
  // raw line.
  QCOMPARE(poi::ShowMainWindow(w.form), StartOutcome::Failed);
  QCOMPARE(answerer.boxes().size(), std::size_t{1});
  QCOMPARE(answerer.boxes()[0].icon, QMessageBox::Critical);
  QVERIFY(w.form.isVisible());
  QCOMPARE(w.form.inputPathEdit->text(), folder.Path("bad.csv"));
  QCOMPARE(w.form.outputPathEdit->text(), folder.Path("out.dat"));
  QVERIFY(!w.form.startButton->isEnabled());
  // After a failed run the mode and region choices stay disabled along with Start.
  QVERIFY(!w.form.modeGroup->isEnabled());
  QVERIFY(!w.form.regionFilterGroup->isEnabled());
  QCOMPARE(w.form.recordCountEdit->text(), QString("2"));
  QCOMPARE(w.form.nameEdit->text(), QString("P3"));
  QCOMPARE(w.form.rawLineEdit->text(), QString("P3,,x,50.5,,,,"));
}

void TestBatch::noBatchWithoutTwoArguments_data() {
  QTest::addColumn<QStringList>("arguments");
  // One argument opens that file (tst_open).
  QTest::newRow("none") << QStringList{};
  // Three arguments make no batch either.
  QTest::newRow("three") << QStringList{"in.csv", "out.dat", "more"};
}

void TestBatch::noBatchWithoutTwoArguments() {
  QFETCH(QStringList, arguments);
  Folder folder;
  WriteInputs(folder);
  ModalAnswerer answerer;
  Windows w(InFolder(folder, arguments));
  w.form.slashRadio->setChecked(true);  // '/' until FormShow sets ';'
  QCOMPARE(poi::ShowMainWindow(w.form), StartOutcome::Interactive);
  QVERIFY(w.form.isVisible());
  QVERIFY(answerer.boxes().empty());
  QVERIFY(w.form.inputPathEdit->text().isEmpty());
  QVERIFY(w.form.outputPathEdit->text().isEmpty());
  // FormShow sets ';' even when there is no batch, over the '/' chosen before.
  QCOMPARE(w.form.Settings().ascSeparator, ';');
  QVERIFY(w.form.inputCsvRadio->isChecked());
  QVERIFY(w.form.outputDatRadio->isChecked());
  QVERIFY(!folder.Exists("out.dat"));
}

// The first element is the program's name and is not returned; empty arguments are dropped, so the
// two paths make a batch.
void TestBatch::emptyArgumentCountsAsNone() {
  QCOMPARE(poi::CommandLineArguments({"poi-converter", "", "in.csv", "", "out.dat"}),
           (QStringList{"in.csv", "out.dat"}));
}

// Exit status 0 on success, 2 for a wrong name, 1 for a refusal or a failed run; standard error
// ends each message with "\n" where the window's boxes have "\r\n".
void TestBatch::withoutDisplay_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<int>("exitStatus");
  QTest::addColumn<QString>("stderrText");
  QTest::addColumn<QStringList>("written");
  QTest::addColumn<QStringList>("notWritten");
  QTest::newRow("CSV to DAT") << QStringList{"in.csv", "out.dat"} << 0 << "" << QStringList{"out.dat"}
                              << QStringList{};
  QTest::newRow("ASC to CSV") << QStringList{"IN.ASC", "OUT.CSV"} << 0 << "" << QStringList{"OUT.csv"}
                              << QStringList{"OUT.CSV"};
  QTest::newRow("empty argument ignored") << QStringList{"", "in.csv", "out.dat"} << 0 << ""
                                          << QStringList{"out.dat"} << QStringList{};
  QTest::newRow("wrong input type") << QStringList{"in.txt", "out.dat"} << 2
                                    << "falscher Inputfilename \n{dir}/in.txt\n" << QStringList{}
                                    << QStringList{"out.dat"};
  QTest::newRow("both types wrong") << QStringList{"in.txt", "out.txt"} << 2
                                    << "falscher Inputfilename \n{dir}/in.txt\n"
                                       "falscher Outputfilename \n{dir}/out.txt\n"
                                    << QStringList{} << QStringList{"out.txt"};
  QTest::newRow("equal paths") << QStringList{"in.csv", "IN.CSV"} << 1
                               << "Eingabefile darf nicht gleich Ausgabefile sein\n" << QStringList{}
                               << QStringList{"IN.CSV"};
  QTest::newRow("failed run") << QStringList{"bad.csv", "out.dat"} << 1
                              << "'x' ist kein g\u00fcltiger Gleitkommawert.\n" << QStringList{} << QStringList{};
  // A missing input fails the run without creating the output.
  QTest::newRow("missing input") << QStringList{"none.csv", "out.dat"} << 1 << "Datei nicht gefunden.\n"
                                 << QStringList{} << QStringList{"out.dat"};
}

void TestBatch::withoutDisplay() {
  QFETCH(QStringList, arguments);
  QFETCH(int, exitStatus);
  QFETCH(QString, stderrText);
  QFETCH(QStringList, written);
  QFETCH(QStringList, notWritten);
  Folder folder;
  WriteInputs(folder);
  // Each run gets its own runtime folder, removed with the QTemporaryDir.
  QTemporaryDir runtimeDir;
  const Program program = RunWithoutDisplay(InFolder(folder, arguments), runtimeDir.path());
  QCOMPARE(program.stderrText, InFolder(folder, stderrText));
  QCOMPARE(program.exitStatus, exitStatus);
  for (const QString& name : written) QVERIFY2(folder.Exists(name), qPrintable(name));
  for (const QString& name : notWritten) QVERIFY2(!folder.Exists(name), qPrintable(name));
}

// The same input converted through the window and without a display must give the same bytes.
void TestBatch::withoutDisplayWritesWhatWindowWrites() {
  Folder folder;
  WriteInputs(folder);
  {
    // The window is destroyed at the block's end, before the second run starts.
    Windows w(InFolder(folder, {"IN.ASC", "window.dat"}));
    QCOMPARE(poi::ShowMainWindow(w.form), StartOutcome::Ended);
  }
  QTemporaryDir runtimeDir;
  QCOMPARE(RunWithoutDisplay(InFolder(folder, {"IN.ASC", "script.dat"}), runtimeDir.path()).exitStatus, 0);
  // Two empty files would compare equal as well.
  QVERIFY(!folder.Read("window.dat").isEmpty());
  QCOMPARE(folder.Read("script.dat"), folder.Read("window.dat"));
}

void TestBatch::platformThatShowsNothing_data() {
  QTest::addColumn<QString>("platform");
  QTest::addColumn<QStringList>("paths");
  QTest::addColumn<int>("exitStatus");
  QTest::addColumn<QString>("stderrText");
  QTest::addColumn<QStringList>("written");
  // Both platforms show nothing, so the two paths run headless as without a display.
  QTest::newRow("minimal") << "minimal" << QStringList{"in.csv", "out.dat"} << 0 << "" << QStringList{"out.dat"};
  QTest::newRow("offscreen") << "offscreen" << QStringList{"in.csv", "out.dat"} << 0 << ""
                             << QStringList{"out.dat"};
  // A wrong name on such a platform reports to standard error as a headless run does, with status
  // 2.
  QTest::newRow("minimal, wrong type") << "minimal" << QStringList{"in.txt", "out.dat"} << 2
                                       << "falscher Inputfilename \n{dir}/in.txt\n" << QStringList{};
}

// Qt takes "-platform NAME" out of the command line, so that the two paths
// after it make a batch run; on a platform that nobody sees (as on Windows
// for scripts) the run is headless, as without a display.
void TestBatch::platformThatShowsNothing() {
  QFETCH(QString, platform);
  QFETCH(QStringList, paths);
  QFETCH(int, exitStatus);
  QFETCH(QString, stderrText);
  QFETCH(QStringList, written);
#ifdef Q_OS_WIN
  if (platform == u"offscreen") QSKIP("Qt for Windows is built without FreeType, which offscreen needs there");
#endif
  Folder folder;
  WriteInputs(folder);
  QTemporaryDir runtimeDir;
  // -platform comes first, as a script writes it; on Windows RunWithoutDisplay then adds no second
  // one.
  const Program program =
      RunWithoutDisplay(QStringList{"-platform", platform} + InFolder(folder, paths), runtimeDir.path());
  QCOMPARE(program.stderrText, InFolder(folder, stderrText));
  QCOMPARE(program.exitStatus, exitStatus);
  for (const QString& name : written) QVERIFY2(folder.Exists(name), qPrintable(name));
  // A rejected row writes nothing, so out.dat must be absent.
  if (written.isEmpty()) QVERIFY(!folder.Exists("out.dat"));
}

// QTEST_MAIN creates the QApplication that the form and its message boxes need.
QTEST_MAIN(TestBatch)
#include "tst_batch.moc"
