// Runs started from the window: browse runs stepped with "Weiter" and
// ended with "Stop", the progress bar, convert runs with what the user
// types, failures and the refused equal paths.

#include <QtTest>

#include "window_fixture.h"

using poi::test::BrowseDriver;
using poi::test::Click;
using poi::test::CsvLine;
using poi::test::CsvRecords;
using poi::test::Folder;
using poi::test::Show;
using poi::test::ModalAnswerer;
using poi::test::Windows;

namespace {

// Sets the paths and the function, and runs "Start" until it returns.
void Run(Windows& w, const QString& input, const QString& output, bool browse) {
  Click(browse ? w.form.browseRadio : w.form.convertRadio);
  w.form.inputPathEdit->setText(input);
  w.form.outputPathEdit->setText(output);
  w.form.UpdateStartEnabled();
  if (!w.form.startButton->isEnabled()) qFatal("Start is not enabled");
  Click(w.form.startButton);
}

// The state a normal end leaves: "Start" and the groups usable again.
void VerifyEndedNormally(Windows& w) {
  QVERIFY(w.form.startButton->isEnabled());
  QVERIFY(w.form.modeGroup->isEnabled());
  QVERIFY(w.form.regionFilterGroup->isEnabled());
  QVERIFY(!w.form.nextButton->isEnabled());
  QVERIFY(!w.form.stopButton->isEnabled());
  QCOMPARE(w.form.progressBar->value(), 100);
}

// Notes the value that each paint of a progress bar draws.
class PaintedValues : public QObject {
 public:
  explicit PaintedValues(QProgressBar* bar) : bar_(bar) { bar_->installEventFilter(this); }
  const std::vector<int>& values() const { return values_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == bar_ && event->type() == QEvent::Paint) values_.push_back(bar_->value());
    return false;
  }

 private:
  QProgressBar* bar_;
  std::vector<int> values_;
};

QStringList Names(const BrowseDriver& driver) {
  QStringList names;
  for (const BrowseDriver::Seen& seen : driver.seen()) names << seen.name;
  return names;
}

}  // namespace

class TestRun : public QObject {
  Q_OBJECT

 private slots:
  void browseRun_data();
  void browseRun();
  void counterBeforeFirstRecordIsPreviousRuns();
  void progressSequence();
  void everyProgressStepIsPainted();
  void startStaysDisabledDuringRun();
  void closeDuringRunEndsProgramAfterRun();
  void convertRunWritesWhatUserTyped();
  void convertRunShowsCounters();
  void failureState_data();
  void failureState();
  void equalPaths_data();
  void equalPaths();
};

void TestRun::browseRun_data() {
  QTest::addColumn<int>("records");
  QTest::addColumn<int>("stopAt");  // 0: "Weiter" on every record
  QTest::addColumn<int>("counted");
  QTest::newRow("Weiter to the end") << 3 << 0 << 3;
  QTest::newRow("Stop on record 2 of 10") << 10 << 2 << 2;
  QTest::newRow("Stop on the first record") << 4 << 1 << 1;
}

void TestRun::browseRun() {
  QFETCH(int, records);
  QFETCH(int, stopAt);
  QFETCH(int, counted);
  Folder folder;
  Windows w;
  Show(w);
  const QString output = folder.Path("never.dat");
  BrowseDriver driver(w.form, stopAt);
  driver.atRecord = [&](const BrowseDriver::Seen&) {
    QVERIFY(w.form.nextButton->isEnabled());
    QVERIFY(w.form.stopButton->isEnabled());
    QVERIFY(!w.form.startButton->isEnabled());
    QVERIFY(!w.form.modeGroup->isEnabled());
    QVERIFY(!w.form.regionFilterGroup->isEnabled());
    // The fields show the beginning of what the record holds.
    for (QLineEdit* field : {w.form.rawLineEdit, w.form.nameEdit, w.form.remarkEdit, w.form.xEdit}) {
      QCOMPARE(field->cursorPosition(), 0);
    }
  };
  Run(w, folder.Write("in.csv", CsvRecords(records)), output, true);

  QStringList expectedNames;
  for (int k = 1; k <= counted; ++k) expectedNames << QString("P%1").arg(k);
  QCOMPARE(Names(driver), expectedNames);
  // While record k is shown the counter still shows k - 1: empty before the
  // first record of the program's first run.
  for (int k = 1; k <= counted; ++k) {
    QCOMPARE(driver.seen()[k - 1].counter, k == 1 ? QString() : QString::number(k - 1));
  }
  QCOMPARE(w.form.recordCountEdit->text(), QString::number(counted));
  QCOMPARE(w.form.nameEdit->text(), QString("P%1").arg(counted));
  QCOMPARE(w.form.rawLineEdit->text(), QString::fromLatin1(CsvLine(counted)));
  VerifyEndedNormally(w);
  QVERIFY(!QFile::exists(output));  // browse mode never touches the output
}

