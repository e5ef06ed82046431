// The main window's handlers: the Start rule, the record panel's
// visibility, the paths and the other side effects of the choices.

#include <QtTest>

#include "app/window/path_rules.h"
#include "window_fixture.h"

using poi::CoordForm;
using poi::FormatNamed;
using poi::RegionFilter;
using poi::RunMode;
using poi::TForm1;
using poi::test::Click;
using poi::test::Folder;
using poi::test::Show;
using poi::test::ModalAnswerer;
using poi::test::Windows;

namespace {

// Looks a control up by its object name anywhere under the form and stops the whole run with
// qFatal if none exists, so callers never get a null pointer and a renamed control fails loudly.
template <class T>
T* Named(TForm1& form, const QString& name) {
  auto* child = form.findChild<T*>(name);
  if (!child) qFatal("no control %s", qPrintable(name));
  return child;
}

}  // namespace

class TestHandlers : public QObject {
  Q_OBJECT

 private slots:
  void startRule_data();
  void startRule();
  void startRuleRunsOnlyInItsHandlers_data();
  void startRuleRunsOnlyInItsHandlers();
  void recordPanelVisibility_data();
  void recordPanelVisibility();
  void dialogFilters_data();
  void dialogFilters();
  void quelleDerivesOutputPath_data();
  void quelleDerivesOutputPath();
  void zielAppendsExtension_data();
  void zielAppendsExtension();
  void replaceOutputExtension_data();
  void replaceOutputExtension();
  void outputTypeHandlersReplaceExtension();
  void derivedOutputPath_data();
  void derivedOutputPath();
  void handlerRunsOnlyWhenSelectionChanges();
  void filterChoice();
  void separatorChoice();
  void settingsFollowChoices();
  void menuItems();
  void closeButtons();
  void closingMainWindowEndsProgram();
};

// In convert mode Start needs both path fields non-empty, and a single blank counts as text; in
// browse mode only the input path matters, so an output path alone still leaves Start disabled.
void TestHandlers::startRule_data() {
  QTest::addColumn<bool>("browse");
  QTest::addColumn<QString>("in");
  QTest::addColumn<QString>("out");
  QTest::addColumn<bool>("enabled");
  QTest::newRow("convert, both paths") << false << "a.csv" << "b.dat" << true;
  QTest::newRow("convert, input only") << false << "a.csv" << "" << false;
  QTest::newRow("convert, output only") << false << "" << "b.dat" << false;
  QTest::newRow("convert, blanks count") << false << " " << " " << true;
  QTest::newRow("browse, input only") << true << "a.csv" << "" << true;
  QTest::newRow("browse, output only") << true << "" << "b.dat" << false;
  QTest::newRow("browse, no path") << true << "" << "" << false;
}

void TestHandlers::startRule() {
  QFETCH(bool, browse);
  QFETCH(QString, in);
  QFETCH(QString, out);
  QFETCH(bool, enabled);
  Windows w;
  Show(w);
  // The answerer must exist before the click so the modal file dialog that "Quelle" opens gets
  // answered instead of blocking the test.
  ModalAnswerer answerer;
  if (browse) Click(w.form.browseRadio);
  QTest::keyClicks(w.form.inputPathEdit, in);
  QTest::keyClicks(w.form.outputPathEdit, out);
  // A cancelled "Quelle" changes no path but runs the rule.
  answerer.QueueFileAnswer(std::nullopt);
  // Typing alone does not run the rule, so the cancelled "Quelle" click is what sets Start's state
  // from the typed paths.
  Click(w.form.inputBrowseButton);
  // Exactly one answered dialog proves the click really opened the file dialog and the queued
  // cancel was used.
  QCOMPARE(answerer.fileDialogsAnswered(), 1);
  QCOMPARE(w.form.startButton->isEnabled(), enabled);
}

// A trigger runs the rule only if it enables Start once both paths are filled; ".DAT" for output
// is selected at start, so ".CSV" and ".ASC" are real changes, yet only ".ASC" runs the rule.
void TestHandlers::startRuleRunsOnlyInItsHandlers_data() {
  QTest::addColumn<QString>("trigger");
  QTest::addColumn<bool>("runsRule");
  QTest::newRow("typing") << "" << false;
  QTest::newRow("output .CSV") << "RadioButton4" << false;
  QTest::newRow("output .ASC") << "RadioButton3" << true;
  QTest::newRow("browse mode") << "RadioButton5" << true;
  QTest::newRow("input .DAT") << "RadioButton1" << false;
  QTest::newRow("Quelle, cancelled") << "BitBtn3" << true;
  QTest::newRow("Ziel, cancelled") << "BitBtn4" << true;
}

