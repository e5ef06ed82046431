// The dialog "Konvertieren (alle Formate)", driven through its widgets: the
// options made from their declarations, the filters made from the format
// table, conversions compared byte for byte with poiconv, the merge of
// several inputs, duplicates, sorting, filters and dropped records as the
// README's examples of lists use them, a cancelled run, errors as poiconv
// prints them, the preview, drops, and the values kept for the next time.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QSettings>
#include <QtTest>
#include <set>
#include <string>

#include "app/dialog/convert_dialog.h"
#include "app/dialog/format_filters.h"
#include "app/dialog/option_panel.h"
#include "formats/format_table.h"
#include "run/run_options.h"
#include "window_fixture.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using poi::ConvertDialog;
using poi::ConvertJob;
using poi::FileFormat;
using poi::OptionKind;
using poi::test::Click;
using poi::test::CsvLine;
using poi::test::CsvRecords;
using poi::test::Drop;
using poi::test::FileDrag;
using poi::test::Folder;
using poi::test::ModalAnswerer;
using poi::test::PoiconvResult;
using poi::test::RunPoiconv;
using poi::test::TextDrag;

namespace {

const QByteArray kGpx =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<gpx version=\"1.1\" creator=\"Test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
    "<wpt lat=\"50.9413\" lon=\"6.9583\"><ele>53</ele><name>Dom</name><desc>Kirche</desc><sym>Church</sym></wpt>\n"
    "<wpt lat=\"48.1386\" lon=\"11.5736\"><name>Frauenkirche</name></wpt>\n"
    "<wpt lat=\"40.7484\" lon=\"-73.9857\"><name>Empire State</name></wpt>\n"
    "<trk><trkseg><trkpt lat=\"52.5163\" lon=\"13.3777\"><name>Tor</name></trkpt></trkseg></trk>\n"
    "</gpx>\n";

// A spreadsheet's table, known by its header row although it ends in .csv.
const QByteArray kTable =
    "Name;L\xC3\xA4ngengrad;Breitengrad;Telefon\r\n"
    "Rathaus;7,0982;50,7374;0228 1\r\n"
    "Museum;8,4037;49,0135;0721 2\r\n";

const QByteArray kBadCsv = CsvRecords(2) + "P3,,x,50.5,,,,\r\n";

const QByteArray kPolishGpx =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<gpx version=\"1.1\" creator=\"Test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
    "<wpt lat=\"52.2297\" lon=\"21.0122\"><name>\xC5\x81\xC3\xB3" "d\xC5\xBA</name></wpt>\n"
    "</gpx>\n";

// A spreadsheet of places, some of them twice: "CAFE ZENTRAL" 13 m from
// "Café Zentral", "GROSSMARKT" 14 m from "Großmarkt", the "Kiosk" 14 m from
// the café under a name of its own, the Bonn bakery 40 m from the station,
// and a second "Bahnhof" 300 m from the café, in another town than the
// first.
const QByteArray kPlaces =
    "Name;Ort;PLZ;L\xC3\xA4ngengrad;Breitengrad;typ\r\n"
    "Caf\xC3\xA9 Zentral;K\xC3\xB6ln;50667;6,9600;50,9400;cafe\r\n"
    "CAFE ZENTRAL;K\xC3\xB6ln;50667;6,9601;50,9401;cafe\r\n"
    "Gro\xC3\x9Fmarkt;Essen;45127;7,0100;51,4500;shop\r\n"
    "GROSSMARKT;Essen;45127;7,0102;51,4500;shop\r\n"
    "Kiosk;K\xC3\xB6ln;50667;6,9602;50,9400;shop\r\n"
    "Bahnhof;Bonn;53111;7,0980;50,7320;station\r\n"
    "B\xC3\xA4" "ckerei;Bonn;53111;7,0985;50,7322;shop\r\n"
    "Bahnhof;K\xC3\xB6ln;50667;6,9580;50,9430;station\r\n"
    "\xC3\x84rztehaus;Aachen;52062;6,0800;50,7750;doctors\r\n";

// The same café 6 m away under a name without its accent, and one more.
const QByteArray kPlacesGpx =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<gpx version=\"1.1\" creator=\"Test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
    "<wpt lat=\"50.94005\" lon=\"6.96005\"><name>Cafe Zentral</name></wpt>\n"
    "<wpt lat=\"50.9385\" lon=\"6.9547\"><name>Museum</name></wpt>\n"
    "</gpx>\n";

// A CSV whose second record lies in metres, not degrees: a warning.
const QByteArray kMetres = CsvLine(1) + "\r\n" + "P2,,771234.5,6600000.0,50667,K\xF6ln,,\r\n";

// The files of the README's examples in "Listen pflegen", in small: an OSM
// extract (as XML) with fuel stations and charging points of three brands,
// one of them outside the region, a bakery and a bare node; the region's
// polygon as the extract services publish it; the club's spreadsheet, with
// the Aral station of Köln once more; a colleague's GPX with the Shell
// station of Düsseldorf once more and a name beyond Windows-1252.
const QByteArray kExtract =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<osm version=\"0.6\" generator=\"Test\">\n"
    " <node id=\"1\" lat=\"50.9375\" lon=\"6.9603\"><tag k=\"amenity\" v=\"fuel\"/><tag k=\"brand\" v=\"Aral\"/>"
    "<tag k=\"name\" v=\"Aral\"/><tag k=\"addr:city\" v=\"K\xC3\xB6ln\"/></node>\n"
    " <node id=\"2\" lat=\"51.2277\" lon=\"6.7735\"><tag k=\"amenity\" v=\"fuel\"/><tag k=\"brand\" v=\"Shell\"/>"
    "<tag k=\"name\" v=\"Shell Tankstelle\"/><tag k=\"addr:city\" v=\"D\xC3\xBCsseldorf\"/></node>\n"
    " <node id=\"3\" lat=\"50.7374\" lon=\"7.0982\"><tag k=\"amenity\" v=\"fuel\"/><tag k=\"brand\" v=\"Esso\"/>"
    "<tag k=\"name\" v=\"Esso\"/><tag k=\"addr:city\" v=\"Bonn\"/></node>\n"
    " <node id=\"4\" lat=\"49.9929\" lon=\"8.2473\"><tag k=\"amenity\" v=\"fuel\"/><tag k=\"brand\" v=\"Aral\"/>"
    "<tag k=\"name\" v=\"Aral\"/><tag k=\"addr:city\" v=\"Mainz\"/></node>\n"
    " <node id=\"5\" lat=\"51.5136\" lon=\"7.4653\"><tag k=\"amenity\" v=\"charging_station\"/>"
    "<tag k=\"brand\" v=\"Aral pulse\"/><tag k=\"name\" v=\"Aral pulse\"/><tag k=\"addr:city\" v=\"Dortmund\"/></node>\n"
    " <node id=\"6\" lat=\"51.4556\" lon=\"7.0116\"><tag k=\"shop\" v=\"bakery\"/><tag k=\"brand\" v=\"Aral\"/>"
    "<tag k=\"name\" v=\"B\xC3\xA4" "ckerei\"/></node>\n"
    " <node id=\"7\" lat=\"51.4600\" lon=\"7.0200\"/>\n"
    "</osm>\n";

const QByteArray kRegionPoly =
    "nordrhein-westfalen\n"
    "1\n"
    "   5.800000E+00   5.030000E+01\n"
    "   9.500000E+00   5.030000E+01\n"
    "   9.500000E+00   5.250000E+01\n"
    "   5.800000E+00   5.250000E+01\n"
    "   5.800000E+00   5.030000E+01\n"
    "END\n"
    "END\n";

const QByteArray kClub =
    "Name;Ort;L\xC3\xA4ngengrad;Breitengrad;Telefon\r\n"
    "ARAL;K\xC3\xB6ln;6,9605;50,9376;0221 1\r\n"
    "Vereinsheim;Aachen;6,0839;50,7753;0241 2\r\n"
    "Caf\xC3\xA9 M\xC3\xBCller;Essen;7,0116;51,4556;0201 3\r\n";

const QByteArray kColleague =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<gpx version=\"1.1\" creator=\"Test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
    "<wpt lat=\"51.2278\" lon=\"6.7736\"><name>shell tankstelle</name></wpt>\n"
    "<wpt lat=\"50.7339\" lon=\"7.0997\"><name>Dvo\xC5\x99\xC3\xA1k Imbiss</name><desc>Bonn</desc></wpt>\n"
    "<wpt lat=\"51.2290\" lon=\"6.7800\"><name>Shell-Tankstelle</name></wpt>\n"
    "</gpx>\n";

void WriteInputs(const Folder& folder) {
  folder.Write("pois.gpx", kGpx);
  folder.Write("liste.csv", kTable);
  folder.Write("bad.csv", kBadCsv);
  folder.Write("polnisch.gpx", kPolishGpx);
  folder.Write("orte.csv", kPlaces);
  folder.Write("orte.gpx", kPlacesGpx);
  folder.Write("meter.csv", kMetres);
  folder.Write("nordrhein-westfalen.osm", kExtract);
  folder.Write("nordrhein-westfalen.poly", kRegionPoly);
  folder.Write("verein.csv", kClub);
  folder.Write("kollege.gpx", kColleague);
}

// An option's field, found as a user's script would find it: by its object
// name, which is the option's name.
QWidget* OptionField(ConvertDialog& dialog, const QString& name) {
  auto* field = dialog.findChild<QWidget*>(name);
  if (field == nullptr) qFatal("no field for %s", qPrintable(name));
  if (field != dialog.options->Field(name.toStdString())) qFatal("%s is not the panel's field", qPrintable(name));
  return field;
}

// Sets an option's field as poiconv would be given `--name value`: a switch
// is ticked, a choice chosen, a list's items ticked, a text gets a line,
// typed as a user types it.
void SetOption(ConvertDialog& dialog, const QString& name, const QString& value) {
  QWidget* field = OptionField(dialog, name);
  if (auto* box = qobject_cast<QCheckBox*>(field)) {
    Click(box);
  } else if (auto* combo = qobject_cast<QComboBox*>(field)) {
    const int index = combo->findData(value);
    if (index < 0) qFatal("%s has no choice %s", qPrintable(name), qPrintable(value));
    combo->setCurrentIndex(index);
  } else if (auto* text = qobject_cast<QPlainTextEdit*>(field)) {
    text->moveCursor(QTextCursor::End);
    if (!text->toPlainText().isEmpty()) QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, value);
  } else {
    for (const QString& item : value.split(u',')) {
      auto* box = field->findChild<QCheckBox*>(name + u'=' + item);
      if (box == nullptr) qFatal("%s has no item %s", qPrintable(name), qPrintable(item));
      Click(box);
    }
  }
}