void TestRun::counterBeforeFirstRecordIsPreviousRuns() {
  Folder folder;
  Windows w;
  Show(w);
  BrowseDriver driver(w.form);
  Run(w, folder.Write("three.csv", CsvRecords(3)), QString(), true);
  Run(w, folder.Write("two.csv", CsvRecords(2)), QString(), true);
  QCOMPARE(driver.seen().size(), std::size_t{5});
  QCOMPARE(driver.seen()[3].counter, QString("3"));
  QCOMPARE(driver.seen()[4].counter, QString("1"));
  QCOMPARE(w.form.recordCountEdit->text(), QString("2"));
}

void TestRun::progressSequence() {
  Folder folder;
  Windows w;
  Show(w);
  BrowseDriver driver(w.form);
  // A first run leaves the bar at 100; the next one starts it at 0.
  Run(w, folder.Write("one.csv", CsvRecords(1)), QString(), true);
  QCOMPARE(w.form.progressBar->value(), 100);
  constexpr int kRecords = 120;
  Run(w, folder.Write("many.csv", CsvRecords(kRecords)), QString(), true);

  // Record k is shown with the bar as record k - 1 left it: 2 per record,
  // back to 0 when it reaches 100.
  QCOMPARE(driver.seen().size(), std::size_t{1 + kRecords});
  std::vector<int> expected;
  int position = 0;
  for (int k = 1; k <= kRecords; ++k) {
    expected.push_back(position);
    position += 2;
    if (position == 100) position = 0;
  }
  std::vector<int> shown;
  for (std::size_t i = 1; i < driver.seen().size(); ++i) shown.push_back(driver.seen()[i].progress);
  QCOMPARE(shown, expected);
  QCOMPARE(shown[49], 98);
  QCOMPARE(shown[50], 0);   // after record 50
  QCOMPARE(shown[100], 0);  // after record 100
  QCOMPARE(position, 40);   // after record 120
  QCOMPARE(w.form.progressBar->value(), 100);
}

void TestRun::everyProgressStepIsPainted() {
  Folder folder;
  Windows w;
  // A step of 2 moves the bar by less than one of its chunks; each one must
  // still reach the screen while the run waits for "Weiter".
  PaintedValues painted(w.form.progressBar);
  Show(w);
  BrowseDriver driver(w.form);
  std::vector<int> drawnAtRecord;
  driver.atRecord = [&](const BrowseDriver::Seen&) {
#ifdef Q_OS_WIN
    // There the paint follows the record's fields one pass of the event
    // loop later, with the Windows platform as with the minimal one (under
    // wine); it must still come while the run waits, long before anyone
    // could click "Weiter". A step never painted still fails below, so the
    // wait's own answer is not needed.
    const auto paintedNow = [&] {
      return !painted.values().empty() && painted.values().back() == w.form.progressBar->value();
    };
    static_cast<void>(QTest::qWaitFor(paintedNow, poi::test::kPatienceMs));
#endif
    drawnAtRecord.push_back(painted.values().empty() ? -1 : painted.values().back());
  };
  Run(w, folder.Write("six.csv", CsvRecords(6)), QString(), true);
  QCOMPARE(drawnAtRecord, (std::vector<int>{0, 2, 4, 6, 8, 10}));
  WAIT_COMPARE(painted.values().back(), 100);
}