void TestHandlers::startRuleRunsOnlyInItsHandlers() {
  QFETCH(QString, trigger);
  QFETCH(bool, runsRule);
  Windows w;
  Show(w);
  ModalAnswerer answerer;
  // One cancel is queued for every row, but only the "Quelle" and "Ziel" rows open a dialog to use
  // it.
  answerer.QueueFileAnswer(std::nullopt);
  QTest::keyClicks(w.form.inputPathEdit, "in.csv");
  QTest::keyClicks(w.form.outputPathEdit, "out.dat");
  // Both paths are typed but Start is still off, which shows typing did not run the rule and
  // leaves the trigger as the only cause.
  QVERIFY(!w.form.startButton->isEnabled());
  if (!trigger.isEmpty()) Click(Named<QAbstractButton>(w.form, trigger));
  QCOMPARE(w.form.startButton->isEnabled(), runsRule);
}

// ".CSV" is selected at start, and clicking a selected button runs nothing, so the ".CSV" rows
// first click ".DAT" to make ".CSV" a real change; ".DAT" shows 13 edits, ".CSV" 9 and ".ASC" 7.
void TestHandlers::recordPanelVisibility_data() {
  QTest::addColumn<QStringList>("clicks");
  QTest::addColumn<QStringList>("shown");
  QTest::addColumn<bool>("separatorShown");
  const QStringList dat{"Edit1", "Edit2", "Edit3", "edit4", "Edit5", "Edit6", "Edit7",
                        "Edit8", "Edit9", "Edit10", "Edit11", "Edit12", "Edit13"};
  const QStringList csv{"Edit2", "Edit3", "edit4", "Edit5", "Edit6", "Edit8", "Edit10", "Edit11", "Edit16"};
  const QStringList asc{"Edit2", "Edit3", "Edit5", "Edit6", "Edit10", "Edit11", "Edit16"};
  QTest::newRow(".DAT") << QStringList{"RadioButton1"} << dat << false;
  QTest::newRow(".ASC") << QStringList{"RadioButton9"} << asc << true;
  QTest::newRow(".CSV after .DAT") << QStringList{"RadioButton1", "RadioButton2"} << csv << false;
  QTest::newRow(".CSV after .ASC") << QStringList{"RadioButton9", "RadioButton2"} << csv << false;
  QTest::newRow(".DAT after .ASC") << QStringList{"RadioButton9", "RadioButton1"} << dat << false;
  QTest::newRow(".ASC after .CSV") << QStringList{"RadioButton1", "RadioButton2", "RadioButton9"} << asc << true;
}

void TestHandlers::recordPanelVisibility() {
  QFETCH(QStringList, clicks);
  QFETCH(QStringList, shown);
  QFETCH(bool, separatorShown);
  Windows w;
  Show(w);
  for (const QString& name : clicks) Click(Named<QRadioButton>(w.form, name));
  // Each line edit in the record group must be hidden exactly when its name is missing from the
  // list, so an edit that is not listed must be hidden.
  for (QLineEdit* edit : w.form.recordGroup->findChildren<QLineEdit*>()) {
    QVERIFY2(edit->isHidden() != shown.contains(edit->objectName()), qPrintable(edit->objectName()));
  }
  // Labels stay visible for every type; only the edits and the separator group change.
  for (QLabel* label : w.form.recordGroup->findChildren<QLabel*>()) QVERIFY(!label->isHidden());
  QCOMPARE(w.form.ascSeparatorGroup->isHidden(), !separatorShown);
  // The field count group stays hidden whatever input type is chosen.
  QVERIFY(w.form.fieldCountGroup->isHidden());
}