// Every option back at its default, as a user would set it by hand.
void ClearOptions(ConvertDialog& dialog) {
  for (std::string_view name : dialog.options->Names()) {
    QWidget* field = dialog.options->Field(name);
    if (auto* box = qobject_cast<QCheckBox*>(field)) {
      box->setChecked(false);
    } else if (auto* combo = qobject_cast<QComboBox*>(field)) {
      combo->setCurrentIndex(0);
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(field)) {
      text->clear();
    } else {
      for (QCheckBox* item : field->findChildren<QCheckBox*>()) item->setChecked(false);
    }
  }
}

// poiconv's options as name and value pairs ("--areas" has none).
void SetOptions(ConvertDialog& dialog, const QStringList& options) {
  for (qsizetype i = 0; i < options.size(); ++i) {
    const QString name = options[i];
    QWidget* field = OptionField(dialog, name);
    const bool takesValue = qobject_cast<QCheckBox*>(field) == nullptr;
    SetOption(dialog, name, takesValue ? options[++i] : QString());
  }
}

// Clicks "Start" (or "Vorschau") and waits until the run has ended.
void RunDialog(ConvertDialog& dialog, QPushButton* button) {
  QVERIFY(button->isEnabled());
  Click(button);
  QVERIFY(dialog.RunInProgress() || !dialog.statusLabel->text().isEmpty());
  WAIT_VERIFY(!dialog.RunInProgress());
}

// The warnings of the dialog's list, as poiconv prints them.
QStringList WarningLines(const ConvertDialog& dialog) {
  QStringList lines;
  for (int row = 0; row < dialog.warningTable->rowCount(); ++row) {
    const QString input = dialog.warningTable->item(row, 0)->text();
    const QString record = dialog.warningTable->item(row, 1)->text();
    const QString line = dialog.warningTable->item(row, 2)->text();
    QString text = dialog.warningTable->item(row, 3)->text();
    const qsizetype kindEnd = text.indexOf(QStringLiteral(": ")) + 2;
    QString place;
    if (!input.isEmpty()) place += input + QStringLiteral(": ");
    if (!record.isEmpty()) place += QStringLiteral("Datensatz ") + record + (line.isEmpty() ? ": " : ", ");
    if (!line.isEmpty()) place += QStringLiteral("Zeile ") + line + QStringLiteral(": ");
    lines << QStringLiteral("poiconv: ") + text.left(kindEnd) + place + text.mid(kindEnd);
  }
  return lines;
}

QStringList Lines(const QString& text) { return text.split(u'\n', Qt::SkipEmptyParts); }

// A call of poiconv with -o, to be made in the dialog as well. The values
// of --within and --dropped are file names, taken in each one's folder.
struct ListCall {
  QStringList inputs;
  QString output;
  QStringList options;
  // Further files that the call writes (--dropped).
  QStringList alsoWritten = {};
};

QStringList InFolder(QStringList options, const Folder& folder) {
  for (qsizetype i = 0; i + 1 < options.size(); ++i) {
    if (options[i] == QStringLiteral("--within") || options[i] == QStringLiteral("--dropped")) {
      options[i + 1] = folder.Path(options[i + 1]);
      ++i;
    }
  }
  return options;
}