void TestRun::startStaysDisabledDuringRun() {
  Folder folder;
  Windows w;
  Show(w);
  ModalAnswerer answerer;
  BrowseDriver driver(w.form);
  driver.atRecord = [&](const BrowseDriver::Seen&) {
    // Both run the Start rule; during a run it leaves "Start" disabled.
    Click(w.form.outputAscRadio);
    answerer.QueueFileAnswer(std::nullopt);
    Click(w.form.inputBrowseButton);
    QVERIFY(!w.form.startButton->isEnabled());
  };
  Run(w, folder.Write("in.csv", CsvRecords(2)), folder.Path("out.dat"), true);
  QCOMPARE(answerer.fileDialogsAnswered(), 2);
  QCOMPARE(w.form.outputPathEdit->text(), folder.Path("out.asc"));
  VerifyEndedNormally(w);
}

void TestRun::closeDuringRunEndsProgramAfterRun() {
  Folder folder;
  Windows w;
  Show(w);
  BrowseDriver driver(w.form, 2);
  bool closedInWait = true;
  driver.atRecord = [&](const BrowseDriver::Seen&) {
    if (driver.seen().size() == 1) {
      closedInWait = w.form.close();
      Click(w.form.closeButton);
      w.form.quitAction->trigger();
    }
    QVERIFY(w.form.isVisible());
  };
  Run(w, folder.Write("in.csv", CsvRecords(5)), QString(), true);
  QVERIFY(!closedInWait);
  QCOMPARE(driver.seen().size(), std::size_t{2});  // the run went on until "Stop"
  WAIT_VERIFY(!w.form.isVisible());
  QVERIFY(w.form.IsClosed());
}

void TestRun::convertRunWritesWhatUserTyped() {
  Folder folder;
  Windows w;
  Show(w);
  Click(w.form.outputCsvRadio);  // CSV output
  bool typed = false;
  QTimer::singleShot(0, [&] {
    // Inside the run's message processing, with the record just read.
    QVERIFY(!w.form.startButton->isEnabled());
    QCOMPARE(w.form.nameEdit->text(), QString("P1"));
    w.form.nameEdit->setFocus();
    QTest::keyClick(w.form.nameEdit, Qt::Key_A, Qt::ControlModifier);
    // "ā" has no Windows-1252 code: the record gets '?', and the field
    // shows what the record holds.
    for (const char* key : {"S", "t", "r", "a", "\u00df", "e", " ", "\u20ac", "\u0101"}) {
      QTest::sendKeyEvent(QTest::Click, w.form.nameEdit, Qt::Key_unknown, QString::fromUtf8(key), Qt::NoModifier);
    }
    typed = true;
  });
  Run(w, folder.Write("in.csv", CsvRecords(1)), folder.Path("out.csv"), false);
  QVERIFY(typed);
  QCOMPARE(w.form.nameEdit->text(), QString("Stra\u00dfe \u20ac?"));
  QVERIFY2(folder.Read("out.csv").startsWith("Stra\xDF" "e \x80?,Remark 1,8.10000,50.50000,"),
           folder.Read("out.csv").constData());
  VerifyEndedNormally(w);
}

void TestRun::convertRunShowsCounters() {
  Folder folder;
  Windows w;
  Show(w);
  Click(w.form.germanyOnlyRadio);  // "Deutschland"
  Click(w.form.outputCsvRadio);  // CSV output
  QByteArray csv = CsvRecords(6);
  for (int k = 1; k <= 4; ++k) csv += "Far " + QByteArray::number(k) + ",,40.0,10.0,,,,\r\n";
  Run(w, folder.Write("in.csv", csv), folder.Path("out.csv"), false);
  QCOMPARE(w.form.recordCountEdit->text(), QString("10"));
  QCOMPARE(w.form.deletedCountEdit->text(), QString("4"));
  QVERIFY(!w.form.deletedCountEdit->isHidden());
  QCOMPARE(folder.Read("out.csv").count("\r\n"), 6);
  // The panel shows the last record, as read.
  QCOMPARE(w.form.nameEdit->text(), QString("Far 4"));
  QCOMPARE(w.form.xEdit->text(), QString("40.00000"));
  VerifyEndedNormally(w);
}