// Output ".DAT" is selected at start, so its row clicks ".CSV" first to make ".DAT" a change; the
// ".CSV" and ".ASC" output filters have no "alle Dateien" entry.
void TestHandlers::dialogFilters_data() {
  QTest::addColumn<QStringList>("clicks");
  QTest::addColumn<bool>("saveDialog");
  QTest::addColumn<QStringList>("filters");
  QTest::newRow("input .DAT") << QStringList{"RadioButton1"} << false
                              << QStringList{".DAT-Dateien (*.dat) (*.dat)", "alle Dateien (*)"};
  QTest::newRow("input .CSV") << QStringList{"RadioButton1", "RadioButton2"} << false
                              << QStringList{".CSV-Dateien (*.csv) (*.csv)", "alle Dateien (*)"};
  QTest::newRow("input .ASC") << QStringList{"RadioButton9"} << false
                              << QStringList{".ASC-Dateien (*.asc) (*.asc)", "alle Dateien (*)"};
  QTest::newRow("output .DAT") << QStringList{"RadioButton4", "RadioButton10"} << true
                               << QStringList{".DAT-Dateien (*.dat) (*.dat)", "alle Dateien (*)"};
  QTest::newRow("output .CSV") << QStringList{"RadioButton4"} << true << QStringList{".CSV-Dateien (*.CSV) (*.csv)"};
  QTest::newRow("output .ASC") << QStringList{"RadioButton3"} << true << QStringList{".ASC-Dateien (*.ASC) (*.asc)"};
}

void TestHandlers::dialogFilters() {
  QFETCH(QStringList, clicks);
  QFETCH(bool, saveDialog);
  QFETCH(QStringList, filters);
  Windows w;
  Show(w);
  for (const QString& name : clicks) Click(Named<QRadioButton>(w.form, name));
  QCOMPARE((saveDialog ? w.form.outputFileDialog : w.form.inputFileDialog)->nameFilters(), filters);
}

// The output path is derived only while the output field is empty: "pois.csv" becomes "pois" in
// the same folder, "listcsv" has no '.' and is copied whole, and a cancel changes neither field.
void TestHandlers::quelleDerivesOutputPath_data() {
  QTest::addColumn<QString>("chosen");  // a file in the test's folder; empty: cancelled
  QTest::addColumn<QString>("outputBefore");
  QTest::addColumn<QString>("outputAfter");
  QTest::addColumn<bool>("outputInFolder");
  QTest::newRow("extension dropped") << "pois.csv" << "" << "pois" << true;
  QTest::newRow("no '.': copied") << "listcsv" << "" << "listcsv" << true;
  QTest::newRow("output kept") << "pois.csv" << "other.dat" << "other.dat" << false;
  QTest::newRow("cancelled") << "" << "" << "" << false;
}

void TestHandlers::quelleDerivesOutputPath() {
  QFETCH(QString, chosen);
  QFETCH(QString, outputBefore);
  QFETCH(QString, outputAfter);
  QFETCH(bool, outputInFolder);
  Folder folder;
  Windows w;
  Show(w);
  ModalAnswerer answerer;
  if (chosen.isEmpty()) {
    answerer.QueueFileAnswer(std::nullopt);
  } else {
    // The chosen file is written into the folder first, and its path becomes the dialog's answer.
    answerer.QueueFileAnswer(folder.Write(chosen, "x"));
  }
  w.form.outputPathEdit->setText(outputBefore);
  Click(w.form.inputBrowseButton);
  QCOMPARE(answerer.fileDialogsAnswered(), 1);
  QCOMPARE(w.form.inputPathEdit->text(), chosen.isEmpty() ? QString() : folder.Path(chosen));
  // Rows whose output is kept or stays empty compare the text as is, without the folder in front.
  QCOMPARE(w.form.outputPathEdit->text(), outputInFolder ? folder.Path(outputAfter) : outputAfter);
}

// "Ziel" appends the extension of the selected output type only when the path has no '.', so
// "pois" with ".CSV" becomes "pois.csv" while "pois.txt" is kept.
void TestHandlers::zielAppendsExtension_data() {
  QTest::addColumn<QString>("outputType");  // the radio to select first; empty: ".DAT" as at start
  QTest::addColumn<QString>("chosen");      // a file in the test's folder; empty: cancelled
  QTest::addColumn<QString>("outputBefore");
  QTest::addColumn<QString>("outputAfter");
  QTest::addColumn<bool>("outputInFolder");
  QTest::addColumn<bool>("startEnabled");
  QTest::newRow(".DAT, no extension") << "" << "pois" << "" << "pois.dat" << true << true;
  QTest::newRow(".DAT, extension kept") << "" << "pois.txt" << "" << "pois.txt" << true << true;
  QTest::newRow(".CSV, no extension") << "RadioButton4" << "pois" << "" << "pois.csv" << true << true;
  QTest::newRow(".ASC, no extension") << "RadioButton3" << "pois" << "" << "pois.asc" << true << true;
  // The rule runs before the extension is appended.
  QTest::newRow("cancelled, empty output") << "" << "" << "" << ".dat" << false << false;
  QTest::newRow("cancelled, output without '.'") << "RadioButton4" << "" << "name" << "name.csv" << false << true;
  QTest::newRow("cancelled, output with '.'") << "" << "" << "a.b" << "a.b" << false << true;
}

