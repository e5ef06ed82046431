// Files from outside the main window: "--open" and a single argument as the
// desktop and Windows' "Öffnen mit" give them, files dropped on both halves
// and on the edit fields, and the menu item of the dialog.

#include <QProcess>
#include <QSettings>
#include <QtTest>
#include <optional>

#include "app/window/batch_start.h"
#include "window_fixture.h"

using poi::ConvertDialog;
using poi::StartOutcome;
using poi::TForm1;
using poi::test::CsvRecords;
using poi::test::Drop;
using poi::test::FileDrag;
using poi::test::Folder;
using poi::test::ModalAnswerer;
using poi::test::Show;
using poi::test::TextDrag;
using poi::test::WebDrag;
using poi::test::Windows;

// Lets std::optional<QStringList> travel through QTest::addColumn and QFETCH, so a row can tell
// "nothing to open" (nullopt) apart from "--open with no files" (an empty list).
Q_DECLARE_METATYPE(std::optional<QStringList>)

namespace {

// Turns names into full paths in the folder but leaves anything starting with '-' as it is, so one
// list serves as command line and as expected paths: {"--open", "a.csv"} becomes {"--open",
// folder.Path("a.csv")}.
QStringList InFolder(const Folder& folder, const QStringList& names) {
  QStringList paths;
  for (const QString& name : names) paths << (name.startsWith(u'-') ? name : folder.Path(name));
  return paths;
}

// The main window's radio button selected on a side.
QString Selected(const QList<QRadioButton*>& buttons) {
  // The first checked button wins; the buttons of a side are radios, so at most one is expected to
  // be checked.
  for (QRadioButton* b : buttons) {
    if (b->isChecked()) return b->text();
  }
  // No button checked gives an empty string, which fails any comparison with a type such as
  // ".CSV".
  return QString();
}
// Gives the text of the checked type, such as ".CSV", compared with the rows' type columns.
QString InputType(TForm1& f) { return Selected({f.inputDatRadio, f.inputCsvRadio, f.inputAscRadio}); }
QString OutputType(TForm1& f) { return Selected({f.outputDatRadio, f.outputCsvRadio, f.outputAscRadio}); }

// The client area's point at the middle of a widget.
QPoint CentreInClient(TForm1& f, QWidget* widget) { return widget->mapTo(f.centralWidget(), widget->rect().center()); }

}  // namespace

// QTest runs the private slots in declaration order, and each slot ending in _data supplies the
// rows for the slot of the same name.
class TestOpen : public QObject {
  Q_OBJECT

  QTemporaryDir settingsDir_;

 private slots:
  void initTestCase();
  void filesToOpen_data();
  void filesToOpen();
  void openTypeKey_data();
  void openTypeKey();
  void openInDialog_data();
  void openInDialog();
  void openWithoutDisplayNeverRuns();
  void dropOnHalves_data();
  void dropOnHalves();
  void dropOnEditFieldPastesNoAddress_data();
  void dropOnEditFieldPastesNoAddress();
  void textStillDropsIntoField();
  void webAddressIsRefused();
  void menuItemOpensDialog();
};

void TestOpen::initTestCase() {
  // The dialog keeps its values; a test keeps them out of the user's.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_.path());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir_.path());
}

// The rows set the rule: without "--open", only exactly one argument is a file to open, while
// none, two or three give nullopt (two being batch mode); with "--open", every following argument
// is a file, even none.
void TestOpen::filesToOpen_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<std::optional<QStringList>>("files");
  QTest::newRow("none") << QStringList{} << std::optional<QStringList>();
  QTest::newRow("one") << QStringList{"a.csv"} << std::optional<QStringList>(QStringList{"a.csv"});
  QTest::newRow("two: batch") << QStringList{"a.csv", "b.dat"} << std::optional<QStringList>();
  QTest::newRow("three") << QStringList{"a", "b", "c"} << std::optional<QStringList>();
  QTest::newRow("--open alone") << QStringList{"--open"} << std::optional<QStringList>(QStringList{});
  QTest::newRow("--open one") << QStringList{"--open", "a.gpx"} << std::optional<QStringList>(QStringList{"a.gpx"});
  QTest::newRow("--open two") << QStringList{"--open", "a.csv", "b.dat"}
                              << std::optional<QStringList>(QStringList{"a.csv", "b.dat"});
}