// Makes the call with poiconv in `reference` and in the dialog in `folder`,
// each on its own copy of the files; the dialog's inputs, output and
// options are set anew, as a user sets them. The same bytes in every file
// written, the same warnings and the same summary.
void ConvertBoth(ConvertDialog& dialog, const Folder& folder, const Folder& reference, const ListCall& call) {
  QStringList arguments = QStringList{"--progress"} + InFolder(call.options, reference);
  for (const QString& input : call.inputs) arguments << reference.Path(input);
  arguments << QStringLiteral("-o") << reference.Path(call.output);
  const PoiconvResult expected = RunPoiconv(arguments);
  if (expected.status != 0) qFatal("poiconv failed: %s", qPrintable(expected.err));

  dialog.inputList->selectAll();
  if (dialog.removeInputButton->isEnabled()) Click(dialog.removeInputButton);
  QStringList inputs;
  for (const QString& input : call.inputs) inputs << folder.Path(input);
  dialog.AddInputs(inputs);
  dialog.SetOutput(folder.Path(call.output));
  ClearOptions(dialog);
  SetOptions(dialog, InFolder(call.options, folder));
  RunDialog(dialog, dialog.startButton);
  if (QTest::currentTestFailed()) return;
  [&] {
    QVERIFY2(!dialog.statusLabel->property("error").toBool(), qPrintable(dialog.statusLabel->text()));
    for (const QString& file : QStringList{call.output} + call.alsoWritten) {
      QVERIFY2(!reference.Read(file).isEmpty(), qPrintable(file));
      QVERIFY2(folder.Read(file) == reference.Read(file), qPrintable(file));
    }
    // poiconv named the files of its own folder.
    QStringList poiconvLines = Lines(QString(expected.err).replace(reference.Dir(), folder.Dir()));
    QCOMPARE(QStringLiteral("poiconv: ") + dialog.summaryLabel->text(), poiconvLines.takeLast());
    QCoreApplication::processEvents();  // the warnings posted last
    QCOMPARE(WarningLines(dialog), poiconvLines);
  }();
}

// The names and towns of a CSV file that the run wrote, in their order.
QStringList NamesAndTowns(const QByteArray& csv) {
  QStringList shown;
  for (const QByteArray& line : csv.split('\n')) {
    if (line.trimmed().isEmpty()) continue;
    // CSV is Windows-1252; these names need no character beyond Latin-1.
    const QStringList fields = QString::fromLatin1(line.trimmed()).split(u',');
    shown << fields.value(0) + u'/' + fields.value(5);
  }
  return shown;
}

}  // namespace

class TestConvertDialog : public QObject {
  Q_OBJECT

  QTemporaryDir settingsDir_;

 private slots:
  void initTestCase();
  void init();
  void optionsFromDeclarations();
  void optionsSetTheRun();
  void filtersFromFormatTable();
  void inputListButtons();
  void convertLikePoiconv_data();
  void convertLikePoiconv();
  void mergeTwoInputs();
  void mergeWarningsNameTheirInput();
  void mergeDedupeSortIntoDat();
  void listOptionsLikePoiconv_data();
  void listOptionsLikePoiconv();
  void droppedRecords();
  void listExamplesOfTheReadme();
  void cancel();
  void errorsLikePoiconv_data();
  void errorsLikePoiconv();
  void preview();
  void previewShowsAHundred();
  void drops();
  void keepsLastValues();
  void mainWindowKeepsNothing();
};

void TestConvertDialog::initTestCase() {
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_.path());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir_.path());
}

void TestConvertDialog::init() {
  // Each test starts from the defaults.
  QSettings kept(QStringLiteral(POI_APP_ID), QStringLiteral("konvertieren"));
  kept.clear();
  kept.sync();
  QDir(settingsDir_.path()).removeRecursively();
  QDir().mkpath(settingsDir_.path());
}

// Every declared option has its field, of the kind its declaration says,
// and the panel holds nothing else.
void TestConvertDialog::optionsFromDeclarations() {
  ConvertDialog dialog;
  std::vector<std::string_view> declared;
  std::set<std::string_view> seen;
  const auto check = [&](const auto& option) {
    if (!seen.insert(option.name).second) return;
    declared.push_back(option.name);
    QWidget* field = dialog.options->Field(option.name);
    QVERIFY2(field, option.name.data());
    QCOMPARE(field->objectName(), QString::fromUtf8(option.name.data(), option.name.size()));
    const QString name = field->objectName();
    switch (option.kind) {
      case OptionKind::Switch:
        QVERIFY2(qobject_cast<QCheckBox*>(field), qPrintable(name));
        break;
      case OptionKind::OneOf: {
        auto* combo = qobject_cast<QComboBox*>(field);
        QVERIFY2(combo, qPrintable(name));
        QCOMPARE(combo->count(), static_cast<int>(option.choices.size()) + 1);
        QCOMPARE(combo->itemData(0).toString(), QString());  // the default
        for (std::size_t i = 0; i < option.choices.size(); ++i) {
          QCOMPARE(combo->itemData(static_cast<int>(i) + 1).toString(),
                   QString::fromUtf8(option.choices[i].data(), option.choices[i].size()));
        }
        break;
      }
      case OptionKind::ListOf:
        QCOMPARE(field->findChildren<QCheckBox*>().size(), static_cast<qsizetype>(option.choices.size()));
        for (std::string_view choice : option.choices) {
          QVERIFY(field->findChild<QCheckBox*>(name + u'=' + QString::fromUtf8(choice.data(), choice.size())));
        }
        break;
      case OptionKind::Text:
        QVERIFY2(qobject_cast<QPlainTextEdit*>(field), qPrintable(name));
        break;
    }
  };
  for (const poi::RunOption& option : poi::RunOptions()) check(option);
  for (const FileFormat& format : poi::FileFormats()) {
    for (const poi::FormatOption& option : format.options) check(option);
  }
  QVERIFY(declared.size() >= 12);
  QCOMPARE(dialog.options->Names(), declared);
}