void TestHandlers::zielAppendsExtension() {
  QFETCH(QString, outputType);
  QFETCH(QString, chosen);
  QFETCH(QString, outputBefore);
  QFETCH(QString, outputAfter);
  QFETCH(bool, outputInFolder);
  QFETCH(bool, startEnabled);
  Folder folder;
  Windows w;
  Show(w);
  ModalAnswerer answerer;
  // Here the file is not written; the dialog answer is just a path in the folder.
  answerer.QueueFileAnswer(chosen.isEmpty() ? std::nullopt : std::optional(folder.Path(chosen)));
  if (!outputType.isEmpty()) Click(Named<QRadioButton>(w.form, outputType));
  // The input path is filled so that Start depends only on the output path.
  w.form.inputPathEdit->setText("in.csv");
  w.form.outputPathEdit->setText(outputBefore);
  Click(w.form.outputBrowseButton);
  QCOMPARE(answerer.fileDialogsAnswered(), 1);
  QCOMPARE(w.form.outputPathEdit->text(), outputInFolder ? folder.Path(outputAfter) : outputAfter);
  QCOMPARE(w.form.startButton->isEnabled(), startEnabled);
}

// An empty path stays empty and a path with no '.' gets '.' plus the extension; if there is a '.'
// anywhere, the last three characters are replaced, so "C:\my.dir\pois" becomes "C:\my.dir\pcsv"
// and "pois.html" becomes "pois.hdat".
void TestHandlers::replaceOutputExtension_data() {
  QTest::addColumn<QString>("before");
  QTest::addColumn<QString>("extension");
  QTest::addColumn<QString>("after");
  QTest::newRow("no '.': appended") << R"(C:\data\pois)" << "csv" << R"(C:\data\pois.csv)";
  QTest::newRow("replaced") << R"(C:\data\pois.csv)" << "asc" << R"(C:\data\pois.asc)";
  QTest::newRow("always lower case") << "OUT.ASC" << "asc" << "OUT.asc";
  QTest::newRow("'.' in a folder name") << R"(C:\my.dir\pois)" << "csv" << R"(C:\my.dir\pcsv)";
  QTest::newRow("empty stays empty") << "" << "dat" << "";
  // For a path of three characters or fewer that contains '.', the whole text becomes the
  // extension: "a.b" gives "dat".
  QTest::newRow("three characters") << "a.b" << "dat" << "dat";
  QTest::newRow("two characters") << ".x" << "csv" << "csv";
  QTest::newRow("four-letter extension") << "pois.html" << "dat" << "pois.hdat";
}

void TestHandlers::replaceOutputExtension() {
  QFETCH(QString, before);
  QFETCH(QString, extension);
  QFETCH(QString, after);
  // The window is not shown, because the method is called directly rather than through a handler.
  Windows w;
  w.form.outputPathEdit->setText(before);
  w.form.ReplaceOutputExtension(extension);
  QCOMPARE(w.form.outputPathEdit->text(), after);
}

// Each output type handler rewrites the extension: "/data/pois" has no '.', so ".csv" is appended,
// and after that the last three characters are swapped.
void TestHandlers::outputTypeHandlersReplaceExtension() {
  Windows w;
  Show(w);
  w.form.outputPathEdit->setText("/data/pois");
  Click(w.form.outputCsvRadio);
  QCOMPARE(w.form.outputPathEdit->text(), QString("/data/pois.csv"));
  Click(w.form.outputAscRadio);
  QCOMPARE(w.form.outputPathEdit->text(), QString("/data/pois.asc"));
  w.form.outputPathEdit->setText("/data/OUT.ASC");
  // ".ASC" was selected before this click, so ".DAT" is a change, and "OUT.ASC" becomes "OUT.dat"
  // in lower case.
  Click(w.form.outputDatRadio);
  QCOMPARE(w.form.outputPathEdit->text(), QString("/data/OUT.dat"));
  Click(w.form.outputAscRadio);
  QCOMPARE(w.form.outputPathEdit->text(), QString("/data/OUT.asc"));
}