void TestOpen::filesToOpen() {
  QFETCH(QStringList, arguments);
  QFETCH(std::optional<QStringList>, files);
  // Equal only when both are empty or both hold equal lists.
  QCOMPARE(poi::FilesToOpen(arguments), files);
}

void TestOpen::openTypeKey_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("input");
  QTest::addColumn<QString>("type");
  QTest::addColumn<QString>("output");
  // The type is the extension in capitals with its dot, whatever case the file has, and the output
  // is the input path without extension: "pois.Dat" gives ".DAT" and "pois".
  QTest::newRow("one argument, CSV") << QStringList{"in.csv"} << "in.csv" << ".CSV" << "in";
  QTest::newRow("--open, ASC in capitals") << QStringList{"--open", "IN.ASC"} << "IN.ASC" << ".ASC" << "IN";
  QTest::newRow("--open, mixed-case DAT") << QStringList{"--open", "pois.Dat"} << "pois.Dat" << ".DAT" << "pois";
}

void TestOpen::openTypeKey() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, input);
  QFETCH(QString, type);
  QFETCH(QString, output);
  Folder folder;
  // Each row's input exists in the folder; only its path and extension are checked, since the
  // record counter must stay empty.
  folder.Write("in.csv", CsvRecords(3));
  folder.Write("IN.ASC", "8.5  , 50.5  , \"Dom;Kirche\"\r\n");
  folder.Write("pois.Dat", QByteArray());
  // The answerer notes every message box shown, so the empty list checked below proves that
  // opening raised none.
  ModalAnswerer answerer;
  Windows w(InFolder(folder, arguments));
  w.form.slashRadio->setChecked(true);  // '/' until FormShow sets ';'
  QCOMPARE(poi::ShowMainWindow(w.form), StartOutcome::Interactive);
  QVERIFY(w.form.isVisible());
  QVERIFY(answerer.boxes().empty());
  QCOMPARE(w.form.inputPathEdit->text(), folder.Path(input));
  QCOMPARE(InputType(w.form), type);
  // The type's handler ran: ASC shows its separator, as in batch mode.
  QCOMPARE(w.form.ascSeparatorGroup->isHidden(), type != ".ASC");
  // The separator ends as ';' after showing, whatever the row's type, replacing the '/' set
  // before.
  QCOMPARE(w.form.Settings().ascSeparator, ';');
  // The output path is the input path without its extension, and the output type stays ".DAT".
  QCOMPARE(w.form.outputPathEdit->text(), folder.Path(output));
  QCOMPARE(OutputType(w.form), QString(".DAT"));
  // Ready to start, but nothing ran.
  QVERIFY(w.form.startButton->isEnabled());
  QVERIFY(w.form.recordCountEdit->text().isEmpty());
  QVERIFY(!folder.Exists(output));
  // Lets queued events run, so a dialog opened later through the event loop would still be caught
  // by the next check.
  QTest::qWait(20);
  QVERIFY(w.form.convertDialog() == nullptr);
}

void TestOpen::openInDialog_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QStringList>("inputs");
  // Formats other than DAT, CSV and ASC, and more than one file, go to the conversion dialog
  // instead of the main window.
  QTest::newRow("one argument, GPX") << QStringList{"pois.gpx"} << QStringList{"pois.gpx"};
  QTest::newRow("--open, GeoJSON") << QStringList{"--open", "pois.geojson"} << QStringList{"pois.geojson"};
  // Two files chosen together in a file manager: never input and output.
  QTest::newRow("--open, two classic files") << QStringList{"--open", "in.csv", "out.dat"}
                                             << QStringList{"in.csv", "out.dat"};
}