void TestRun::failureState_data() {
  QTest::addColumn<bool>("browse");
  QTest::newRow("convert mode") << false;
  QTest::newRow("browse mode") << true;
}

void TestRun::failureState() {
  QFETCH(bool, browse);
  Folder folder;
  Windows w;
  Show(w);
  ModalAnswerer answerer;
  const QString input = folder.Write("in.csv", CsvRecords(4) + "P5,Remark 5,8.5x,50.5,,,,\r\nP6,,1,1,,,,\r\n");
  {
    BrowseDriver driver(w.form);
    Run(w, input, folder.Path("out.dat"), browse);
    if (browse) QCOMPARE(driver.seen().size(), std::size_t{4});
  }
  QCOMPARE(answerer.boxes().size(), std::size_t{1});
  const poi::test::ShownBox& box = answerer.boxes()[0];
  QCOMPARE(box.icon, QMessageBox::Critical);
  QCOMPARE(box.title, QString("Karvo POI Format Converter"));
  QCOMPARE(box.text, QString("'8.5x' ist kein g\u00fcltiger Gleitkommawert."));

  // The panel and the counters as the failing step left them.
  QCOMPARE(w.form.recordCountEdit->text(), QString("4"));
  QCOMPARE(w.form.rawLineEdit->text(), QString("P5,Remark 5,8.5x,50.5,,,,"));
  QCOMPARE(w.form.nameEdit->text(), QString("P5"));
  QCOMPARE(w.form.progressBar->value(), 8);
  // The controls as the run's start left them.
  QVERIFY(!w.form.startButton->isEnabled());
  QVERIFY(!w.form.modeGroup->isEnabled());
  QVERIFY(!w.form.regionFilterGroup->isEnabled());
  QCOMPARE(w.form.nextButton->isEnabled(), browse);
  QCOMPARE(w.form.stopButton->isEnabled(), browse);

  // The Start rule gives "Start" back; the groups wait for a normal end.
  answerer.QueueFileAnswer(std::nullopt);
  Click(w.form.inputBrowseButton);
  QVERIFY(w.form.startButton->isEnabled());
  QVERIFY(!w.form.modeGroup->isEnabled());

  // The failed run let go of its files: the same paths run again.
  folder.Write("in.csv", CsvRecords(2));
  {
    BrowseDriver driver(w.form);
    Click(w.form.startButton);
  }
  QCOMPARE(answerer.boxes().size(), std::size_t{1});
  QCOMPARE(w.form.recordCountEdit->text(), QString("2"));
  VerifyEndedNormally(w);
}

void TestRun::equalPaths_data() {
  QTest::addColumn<bool>("browse");
  QTest::newRow("convert mode: refused") << false;
  QTest::newRow("browse mode: runs") << true;
}

void TestRun::equalPaths() {
  QFETCH(bool, browse);
  Folder folder;
  Windows w;
  Show(w);
  ModalAnswerer answerer;
  BrowseDriver driver(w.form);
  folder.Write("a.csv", CsvRecords(2));
  Run(w, folder.Path("a.csv"), folder.Path("A.CSV"), browse);
  if (browse) {
    QVERIFY(answerer.boxes().empty());
    QCOMPARE(w.form.recordCountEdit->text(), QString("2"));
    VerifyEndedNormally(w);
    return;
  }
  QCOMPARE(answerer.boxes().size(), std::size_t{1});
  QCOMPARE(answerer.boxes()[0].icon, QMessageBox::NoIcon);
  QCOMPARE(answerer.boxes()[0].title, QString("Karvo POI Format Converter"));
  QCOMPARE(answerer.boxes()[0].text, QString("Eingabefile darf nicht gleich Ausgabefile sein"));
  // Nothing else changed.
  QVERIFY(w.form.startButton->isEnabled());
  QVERIFY(w.form.modeGroup->isEnabled());
  QVERIFY(w.form.recordCountEdit->text().isEmpty());
  QCOMPARE(w.form.progressBar->value(), 0);
  QVERIFY(!folder.Exists("A.CSV"));
  QCOMPARE(folder.Read("a.csv"), CsvRecords(2));
}

QTEST_MAIN(TestRun)
#include "tst_run.moc"