// If the path contains a '.' anywhere, the last four characters are dropped: "/my.dir/pois" loses
// "pois", and "a.c" of three characters becomes empty.
void TestHandlers::derivedOutputPath_data() {
  QTest::addColumn<QString>("input");
  QTest::addColumn<QString>("output");
  QTest::newRow("extension dropped") << R"(C:\data\pois.csv)" << R"(C:\data\pois)";
  QTest::newRow("last four characters, whatever they are") << "/my.dir/pois" << "/my.dir/";
  QTest::newRow("no '.': unchanged") << "/data/listcsv" << "/data/listcsv";
  QTest::newRow("short path with '.'") << "a.c" << "";
}

void TestHandlers::derivedOutputPath() {
  QFETCH(QString, input);
  QFETCH(QString, output);
  QCOMPARE(poi::DerivedOutputPath(input), output);
}

void TestHandlers::handlerRunsOnlyWhenSelectionChanges() {
  Windows w;
  Show(w);
  w.form.outputPathEdit->setText("name.txt");
  Click(w.form.outputCsvRadio);
  // ".DAT" is selected at start, so this click is a change and "name.txt" gets ".csv".
  QCOMPARE(w.form.outputPathEdit->text(), QString("name.csv"));
  // Clicking the selected button again runs nothing.
  w.form.outputPathEdit->setText("y.dat");
  Click(w.form.outputCsvRadio);
  QCOMPARE(w.form.outputPathEdit->text(), QString("y.dat"));
  // Deselecting runs nothing either: ".ASC" runs its own handler only.
  w.form.inputPathEdit->setText("in.csv");
  // setChecked unchecks ".CSV" as well, yet only the ".ASC" handler runs: it swaps "dat" for
  // "asc", runs the Start rule with both paths filled and sets the save dialog's filter.
  w.form.outputAscRadio->setChecked(true);
  QCOMPARE(w.form.outputPathEdit->text(), QString("y.asc"));
  QVERIFY(w.form.startButton->isEnabled());
  QCOMPARE(w.form.outputFileDialog->nameFilters(), QStringList{".ASC-Dateien (*.ASC) (*.asc)"});
}

void TestHandlers::filterChoice() {
  Windows w;
  Show(w);
  // Mercator is picked first so the test can see that choosing "Deutschland" sets the input number
  // form back to Long/Lat.
  Click(w.form.inputMercatorRadio);
  Click(w.form.germanyOnlyRadio);
  // "Deutschland" shows the deleted counter and its label.
  QVERIFY(!w.form.deletedCountEdit->isHidden());
  QVERIFY(!w.form.deletedCountLabel->isHidden());
  QVERIFY(w.form.inputLongLatRadio->isChecked());
  QCOMPARE(w.form.Settings().inputCoordForm, CoordForm::LongLat);
  QCOMPARE(w.form.Settings().regionFilter, RegionFilter::Germany);
  // "Alle" hides the counter and leaves the number forms alone.
  Click(w.form.inputMercatorRadio);
  Click(w.form.allRegionsRadio);
  QVERIFY(w.form.deletedCountEdit->isHidden());
  QVERIFY(w.form.deletedCountLabel->isHidden());
  QVERIFY(w.form.inputMercatorRadio->isChecked());
  QCOMPARE(w.form.Settings().regionFilter, RegionFilter::All);
}

void TestHandlers::separatorChoice() {
  Windows w;
  Show(w);
  // The ASC separator starts as ';'.
  QCOMPARE(w.form.Settings().ascSeparator, ';');
  Click(w.form.inputAscRadio);
  Click(w.form.slashRadio);
  QCOMPARE(w.form.Settings().ascSeparator, '/');
  // Hiding the group keeps the separator last chosen.
  Click(w.form.inputCsvRadio);
  QVERIFY(w.form.ascSeparatorGroup->isHidden());
  QCOMPARE(w.form.Settings().ascSeparator, '/');
  Click(w.form.inputAscRadio);
  Click(w.form.semicolonRadio);
  QCOMPARE(w.form.Settings().ascSeparator, ';');
}