void TestOpen::openInDialog() {
  QFETCH(QStringList, arguments);
  QFETCH(QStringList, inputs);
  Folder folder;
  for (const QString& name : inputs) folder.Write(name, CsvRecords(2));
  ModalAnswerer answerer;
  Windows w(InFolder(folder, arguments));
  QCOMPARE(poi::ShowMainWindow(w.form), StartOutcome::Interactive);
  // The dialog may appear only after ShowMainWindow returns, so this check waits for it.
  WAIT_VERIFY(w.form.convertDialog() != nullptr && w.form.convertDialog()->isVisible());
  QCOMPARE(w.form.convertDialog()->Inputs(), InFolder(folder, inputs));
  // The main window stays usable beside it.
  QVERIFY(!w.form.convertDialog()->isModal());
  // The main window is left as it was.
  QVERIFY(w.form.inputPathEdit->text().isEmpty());
  QVERIFY(w.form.outputPathEdit->text().isEmpty());
  QVERIFY(answerer.boxes().empty());
  // The second file keeps its bytes: no run wrote it.
  QCOMPARE(folder.Read(inputs.back()), CsvRecords(2));
}

// On a platform that shows nothing the program ends where it would wait for
// the user; with --open it must get there without a run.
void TestOpen::openWithoutDisplayNeverRuns() {
  Folder folder;
  folder.Write("in.csv", CsvRecords(2));
  QTemporaryDir runtimeDir;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Gives the child process a runtime directory of its own under the platform that shows nothing.
  env.insert("XDG_RUNTIME_DIR", runtimeDir.path());
  QProcess process;
  process.setProcessEnvironment(env);
  // "-platform minimal" picks Qt's platform plugin that shows nothing. After "--open", out.dat is
  // a second file to open and not an output, so it must never be written.
  process.start(POI_CONVERTER_EXE, QStringList{"-platform", "minimal", "--open", folder.Path("in.csv"),
                                               folder.Path("out.dat")});
  // Fails instead of hanging if the child waits for input that never comes.
  QVERIFY(process.waitForFinished(30000));
  QCOMPARE(process.exitCode(), 2);  // the window would have opened
  QVERIFY(!folder.Exists("out.dat"));
}

void TestOpen::dropOnHalves_data() {
  QTest::addColumn<QString>("where");  // the object name of the control dropped on
  QTest::addColumn<QStringList>("files");
  QTest::addColumn<QString>("input");
  QTest::addColumn<QString>("inputType");
  QTest::addColumn<QString>("output");
  QTest::addColumn<QString>("outputType");
  QTest::addColumn<QStringList>("dialogInputs");  // empty: no dialog
  QTest::addColumn<QString>("dialogOutput");
  // Nothing dropped leaves the input type ".CSV" and the output type ".DAT". A single classic file
  // fills its half and, on the input half, the output path too. A GPX file goes to the dialog's
  // inputs or output by half. Two files always become dialog inputs, even on the output half.
  QTest::newRow("input edit, ASC") << "input" << QStringList{"pois.asc"} << "pois.asc" << ".ASC" << "pois" << ".DAT"
                                   << QStringList{} << "";
  QTest::newRow("input type group, DAT") << "GroupBox1" << QStringList{"pois.DAT"} << "pois.DAT" << ".DAT"
                                         << "pois" << ".DAT" << QStringList{} << "";
  QTest::newRow("left column, CSV") << "GroupBox3" << QStringList{"pois.csv"} << "pois.csv" << ".CSV" << "pois"
                                    << ".DAT" << QStringList{} << "";
  // As in batch mode, the output type's handler writes its extension.
  QTest::newRow("output edit, CSV") << "output" << QStringList{"ziel.CSV"} << "" << ".CSV" << "ziel.csv" << ".CSV"
                                    << QStringList{} << "";
  QTest::newRow("output type group, ASC") << "GroupBox2" << QStringList{"ziel.asc"} << "" << ".CSV" << "ziel.asc"
                                          << ".ASC" << QStringList{} << "";
  QTest::newRow("output side, DAT already chosen") << "GroupBox8" << QStringList{"ziel.Dat"} << "" << ".CSV"
                                                   << "ziel.Dat" << ".DAT" << QStringList{} << "";
  QTest::newRow("input half, GPX") << "input" << QStringList{"pois.gpx"} << "" << ".CSV" << "" << ".DAT"
                                   << QStringList{"pois.gpx"} << "";
  QTest::newRow("output half, GPX") << "output" << QStringList{"ziel.gpx"} << "" << ".CSV" << "" << ".DAT"
                                    << QStringList{} << "ziel.gpx";
  QTest::newRow("two files") << "GroupBox1" << QStringList{"a.csv", "b.asc"} << "" << ".CSV" << "" << ".DAT"
                             << QStringList{"a.csv", "b.asc"} << "";
  QTest::newRow("two files, output half") << "output" << QStringList{"a.csv", "b.asc"} << "" << ".CSV" << ""
                                          << ".DAT" << QStringList{"a.csv", "b.asc"} << "";
}