void TestConvertDialog::optionsSetTheRun() {
  ConvertDialog dialog;
  dialog.show();
  poi::RunSettings defaults;
  poi::RunSettings untouched;
  dialog.options->Apply(untouched);
  QCOMPARE(untouched.inputCoordForm, defaults.inputCoordForm);
  QCOMPARE(untouched.gpxPoints, defaults.gpxPoints);
  QCOMPARE(untouched.encoding, defaults.encoding);
  QCOMPARE(untouched.areas, defaults.areas);

  SetOptions(dialog, {"--input-coords", "mercator", "--region", "germany", "--areas", "--gpx-points", "wpt,trkpt",
                      "--separator", "/", "--unmappable", "translit", "--encoding", "utf-8"});
  // Each line of a text is one use of the option; the last one counts
  // where it cannot be repeated, as on the command line.
  SetOption(dialog, "--osm-tags", "amenity=fuel");
  SetOption(dialog, "--osm-tags", "  shop=*  ");
  poi::RunSettings s;
  dialog.options->Apply(s);
  QCOMPARE(s.inputCoordForm, poi::CoordForm::Mercator);
  QCOMPARE(s.outputCoordForm, poi::CoordForm::LongLat);
  QCOMPARE(s.regionFilter, poi::RegionFilter::Germany);
  QVERIFY(s.areas);
  QCOMPARE(s.gpxPoints, unsigned{poi::kGpxWaypoints | poi::kGpxTrackPoints});
  QCOMPARE(s.ascSeparator, '/');
  QCOMPARE(s.unmappable, poi::Unmappable::Translit);
  QCOMPARE(s.encoding, poi::TextEncoding::Utf8);
  QCOMPARE(s.osmTags, std::string("shop=*"));
  QVERIFY(!s.strictWarnings);

  // --where may be given several times: each line is one, and all hold.
  SetOption(dialog, "--where", "amenity=fuel");
  SetOption(dialog, "--where", "name~^Aral");
  SetOption(dialog, "--sort", "city,name");
  SetOption(dialog, "--dedupe", "0.5km,alle");
  SetOption(dialog, "--dropped", "weg.geojson");
  auto* where = qobject_cast<QPlainTextEdit*>(dialog.findChild<QWidget*>("--where"));
  QCOMPARE(where->toPlainText(), QString("amenity=fuel\nname~^Aral"));
  poi::RunSettings lists;
  dialog.options->Apply(lists);
  QCOMPARE(lists.where, (std::vector<std::string>{"amenity=fuel", "name~^Aral"}));
  QCOMPARE(lists.sortKeys.size(), std::size_t{2});
  QCOMPARE(lists.sortKeys[0].field, poi::TextField::City);
  QCOMPARE(lists.sortKeys[1].field, poi::TextField::Name);
  QVERIFY(lists.dedupe.has_value());
  QCOMPARE(lists.dedupe->metres, 500.0);
  QVERIFY(lists.dedupe->ignoreNames);
  QCOMPARE(lists.droppedPath, std::string("weg.geojson"));
  QCOMPARE(lists.droppedFormat, poi::FormatNamed("geojson"));
}

void TestConvertDialog::filtersFromFormatTable() {
  const QStringList filters = poi::InputFileFilters();
  QVERIFY(filters.front().startsWith(QStringLiteral("alle POI-Dateien (")));
  QCOMPARE(filters.back(), QString("alle Dateien (*)"));
  int readable = 0;
  for (const FileFormat& f : poi::FileFormats()) {
    if (!f.canRead()) continue;
    ++readable;
    const QString title = QString::fromUtf8(f.title.data(), f.title.size());
    const auto own = std::find_if(filters.begin(), filters.end(),
                                  [&](const QString& filter) { return filter.startsWith(title + QStringLiteral(" (")); });
    QVERIFY2(own != filters.end(), qPrintable(title));
    for (std::string_view ending : f.endings) {
      const QString pattern = u'*' + QString::fromLatin1(ending.data(), ending.size());
      QVERIFY2(own->contains(pattern + u' ') || own->contains(pattern + u')'), qPrintable(*own));
      QVERIFY2(filters.front().contains(pattern), qPrintable(pattern));
    }
  }
  QCOMPARE(filters.size(), readable + 2);
  // Packed forms go with their format.
  const auto kml = std::find_if(filters.begin(), filters.end(), [](const QString& f) { return f.startsWith("KML ("); });
  QVERIFY(kml->contains("*.kmz"));
  const auto gpx = std::find_if(filters.begin(), filters.end(), [](const QString& f) { return f.startsWith("GPX ("); });
  QVERIFY(gpx->contains("*.gpx.gz") && gpx->contains("*.gpx.xz"));
  const auto dat = std::find_if(filters.begin(), filters.end(), [](const QString& f) { return f.startsWith("DAT ("); });
  QVERIFY(dat->contains("*.dat"));

  ConvertDialog dialog;
  QCOMPARE(dialog.inputFileDialog->nameFilters(), filters);
  QCOMPARE(dialog.outputFileDialog->nameFilters(), poi::OutputFileFilters());
  QCOMPARE(dialog.inputFileDialog->fileMode(), QFileDialog::ExistingFiles);
}

void TestConvertDialog::inputListButtons() {
  Folder folder;
  WriteInputs(folder);
  ConvertDialog dialog;
  dialog.show();
  ModalAnswerer answerer;
  QVERIFY(!dialog.startButton->isEnabled());
  QVERIFY(!dialog.previewButton->isEnabled());
  answerer.QueueFileAnswer(folder.Path("pois.gpx"));
  Click(dialog.addInputButton);
  answerer.QueueFileAnswer(folder.Path("liste.csv"));
  Click(dialog.addInputButton);
  answerer.QueueFileAnswer(std::nullopt);
  Click(dialog.addInputButton);
  QCOMPARE(answerer.fileDialogsAnswered(), 3);
  QCOMPARE(dialog.Inputs(), (QStringList{folder.Path("pois.gpx"), folder.Path("liste.csv")}));
  QVERIFY(dialog.previewButton->isEnabled());
  QVERIFY(!dialog.startButton->isEnabled());  // no output yet

  dialog.inputList->setCurrentRow(1);
  QVERIFY(!dialog.moveDownButton->isEnabled());
  Click(dialog.moveUpButton);
  QCOMPARE(dialog.Inputs(), (QStringList{folder.Path("liste.csv"), folder.Path("pois.gpx")}));
  QCOMPARE(dialog.inputList->currentRow(), 0);
  Click(dialog.moveDownButton);
  QCOMPARE(dialog.Inputs(), (QStringList{folder.Path("pois.gpx"), folder.Path("liste.csv")}));

  dialog.inputList->setCurrentRow(0);
  Click(dialog.removeInputButton);
  QCOMPARE(dialog.Inputs(), QStringList{folder.Path("liste.csv")});

  answerer.QueueFileAnswer(folder.Path("aus.dat"));
  Click(dialog.outputBrowseButton);
  QCOMPARE(dialog.outputPathEdit->text(), folder.Path("aus.dat"));
  QVERIFY(dialog.startButton->isEnabled());
}

void TestConvertDialog::convertLikePoiconv_data() {
  QTest::addColumn<QString>("input");
  QTest::addColumn<QString>("output");
  QTest::addColumn<QStringList>("options");
  QTest::newRow("GPX to DAT") << "pois.gpx" << "aus.dat" << QStringList{};
  QTest::newRow("table to DAT, Mercator") << "liste.csv" << "aus.dat" << QStringList{"--output-coords", "mercator"};
  QTest::newRow("GPX to CSV, Germany only") << "pois.gpx" << "aus.csv" << QStringList{"--region", "germany"};
  QTest::newRow("GPX track points to KML") << "pois.gpx" << "aus.kml" << QStringList{"--gpx-points", "wpt,trkpt"};
  QTest::newRow("table to GeoJSON") << "liste.csv" << "aus.geojson" << QStringList{};
  QTest::newRow("GPX to DAT, transliterated") << "polnisch.gpx" << "aus.dat"
                                              << QStringList{"--unmappable", "translit"};
}