void TestHandlers::settingsFollowChoices() {
  Windows w;
  Show(w);
  // The reference is taken once, so the later checks rely on the handlers updating this same
  // settings object in place.
  const poi::RunSettings& s = w.form.Settings();
  QCOMPARE(s.mode, RunMode::Convert);
  QCOMPARE(s.inputFormat, FormatNamed("csv"));
  QCOMPARE(s.outputFormat, FormatNamed("dat"));
  Click(w.form.browseRadio);
  Click(w.form.inputDatRadio);
  Click(w.form.outputAscRadio);
  // Browse mode does not stop either coordinate form from being chosen.
  Click(w.form.inputMercatorRadio);
  Click(w.form.outputMercatorRadio);
  QCOMPARE(s.mode, RunMode::Browse);
  QCOMPARE(s.inputFormat, FormatNamed("dat"));
  QCOMPARE(s.outputFormat, FormatNamed("asc"));
  QCOMPARE(s.inputCoordForm, CoordForm::Mercator);
  QCOMPARE(s.outputCoordForm, CoordForm::Mercator);
  // "Ansehen/Blättern" alone never enables "Weiter" and "Stop".
  QVERIFY(!w.form.nextButton->isEnabled());
  QVERIFY(!w.form.stopButton->isEnabled());
  // A second round of clicks shows that each choice replaces the earlier one and does not just add
  // to it.
  Click(w.form.inputAscRadio);
  Click(w.form.outputCsvRadio);
  Click(w.form.outputLongLatRadio);
  QCOMPARE(s.inputFormat, FormatNamed("asc"));
  QCOMPARE(s.outputFormat, FormatNamed("csv"));
  QCOMPARE(s.outputCoordForm, CoordForm::LongLat);
  // The path holds 'ü', which the settings store as UTF-8, so it becomes the two bytes C3 BC in
  // the std::string.
  const QString path = QString::fromUtf8("/daten/\u00fcberall/pois.csv");
  w.form.inputPathEdit->setText(path);
  QCOMPARE(s.inputPath, std::string("/daten/\xc3\xbc" "berall/pois.csv"));
}

void TestHandlers::menuItems() {
  Windows w;
  Show(w);
  ModalAnswerer answerer;
  // One cancel is queued for each of the two menu actions below, each of which opens its file
  // dialog.
  answerer.QueueFileAnswer(std::nullopt);
  answerer.QueueFileAnswer(std::nullopt);
  w.form.inputFileAction->trigger();
  // After the cancelled answer the input dialog is hidden again.
  QVERIFY(w.form.inputFileDialog->isHidden());
  w.form.outputFileAction->trigger();
  QCOMPARE(answerer.fileDialogsAnswered(), 2);
  // The output menu action acts like "Ziel": with an empty output path it appends the extension of
  // the ".DAT" default.
  QCOMPARE(w.form.outputPathEdit->text(), QString(".dat"));  // "Ziel" appended the extension

  w.form.aboutAction->trigger();
  QVERIFY(w.about.isVisible());
  // The about box's close button only hides it; a second trigger shows it again, and the main
  // window stays visible throughout.
  Click(w.about.BitBtn1);
  QVERIFY(!w.about.isVisible());
  w.form.aboutAction->trigger();
  QVERIFY(w.about.isVisible());
  QVERIFY(w.form.isVisible());

  // "beenden" hides the main window and marks it closed.
  w.form.quitAction->trigger();
  QVERIFY(!w.form.isVisible());
  QVERIFY(w.form.IsClosed());
}

void TestHandlers::closeButtons() {
  Windows w;
  Show(w);
  // "Schließen" has the same effect as the "beenden" menu item.
  Click(w.form.closeButton);
  QVERIFY(!w.form.isVisible());
  QVERIFY(w.form.IsClosed());
}

void TestHandlers::closingMainWindowEndsProgram() {
  Windows w;
  Show(w);
  w.form.aboutAction->trigger();
  QVERIFY(w.about.isVisible());
  // The click is queued with no delay so it runs inside the event loop that exec starts, while the
  // about box is still open.
  QTimer::singleShot(0, [&] { Click(w.form.closeButton); });
  // Only a failure needs this: the program's loop would never end.
  QTimer::singleShot(10000, [] { QCoreApplication::exit(1); });
  // exec returns 0 only if closing the main window quits the loop even though the about window is
  // still visible; the guard timer would make it return 1.
  QCOMPARE(QApplication::exec(), 0);
}

QTEST_MAIN(TestHandlers)
#include "tst_handlers.moc"