void TestOpen::dropOnHalves() {
  QFETCH(QString, where);
  QFETCH(QStringList, files);
  QFETCH(QString, input);
  QFETCH(QString, inputType);
  QFETCH(QString, output);
  QFETCH(QString, outputType);
  QFETCH(QStringList, dialogInputs);
  QFETCH(QString, dialogOutput);
  Folder folder;
  for (const QString& name : files) folder.Write(name, CsvRecords(1));
  Windows w;
  Show(w);
  auto* target = w.form.centralWidget()->findChild<QWidget*>(where);
  QVERIFY(target);
  // Drop reports whether the target accepted the drag.
  QVERIFY(Drop(target, *FileDrag(InFolder(folder, files))));
  QCOMPARE(w.form.inputPathEdit->text(), input.isEmpty() ? QString() : folder.Path(input));
  QCOMPARE(InputType(w.form), inputType);
  QCOMPARE(w.form.outputPathEdit->text(), output.isEmpty() ? QString() : folder.Path(output));
  QCOMPARE(OutputType(w.form), outputType);
  // Start needs both paths, so only rows that dropped on the input half enable it.
  QCOMPARE(w.form.startButton->isEnabled(), !input.isEmpty() && !output.isEmpty());
  ConvertDialog* dialog = w.form.convertDialog();
  // A dialog exists exactly when the row expects dialog inputs or a dialog output.
  QCOMPARE(dialog != nullptr, !dialogInputs.isEmpty() || !dialogOutput.isEmpty());
  if (dialog == nullptr) return;
  QVERIFY(dialog->isVisible());
  QCOMPARE(dialog->Inputs(), InFolder(folder, dialogInputs));
  QCOMPARE(dialog->outputPathEdit->text(), dialogOutput.isEmpty() ? QString() : folder.Path(dialogOutput));
}

void TestOpen::dropOnEditFieldPastesNoAddress_data() {
  QTest::addColumn<QString>("field");
  // Each object name becomes a row of its own.
  for (const char* name : {"input", "output", "Edit1", "Edit2", "Edit3", "edit4", "Edit5", "Edit6", "Edit8", "Edit10",
                           "Edit11", "Edit14"}) {
    QTest::newRow(name) << name;
  }
}