// The same bytes, the same warnings and the same summary as poiconv.
void TestConvertDialog::convertLikePoiconv() {
  QFETCH(QString, input);
  QFETCH(QString, output);
  QFETCH(QStringList, options);
  Folder folder;
  WriteInputs(folder);
  Folder reference;
  const PoiconvResult expected =
      RunPoiconv(QStringList{"--progress"} + options + QStringList{folder.Path(input), reference.Path(output)});
  QCOMPARE(expected.status, 0);

  ConvertDialog dialog;
  dialog.show();
  dialog.AddInputs({folder.Path(input)});
  dialog.SetOutput(folder.Path(output));
  SetOptions(dialog, options);
  RunDialog(dialog, dialog.startButton);
  QCOMPARE(dialog.statusLabel->property("error").toBool(), false);
  QVERIFY2(dialog.statusLabel->text().startsWith(QStringLiteral("Fertig: ")), qPrintable(dialog.statusLabel->text()));
  QVERIFY(!reference.Read(output).isEmpty());
  QCOMPARE(folder.Read(output), reference.Read(output));
  QStringList poiconvLines = Lines(expected.err);
  QCOMPARE(QStringLiteral("poiconv: ") + dialog.summaryLabel->text(), poiconvLines.takeLast());
  QCoreApplication::processEvents();  // the warnings posted last
  QCOMPARE(WarningLines(dialog), poiconvLines);
  QCOMPARE(dialog.progressBar->value(), dialog.progressBar->maximum());
}

// Several inputs into one output, in the list's order: a DAT file has no
// header, so the merge is what poiconv writes of each, one after the other.
void TestConvertDialog::mergeTwoInputs() {
  Folder folder;
  WriteInputs(folder);
  Folder reference;
  QCOMPARE(RunPoiconv({folder.Path("pois.gpx"), reference.Path("a.dat")}).status, 0);
  QCOMPARE(RunPoiconv({folder.Path("liste.csv"), reference.Path("b.dat")}).status, 0);

  ConvertDialog dialog;
  dialog.show();
  dialog.AddInputs({folder.Path("pois.gpx"), folder.Path("liste.csv")});
  dialog.SetOutput(folder.Path("alle.dat"));
  RunDialog(dialog, dialog.startButton);
  QCOMPARE(dialog.statusLabel->property("error").toBool(), false);
  QCOMPARE(folder.Read("alle.dat"), reference.Read("a.dat") + reference.Read("b.dat"));
}

// With several inputs a record's number counts within its input, so a
// warning about it names the input, in a column of its own.
void TestConvertDialog::mergeWarningsNameTheirInput() {
  Folder folder;
  WriteInputs(folder);
  Folder reference;
  WriteInputs(reference);
  ConvertDialog dialog;
  dialog.show();
  ConvertBoth(dialog, folder, reference, {{"pois.gpx", "meter.csv"}, "alle.dat", {}});
  if (QTest::currentTestFailed()) return;
  QVERIFY(!dialog.warningTable->isColumnHidden(0));
  QList<QTableWidgetItem*> named = dialog.warningTable->findItems(folder.Path("meter.csv"), Qt::MatchExactly);
  QCOMPARE(named.size(), 1);
  QCOMPARE(dialog.warningTable->item(named.front()->row(), 1)->text(), QString("2"));
  QCOMPARE(dialog.summaryLabel->text(),
           QStringLiteral("5 Datensätze gelesen (%1 3, %2 2), 0 gefiltert, 5 geschrieben, 2 übersprungen, "
                          "2 Eigenschaften ausgelassen, 3 Warnungen")
               .arg(folder.Path("pois.gpx"), folder.Path("meter.csv")));

  // One input again: no input column, as poiconv names none.
  ConvertBoth(dialog, folder, reference, {{"meter.csv"}, "eine.dat", {}});
  if (QTest::currentTestFailed()) return;
  QVERIFY(dialog.warningTable->isColumnHidden(0));
  QCOMPARE(dialog.warningTable->rowCount(), 1);
  QCOMPARE(dialog.warningTable->item(0, 0)->text(), QString());
}

// A GPX and a table merged, without duplicates and sorted, into a DAT: the
// GPX comes first, so its café wins over the table's two.
void TestConvertDialog::mergeDedupeSortIntoDat() {
  Folder folder;
  WriteInputs(folder);
  Folder reference;
  WriteInputs(reference);
  ConvertDialog dialog;
  dialog.show();
  ConvertBoth(dialog, folder, reference,
              {{"orte.gpx", "orte.csv"}, "liste.dat", {"--dedupe", "25", "--sort", "name"}});
  if (QTest::currentTestFailed()) return;
  QVERIFY2(dialog.summaryLabel->text().startsWith(
               QStringLiteral("11 Datensätze gelesen (%1 2, %2 9), 0 gefiltert, 3 doppelt, 8 geschrieben")
                   .arg(folder.Path("orte.gpx"), folder.Path("orte.csv"))),
           qPrintable(dialog.summaryLabel->text()));
  // The status names the file as the system writes paths (with backslashes on Windows).
  QCOMPARE(dialog.statusLabel->text(), QStringLiteral("Fertig: 8 Datensätze in %1 geschrieben")
                                           .arg(QDir::toNativeSeparators(folder.Path("liste.dat"))));

  // The same list as CSV shows which records they are, in German order.
  ConvertBoth(dialog, folder, reference, {{"orte.gpx", "orte.csv"}, "liste.csv", {"--dedupe", "25", "--sort", "name"}});
  if (QTest::currentTestFailed()) return;
  QCOMPARE(NamesAndTowns(folder.Read("liste.csv")),
           (QStringList{QString::fromUtf8("Ärztehaus/Aachen"), QString::fromUtf8("Bäckerei/Bonn"), "Bahnhof/Bonn",
                        QString::fromUtf8("Bahnhof/Köln"), "Cafe Zentral/", QString::fromUtf8("Großmarkt/Essen"),
                        QString::fromUtf8("Kiosk/Köln"), "Museum/"}));
}