// Every edit field, the record's ("Hausnummer" among them) too: the file
// goes to the half it fell on, and no field receives its address.
void TestOpen::dropOnEditFieldPastesNoAddress() {
  QFETCH(QString, field);
  Folder folder;
  const QString file = folder.Write("pois.csv", CsvRecords(1));
  Windows w;
  Show(w);
  auto* edit = w.form.centralWidget()->findChild<QLineEdit*>(field);
  QVERIFY(edit);
  QVERIFY2(edit->isVisible(), "the field must be there to drop on");
  const QList<QLineEdit*> edits = w.form.centralWidget()->findChildren<QLineEdit*>();
  // A mark in every field, so any field the drop changes shows up.
  for (QLineEdit* e : edits) e->setText(QStringLiteral("5a"));
  // A field whose centre lies at or right of outputBevel's left edge belongs to the output half.
  const bool outputHalf = CentreInClient(w.form, edit).x() >= w.form.outputBevel->x();

  QVERIFY(Drop(edit, *FileDrag({file})));
  for (QLineEdit* e : edits) {
    // A field holding "file:" would mean the drop pasted the file's address as text.
    QVERIFY2(!e->text().contains(QStringLiteral("file:")), qPrintable(e->objectName() + ": " + e->text()));
    // Only the path of the half it fell on changes.
    const QLineEdit* taken = outputHalf ? w.form.outputPathEdit : w.form.inputPathEdit;
    // Even the field dropped on keeps "5a" unless it is the path field of its half, which shows
    // the plain path.
    QCOMPARE(e->text(), e == taken ? file : QStringLiteral("5a"));
  }
  // One classic file never opens the dialog.
  QVERIFY(w.form.convertDialog() == nullptr);
}

void TestOpen::textStillDropsIntoField() {
  Windows w;
  Show(w);
  // Text drags are still accepted by the fields; only file drags are routed to the halves.
  QVERIFY(Drop(w.form.nameEdit, *TextDrag(QStringLiteral("Kirche"))));
  QCOMPARE(w.form.nameEdit->text(), QString("Kirche"));
}

void TestOpen::webAddressIsRefused() {
  Windows w;
  Show(w);
  w.form.nameEdit->setText(QStringLiteral("Dom"));
  // A web address is refused both on a field and on a group, and leaves the name, the input path
  // and the dialog as they were.
  QVERIFY(!Drop(w.form.nameEdit, *WebDrag(QStringLiteral("https://example.org/pois.csv"))));
  QVERIFY(!Drop(w.form.modeGroup, *WebDrag(QStringLiteral("https://example.org/pois.csv"))));
  QCOMPARE(w.form.nameEdit->text(), QString("Dom"));
  QVERIFY(w.form.inputPathEdit->text().isEmpty());
  QVERIFY(w.form.convertDialog() == nullptr);
}

void TestOpen::menuItemOpensDialog() {
  Windows w;
  Show(w);
  // The menu item opens the dialog on first use.
  w.form.convertAllAction->trigger();
  ConvertDialog* dialog = w.form.convertDialog();
  QVERIFY(dialog);
  QVERIFY(dialog->isVisible());
  QCOMPARE(dialog->windowTitle(), QString("Konvertieren (alle Formate)"));
  // Not modal: the main window goes on taking clicks.
  QVERIFY(QApplication::activeModalWidget() == nullptr);
  // A click on the main window still takes effect while the dialog is open.
  poi::test::Click(w.form.browseRadio);
  QVERIFY(w.form.browseRadio->isChecked());
  // Opened again, it is the same dialog with what it held.
  dialog->AddInputs({QStringLiteral("/tmp/none.gpx")});
  dialog->close();
  QVERIFY(!dialog->isVisible());
  w.form.convertAllAction->trigger();
  // Closing only hides the dialog, so the window hands out the same object again.
  QCOMPARE(w.form.convertDialog(), dialog);
  QVERIFY(dialog->isVisible());
  QCOMPARE(dialog->Inputs(), QStringList{"/tmp/none.gpx"});
}

QTEST_MAIN(TestOpen)
#include "tst_open.moc"