void TestConvertDialog::listOptionsLikePoiconv_data() {
  QTest::addColumn<QStringList>("options");
  QTest::addColumn<QStringList>("written");
  const auto u = [](const char* text) { return QString::fromUtf8(text); };
  QTest::newRow("--dedupe 25: the same name, accents, case and ß folded")
      << QStringList{"--dedupe", "25"}
      << QStringList{u("Café Zentral/Köln"), u("Großmarkt/Essen"), u("Kiosk/Köln"), "Bahnhof/Bonn",
                     u("Bäckerei/Bonn"), u("Bahnhof/Köln"), u("Ärztehaus/Aachen")};
  QTest::newRow("--dedupe 25,alle: any name")
      << QStringList{"--dedupe", "25,alle"}
      << QStringList{u("Café Zentral/Köln"), u("Großmarkt/Essen"), "Bahnhof/Bonn", u("Bäckerei/Bonn"),
                     u("Bahnhof/Köln"), u("Ärztehaus/Aachen")};
  QTest::newRow("--dedupe 0.5km,alle")
      << QStringList{"--dedupe", "0.5km,alle"}
      << QStringList{u("Café Zentral/Köln"), u("Großmarkt/Essen"), "Bahnhof/Bonn", u("Ärztehaus/Aachen")};
  QTest::newRow("--sort name: Ä as A, ß as ss, ties by their bytes, then in input order")
      << QStringList{"--sort", "name"}
      << QStringList{u("Ärztehaus/Aachen"), u("Bäckerei/Bonn"), "Bahnhof/Bonn", u("Bahnhof/Köln"),
                     u("CAFE ZENTRAL/Köln"), u("Café Zentral/Köln"), "GROSSMARKT/Essen", u("Großmarkt/Essen"),
                     u("Kiosk/Köln")};
  QTest::newRow("--sort city,name")
      << QStringList{"--sort", "city,name"}
      << QStringList{u("Ärztehaus/Aachen"), u("Bäckerei/Bonn"), "Bahnhof/Bonn", "GROSSMARKT/Essen",
                     u("Großmarkt/Essen"), u("Bahnhof/Köln"), u("CAFE ZENTRAL/Köln"), u("Café Zentral/Köln"),
                     u("Kiosk/Köln")};
  QTest::newRow("--sort by a property")
      << QStringList{"--sort", "typ,name"}
      << QStringList{u("CAFE ZENTRAL/Köln"), u("Café Zentral/Köln"), u("Ärztehaus/Aachen"), u("Bäckerei/Bonn"),
                     "GROSSMARKT/Essen", u("Großmarkt/Essen"), u("Kiosk/Köln"), "Bahnhof/Bonn", u("Bahnhof/Köln")};
  QTest::newRow("--dedupe and --sort")
      << QStringList{"--dedupe", "25", "--sort", "name"}
      << QStringList{u("Ärztehaus/Aachen"), u("Bäckerei/Bonn"), "Bahnhof/Bonn", u("Bahnhof/Köln"),
                     u("Café Zentral/Köln"), u("Großmarkt/Essen"), u("Kiosk/Köln")};
  QTest::newRow("two lines of --where: both must hold")
      << QStringList{"--where", "typ=shop|cafe", "--where", "name~^G"}
      << QStringList{u("Großmarkt/Essen"), "GROSSMARKT/Essen"};
}

// Duplicates, sorting and filters set in their generated fields: the same
// bytes as poiconv, and the records that the options say.
void TestConvertDialog::listOptionsLikePoiconv() {
  QFETCH(QStringList, options);
  QFETCH(QStringList, written);
  Folder folder;
  WriteInputs(folder);
  Folder reference;
  WriteInputs(reference);
  ConvertDialog dialog;
  dialog.show();
  ConvertBoth(dialog, folder, reference, {{"orte.csv"}, "aus.csv", options});
  if (QTest::currentTestFailed()) return;
  QCOMPARE(NamesAndTowns(folder.Read("aus.csv")), written);
}

// --dropped is offered with the run's options and writes what the filters
// and --dedupe dropped, each with its reason; a format without properties
// is refused there, as poiconv refuses it.
void TestConvertDialog::droppedRecords() {
  Folder folder;
  WriteInputs(folder);
  Folder reference;
  WriteInputs(reference);
  ConvertDialog dialog;
  dialog.show();
  auto* field = qobject_cast<QPlainTextEdit*>(OptionField(dialog, "--dropped"));
  QVERIFY(field);
  auto* label = dialog.findChild<QLabel*>("--droppedLabel");
  QVERIFY(label);
  QVERIFY(label->text().contains("poi:grund"));
  QCOMPARE(label->buddy(), field);

  ConvertBoth(dialog, folder, reference,
              {{"orte.csv"}, "aus.dat", {"--where", "typ=shop|cafe", "--dedupe", "25", "--dropped", "weg.geojson"},
               {"weg.geojson"}});
  if (QTest::currentTestFailed()) return;
  const QByteArray dropped = folder.Read("weg.geojson");
  QCOMPARE(dropped.count("\"poi:grund\":\"--dedupe\""), 2);
  QCOMPARE(dropped.count("\"poi:grund\":\"--where typ=shop|cafe\""), 3);

  const PoiconvResult refused = RunPoiconv({"--dropped", reference.Path("weg.dat"), reference.Path("orte.csv"),
                                            "-o", reference.Path("aus2.dat")});
  QCOMPARE(refused.status, 2);
  ClearOptions(dialog);
  SetOption(dialog, "--dropped", folder.Path("weg.dat"));
  dialog.SetOutput(folder.Path("aus2.dat"));
  Click(dialog.startButton);
  QVERIFY(!dialog.RunInProgress());
  QVERIFY(dialog.statusLabel->property("error").toBool());
  QCOMPARE(QStringLiteral("poiconv: ") + dialog.statusLabel->text(),
           Lines(refused.err).front().replace(reference.Dir(), folder.Dir()));
  QVERIFY(!folder.Exists("aus2.dat"));
  QVERIFY(!folder.Exists("weg.dat"));
}

// The three examples of "Listen pflegen" in the README, done in the dialog
// one after the other, each on the output of the one before: the same bytes
// as poiconv's.
void TestConvertDialog::listExamplesOfTheReadme() {
  Folder folder;
  WriteInputs(folder);
  Folder reference;
  WriteInputs(reference);
  ConvertDialog dialog;
  dialog.show();

  // An OSM extract filtered by tag and region.
  ConvertBoth(dialog, folder, reference,
              {{"nordrhein-westfalen.osm"},
               "tankstellen.geojson",
               {"--osm-tags", "amenity=fuel,amenity=charging_station", "--where", "brand~^(Aral|Shell)", "--within",
                "nordrhein-westfalen.poly"}});
  if (QTest::currentTestFailed()) return;
  QCOMPARE(dialog.summaryLabel->text(), QStringLiteral("5 Datensätze gelesen, 2 gefiltert, 3 geschrieben"));

  // Merged with a spreadsheet and a GPX.
  ConvertBoth(dialog, folder, reference, {{"tankstellen.geojson", "verein.csv", "kollege.gpx"}, "liste.geojson", {}});
  if (QTest::currentTestFailed()) return;
  QCOMPARE(dialog.summaryLabel->text(),
           QStringLiteral("9 Datensätze gelesen (%1 3, %2 3, %3 3), 0 gefiltert, 9 geschrieben")
               .arg(folder.Path("tankstellen.geojson"), folder.Path("verein.csv"), folder.Path("kollege.gpx")));

  // Deduplicated and sorted into a DAT, with what was dropped.
  ConvertBoth(dialog, folder, reference,
              {{"liste.geojson"},
               "liste.dat",
               {"--dedupe", "50", "--sort", "city,name", "--dropped", "weg.geojson", "--unmappable", "translit"},
               {"weg.geojson"}});
  if (QTest::currentTestFailed()) return;
  QVERIFY2(dialog.summaryLabel->text().startsWith(
               QStringLiteral("9 Datensätze gelesen, 0 gefiltert, 2 doppelt, 7 geschrieben, 1 Zeichen ersetzt")),
           qPrintable(dialog.summaryLabel->text()));
  QCOMPARE(folder.Read("weg.geojson").count("\"poi:grund\":\"--dedupe\""), 2);
}

// "Abbrechen" ends the run between two records; the output is a complete
// document of the records before. The input is a pipe, so that the run
// cannot end before the test has cancelled it.
void TestConvertDialog::cancel() {
#ifndef Q_OS_UNIX
  QSKIP("needs a named pipe");
#else
  Folder folder;
  const QString pipe = folder.Path("rohr.csv");
  QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  ConvertDialog dialog;
  dialog.show();
  dialog.AddInputs({pipe});
  dialog.SetOutput(folder.Path("aus.gpx"));
  // Named, so that nothing waits for 64 KiB to recognise it.
  dialog.inputFormatCombo->setCurrentIndex(dialog.inputFormatCombo->findData("csv"));
  SetOption(dialog, "--encoding", "cp1252");
  Click(dialog.startButton);
  QVERIFY(dialog.RunInProgress());
  QVERIFY(!dialog.startButton->isEnabled());
  QVERIFY(dialog.cancelButton->isEnabled());

  QFile writer(pipe);
  QVERIFY(writer.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
  QByteArray first;
  QByteArray more;
  for (int k = 1; k <= 20; ++k) (k <= 10 ? first : more).append(CsvLine(k) + "\r\n");
  QCOMPARE(writer.write(first), first.size());
  // The dialog answers while the run waits for the pipe.
  WAIT_VERIFY(dialog.statusLabel->text().contains(QStringLiteral("10 Datensätze gelesen")));
  Click(dialog.cancelButton);
  writer.write(more);
  writer.close();
  WAIT_VERIFY(!dialog.RunInProgress());

  QCOMPARE(dialog.statusLabel->text(),
           QStringLiteral("Abgebrochen: %1 ist ein vollständiges Dokument mit den 10 Datensätzen, "
                          "die bis dahin geschrieben waren")
               .arg(folder.Path("aus.gpx")));
  QCOMPARE(dialog.summaryLabel->text(), QString("10 Datensätze gelesen, 0 gefiltert, 10 geschrieben, abgebrochen"));
  QVERIFY(dialog.startButton->isEnabled());
  QVERIFY(!dialog.cancelButton->isEnabled());
  // A complete GPX document with the first ten records.
  QVERIFY(folder.Read("aus.gpx").trimmed().endsWith("</gpx>"));
  const PoiconvResult back = RunPoiconv({folder.Path("aus.gpx"), folder.Path("zurueck.csv")});
  QCOMPARE(back.status, 0);
  const QList<QByteArray> lines = folder.Read("zurueck.csv").split('\n');
  QCOMPARE(lines.size(), 11);  // ten lines and the empty rest after the last line end
  for (int k = 1; k <= 10; ++k) QVERIFY(lines[k - 1].startsWith("P" + QByteArray::number(k) + ","));
#endif
}

void TestConvertDialog::errorsLikePoiconv_data() {
  QTest::addColumn<QStringList>("inputs");
  QTest::addColumn<QString>("output");
  QTest::addColumn<QStringList>("options");
  QTest::newRow("no number") << QStringList{"bad.csv"} << "aus.dat" << QStringList{};
  QTest::newRow("no number in the second input") << QStringList{"pois.gpx", "bad.csv"} << "aus.dat" << QStringList{};
  QTest::newRow("character beyond Windows-1252") << QStringList{"polnisch.gpx"} << "aus.csv" << QStringList{};
  QTest::newRow("character beyond Windows-1252 in the second input")
      << QStringList{"liste.csv", "polnisch.gpx"} << "aus.csv" << QStringList{};
  QTest::newRow("warning under --strict") << QStringList{"pois.gpx"} << "aus.dat" << QStringList{"--strict"};
  QTest::newRow("missing input") << QStringList{"fehlt.gpx"} << "aus.dat" << QStringList{};
  QTest::newRow("missing second input") << QStringList{"pois.gpx", "fehlt.gpx"} << "aus.dat" << QStringList{};
  QTest::newRow("output without format") << QStringList{"pois.gpx"} << "aus.xyz" << QStringList{};
  QTest::newRow("wrong option value") << QStringList{"pois.gpx"} << "aus.dat" << QStringList{"--osm-tags", "=fuel"};
  QTest::newRow("wrong distance") << QStringList{"pois.gpx"} << "aus.dat" << QStringList{"--dedupe", "25 Meter"};
  QTest::newRow("wrong sort key") << QStringList{"pois.gpx"} << "aus.dat" << QStringList{"--sort", "name,,city"};
  QTest::newRow("wrong condition") << QStringList{"pois.gpx"} << "aus.dat" << QStringList{"--where", "name~("};
}

// The German message with its file, record and line as poiconv prints it,
// and the same output up to the failure.
void TestConvertDialog::errorsLikePoiconv() {
  QFETCH(QStringList, inputs);
  QFETCH(QString, output);
  QFETCH(QStringList, options);
  Folder folder;
  WriteInputs(folder);
  Folder reference;
  QStringList arguments = options;
  QStringList paths;
  for (const QString& input : inputs) {
    arguments << folder.Path(input);
    paths << folder.Path(input);
  }
  const PoiconvResult expected = RunPoiconv(arguments + QStringList{"-o", reference.Path(output)});
  QVERIFY(expected.status != 0);

  ConvertDialog dialog;
  dialog.show();
  dialog.AddInputs(paths);
  dialog.SetOutput(folder.Path(output));
  SetOptions(dialog, options);
  Click(dialog.startButton);
  WAIT_VERIFY(!dialog.RunInProgress());
  QVERIFY(dialog.statusLabel->property("error").toBool());
  // The failure is poiconv's last line, after the warnings and before the
  // hint at --help of a wrong call; poiconv wrote into a folder of its own.
  QStringList poiconvLines = Lines(QString(expected.err).replace(reference.Dir(), folder.Dir()));
  if (poiconvLines.back() == QStringLiteral("Hilfe: poiconv --help")) poiconvLines.removeLast();
  QCOMPARE(QStringLiteral("poiconv: ") + dialog.statusLabel->text(), poiconvLines.takeLast());
  QCoreApplication::processEvents();  // the warnings posted last
  QCOMPARE(WarningLines(dialog), poiconvLines);
  QCOMPARE(folder.Read(output), reference.Read(output));
  QVERIFY(dialog.startButton->isEnabled());
}

void TestConvertDialog::preview() {
  Folder folder;
  WriteInputs(folder);
  ConvertDialog dialog;
  dialog.show();
  dialog.AddInputs({folder.Path("pois.gpx"), folder.Path("liste.csv")});
  // Nothing is written: no output is needed.
  RunDialog(dialog, dialog.previewButton);
  QCOMPARE(dialog.statusLabel->property("error").toBool(), false);
  QCOMPARE(dialog.resultTabs->currentWidget(), dialog.previewTable);
  QTableWidget* table = dialog.previewTable;
  QCOMPARE(table->rowCount(), 3);  // the waypoints of the first input
  QStringList headers;
  for (int c = 0; c < table->columnCount(); ++c) headers << table->horizontalHeaderItem(c)->text();
  const auto cell = [&](int row, const QString& header) {
    const qsizetype column = headers.indexOf(header);
    if (column < 0) qFatal("no column %s", qPrintable(header));
    QTableWidgetItem* item = table->item(row, static_cast<int>(column));
    return item ? item->text() : QString();
  };
  QCOMPARE(headers.mid(0, 4), (QStringList{"Name", "Bemerkung", "X", "Y"}));
  QVERIFY(headers.contains("ele") && headers.contains("sym"));
  QCOMPARE(cell(0, "Name"), QString("Dom"));
  QCOMPARE(cell(0, "Bemerkung"), QString("Kirche"));
  QCOMPARE(cell(0, "ele"), QString("53"));
  QCOMPARE(cell(0, "sym"), QString("Church"));
  QCOMPARE(cell(1, "Name"), QString("Frauenkirche"));
  QCOMPARE(cell(1, "ele"), QString());
  QVERIFY(cell(2, "X").startsWith("-73.98"));
  QCOMPARE(cell(2, "Y").left(6), QString("40.748"));
  QVERIFY(!folder.Exists("aus.dat"));
}

void TestConvertDialog::previewShowsAHundred() {
  Folder folder;
  folder.Write("viele.csv", CsvRecords(150));
  ConvertDialog dialog;
  dialog.show();
  dialog.AddInputs({folder.Path("viele.csv")});
  RunDialog(dialog, dialog.previewButton);
  QCOMPARE(dialog.previewTable->rowCount(), ConvertDialog::kPreviewRecords);
  QCOMPARE(dialog.previewTable->item(99, 0)->text(), QString("P100"));
}

// Files dropped anywhere on the dialog are inputs; one file on the output's
// field is the output. No field receives a file's address.
void TestConvertDialog::drops() {
  Folder folder;
  WriteInputs(folder);
  QVERIFY(QDir(folder.Dir()).mkdir("ordner"));
  ConvertDialog dialog;
  dialog.show();
  QVERIFY(poi::test::WaitExposed(dialog));
  QVERIFY(Drop(dialog.inputList, *FileDrag({folder.Path("pois.gpx"), folder.Path("liste.csv")})));
  QVERIFY(Drop(dialog.optionsGroup, *FileDrag({folder.Path("bad.csv")})));
  auto* tags = qobject_cast<QPlainTextEdit*>(dialog.options->Field("--osm-tags"));
  QVERIFY(tags);
  dialog.optionsArea->ensureWidgetVisible(tags);
  QVERIFY(Drop(tags, *FileDrag({folder.Path("polnisch.gpx")})));
  QVERIFY(tags->toPlainText().isEmpty());
  QCOMPARE(dialog.Inputs(), (QStringList{folder.Path("pois.gpx"), folder.Path("liste.csv"), folder.Path("bad.csv"),
                                         folder.Path("polnisch.gpx")}));
  QVERIFY(Drop(dialog.outputPathEdit, *FileDrag({folder.Path("aus.kml")})));
  QCOMPARE(dialog.outputPathEdit->text(), folder.Path("aus.kml"));
  // Text still goes into a text field.
  QVERIFY(Drop(tags, *TextDrag(QStringLiteral("shop=*"))));
  QCOMPARE(tags->toPlainText(), QString("shop=*"));
  // A folder is no input.
  QVERIFY(Drop(dialog.inputList, *FileDrag({folder.Path("ordner")})));
  QCOMPARE(dialog.Inputs().size(), 4);
  QCOMPARE(dialog.statusLabel->text(), folder.Path("ordner") + QStringLiteral(" ist ein Ordner"));
}

void TestConvertDialog::keepsLastValues() {
  Folder folder;
  WriteInputs(folder);
  {
    ConvertDialog dialog;
    dialog.show();
    dialog.AddInputs({folder.Path("pois.gpx")});
    dialog.SetOutput(folder.Path("aus.kml"));
    SetOptions(dialog, {"--region", "germany", "--areas", "--gpx-points", "wpt,trkpt", "--osm-tags", "amenity=fuel"});
    dialog.outputFormatCombo->setCurrentIndex(dialog.outputFormatCombo->findData("geojson"));
    RunDialog(dialog, dialog.startButton);
  }
  ConvertDialog again;
  QCOMPARE(qobject_cast<QComboBox*>(again.options->Field("--region"))->currentData().toString(), QString("germany"));
  QCOMPARE(qobject_cast<QComboBox*>(again.options->Field("--input-coords"))->currentIndex(), 0);
  QVERIFY(qobject_cast<QCheckBox*>(again.options->Field("--areas"))->isChecked());
  QVERIFY(!qobject_cast<QCheckBox*>(again.options->Field("--strict"))->isChecked());
  QWidget* points = again.options->Field("--gpx-points");
  QVERIFY(points->findChild<QCheckBox*>("--gpx-points=wpt")->isChecked());
  QVERIFY(!points->findChild<QCheckBox*>("--gpx-points=rtept")->isChecked());
  QVERIFY(points->findChild<QCheckBox*>("--gpx-points=trkpt")->isChecked());
  QCOMPARE(qobject_cast<QPlainTextEdit*>(again.options->Field("--osm-tags"))->toPlainText(), QString("amenity=fuel"));
  QCOMPARE(again.outputFormatCombo->currentData().toString(), QString("geojson"));
  QCOMPARE(again.inputFormatCombo->currentIndex(), 0);
  // The files are the user's choice each time.
  QVERIFY(again.Inputs().isEmpty());
  QVERIFY(again.outputPathEdit->text().isEmpty());
}

void TestConvertDialog::mainWindowKeepsNothing() {
  Folder folder;
  const QString input = folder.Write("in.csv", CsvRecords(3));
  poi::test::Windows w;
  poi::test::Show(w);
  w.form.inputPathEdit->setText(input);
  w.form.outputPathEdit->setText(folder.Path("out.dat"));
  Click(w.form.germanyOnlyRadio);
  Click(w.form.outputMercatorRadio);
  w.form.UpdateStartEnabled();
  Click(w.form.startButton);
  QVERIFY(folder.Exists("out.dat"));
  w.form.close();
  QVERIFY(QDir(settingsDir_.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries, QDir::NoSort).isEmpty());
  QVERIFY(QSettings(QStringLiteral(POI_APP_ID), QStringLiteral("konvertieren")).allKeys().isEmpty());
}

QTEST_MAIN(TestConvertDialog)
#include "tst_convert_dialog.moc"
