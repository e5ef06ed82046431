// The windows as designed: places, texts, fonts and the state at start.

#include <QFileDialog>
#include <QtTest>

#include "poi/version.h"
#include "window_fixture.h"

using poi::TForm1;
using poi::test::Show;
using poi::test::Windows;

class TestLayout : public QObject {
  Q_OBJECT

  // Nothing here changes the windows, so all tests look at one pair, the
  // main window shown and so laid out as a user sees it.
  std::unique_ptr<Windows> windows_;

  // One row for each control of both windows.
  void AddControlRows();

 private slots:
  void initTestCase() {
    windows_ = std::make_unique<Windows>();
    Show(*windows_);
  }
  void noControlCoversAnother_data() { AddControlRows(); }
  void noControlCoversAnother();
  void controlsStayInsideTheirParent_data() { AddControlRows(); }
  void controlsStayInsideTheirParent();
  void placesUsersSee_data();
  void placesUsersSee();
  void controlTexts_data();
  void controlTexts();
  void fonts();
  void menu();
  void stateAtStart();
  void aboutBox();
  void labelsShowTheirWholeText_data();
  void labelsShowTheirWholeText();
};

namespace {

// A window's controls: its named widgets below the client area, each placed
// by the window's own code. Widgets without a name, or with one of Qt's own
// "qt_" names, are parts that Qt puts inside a control. Hidden controls
// count too: the handlers show them.
QList<QWidget*> Controls(QWidget* window) {
  auto* main = qobject_cast<QMainWindow*>(window);
  QList<QWidget*> controls = (main ? main->centralWidget() : window)->findChildren<QWidget*>();
  controls.removeIf([](const QWidget* widget) {
    return widget->objectName().isEmpty() || widget->objectName().startsWith(u"qt_");
  });
  return controls;
}

// Where a control lies in its window, so that controls of different groups
// can be compared.
QRect InWindow(const QWidget* control) {
  return QRect(control->mapTo(control->window(), QPoint(0, 0)), control->size());
}

QString Place(const QWidget* control, const QRect& r) {
  return QStringLiteral("%1 at %2,%3 %4x%5")
      .arg(control->objectName())
      .arg(r.left())
      .arg(r.top())
      .arg(r.width())
      .arg(r.height());
}

// The window is drawn on a grid where neighbours may share their border
// line: the group box "Dateityp" at x 8 and 65 wide ends in column 72, the
// column where the box beside it begins; radio buttons 17 high stand 16
// apart; the bevels begin in row 32, the last row of the buttons above.
// Such a shared edge leaves the two rectangles a common strip one pixel
// wide or high (a QRect's right() and bottom() are its last pixel inside).
// A common part thicker than that in both directions is an overlap, and
// only a frame may have one: a group box, or a bevel (a plain QFrame; a
// QLabel is a QFrame too, hence the exact class), that encloses the other
// control whole. That covers a group box's own buttons and the controls
// that a bevel is drawn round; a control dropped onto a group's buttons
// still overlaps them.
bool SharesAtMostAnEdge(const QRect& a, const QRect& b) {
  const QRect common = a.intersected(b);
  return common.isEmpty() || common.width() == 1 || common.height() == 1;
}

bool Encloses(const QWidget* outer, const QWidget* inner) {
  const bool frame = qobject_cast<const QGroupBox*>(outer) || outer->metaObject() == &QFrame::staticMetaObject;
  return frame && InWindow(outer).contains(InWindow(inner));
}

}  // namespace

void TestLayout::AddControlRows() {
  QTest::addColumn<QWidget*>("control");
  Windows& w = *windows_;
  for (QWidget* window : std::initializer_list<QWidget*>{&w.form, &w.about}) {
    for (QWidget* control : Controls(window)) {
      QTest::addRow("%s %s", qPrintable(window->objectName()), qPrintable(control->objectName())) << control;
    }
  }
}

void TestLayout::noControlCoversAnother() {
  QFETCH(QWidget*, control);
  for (const QWidget* other : Controls(control->window())) {
    if (other == control || Encloses(control, other) || Encloses(other, control)) continue;
    QVERIFY2(SharesAtMostAnEdge(InWindow(control), InWindow(other)),
             qPrintable(Place(control, InWindow(control)) + QStringLiteral(" overlaps ") +
                        Place(other, InWindow(other)) + QStringLiteral(" in the window")));
  }
}

void TestLayout::controlsStayInsideTheirParent() {
  QFETCH(QWidget*, control);
  const QWidget* parent = control->parentWidget();
  QVERIFY2(parent->rect().contains(control->geometry()),
           qPrintable(Place(control, control->geometry()) + QStringLiteral(" leaves %1 of %2x%3")
                                                                .arg(parent->objectName())
                                                                .arg(parent->width())
                                                                .arg(parent->height())));
}

void TestLayout::placesUsersSee_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("place");  // left, top, width, height in the parent
  // The places that users and the README's pictures know the window by.
  // The other controls are placed by main_form_layout.cpp alone and held by
  // the two rules above.
  const auto row = [](const char* name, const QRect& place) {
    QTest::newRow(name) << QString::fromLatin1(name) << place;
  };
  row("input", QRect(8, 40, 297, 21));
  row("output", QRect(320, 40, 313, 21));
  row("StartBtn", QRect(8, 312, 49, 25));
  row("GroupBox1", QRect(8, 64, 65, 73));       // input "Dateityp"
  row("GroupBox2", QRect(320, 64, 65, 73));     // output "Dateityp"
  row("GroupBox3", QRect(8, 152, 145, 89));     // "Funktion"
  row("GroupBox4", QRect(165, 146, 473, 265));  // "Datensatzinhalt"
}

void TestLayout::placesUsersSee() {
  QFETCH(QString, name);
  QFETCH(QRect, place);
  auto* widget = windows_->form.findChild<QWidget*>(name);
  QVERIFY(widget);
  QCOMPARE(widget->geometry(), place);
}

void TestLayout::controlTexts_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("hint");
  const auto row = [](const char* name, const QString& text, const QString& hint = QString()) {
    QTest::newRow(name) << QString::fromLatin1(name) << text << hint;
  };
  row("BitBtn1", "S&chließen", "Programm beenden");
  row("Label1", "Input file");
  row("BitBtn3", "Quelle", "Quellpfad");
  row("Label2", "Output file");
  row("BitBtn4", "Ziel", "Zielpfad");
  row("GroupBox1", "Dateityp");
  row("RadioButton1", ".DAT");
  row("RadioButton2", ".CSV");
  row("RadioButton9", ".ASC");
  row("GroupBox2", "Dateityp");
  row("RadioButton10", ".DAT");
  row("RadioButton4", ".CSV");
  row("RadioButton3", ".ASC");
  row("GroupBox7", "Zahlenformat");
  row("RadioButton14", "Long/Lat");
  row("RadioButton15", "Mercator");
  row("GroupBox8", "Zahlenformat");
  row("RadioButton16", "Long/Lat");
  row("RadioButton17", "Mercator");
  row("GroupBox3", "Funktion");
  row("RadioButton5", "Ansehen/Blättern");
  row("RadioButton6", "Konvertieren");
  row("RadioButton13", "Einfügen");
  row("RadioButton18", "Sortieren");
  row("GroupBox5", "Filter (nur Long/Lat.)");
  row("RadioButton7", "Alle");
  row("RadioButton8", "Deutschland");
  row("GroupBox6", "Trennzeich.");
  row("RadioButton11", "';'");
  row("RadioButton12", "'/'");
  row("GroupBox9", "Felder");
  row("RadioButton19", "2");
  row("RadioButton20", "4");
  row("StartBtn", "Start");
  row("BitBtn5", "Weiter");
  row("BitBtn6", "Stop");
  row("Label15", "Zähler");
  row("Label11", "gelöscht");
  row("GroupBox4", "Datensatzinhalt");
  row("Label13", "Zeile");
  row("Label5", "Trava Header");
  row("Label6", "Name");
  row("Label7", "Bemerkung");
  row("Label8", "Hausnummer");
  row("Label9", "Strasse");
  row("Label10", "Stadt");
  row("Label12", "Postleitzahl");
  row("Label4", "Lat./E");
  row("Label3", "Long./N");
}

void TestLayout::controlTexts() {
  QFETCH(QString, name);
  QFETCH(QString, text);
  QFETCH(QString, hint);
  Windows& w = *windows_;
  auto* widget = w.form.findChild<QWidget*>(name);
  QVERIFY(widget);
  QString shown;
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) shown = button->text();
  if (auto* label = qobject_cast<QLabel*>(widget)) shown = label->text();
  if (auto* group = qobject_cast<QGroupBox*>(widget)) shown = group->title();
  QCOMPARE(shown, text);
  QCOMPARE(widget->toolTip(), hint);
}

void TestLayout::fonts() {
  Windows& w = *windows_;
  QCOMPARE(w.form.font().pixelSize(), 11);
  QCOMPARE(w.form.inputFileLabel->font().pixelSize(), 16);
  QCOMPARE(w.form.outputFileLabel->font().pixelSize(), 16);
  QCOMPARE(w.form.startButton->font().pixelSize(), 13);
  for (QPushButton* button : {w.form.startButton, w.form.nextButton, w.form.stopButton}) QVERIFY(button->font().bold());
  for (QLabel* label : {w.form.rawLineLabel, w.form.headerLabel, w.form.nameLabel, w.form.remarkLabel,
                        w.form.houseNumberLabel, w.form.streetLabel, w.form.cityLabel, w.form.postCodeLabel}) {
    QCOMPARE(label->font().pixelSize(), 13);
  }
  QVERIFY(!w.form.inputBrowseButton->icon().isNull());
  QVERIFY(!w.form.outputBrowseButton->icon().isNull());
}

void TestLayout::menu() {
  Windows& w = *windows_;
  QCOMPARE(w.form.windowTitle(), QString("Karvo POI Format Converter"));
  const QList<QAction*> bar = w.form.mainMenu->actions();
  QCOMPARE(bar.size(), 3);
  QCOMPARE(bar[0]->text(), QString("Datei"));
  QCOMPARE(bar[0]->menu(), w.form.fileMenu);
  QCOMPARE(bar[1]->text(), QString("Bearbeiten"));
  QCOMPARE(bar[1]->menu(), w.form.editMenu);
  QCOMPARE(bar[2], w.form.aboutAction);
  QCOMPARE(w.form.aboutAction->text(), QString("About"));
  QCOMPARE(w.form.aboutAction->menu(), nullptr);
  QCOMPARE(w.form.fileMenu->actions(), (QList<QAction*>{w.form.convertAllAction, w.form.mapAction, w.form.quitAction}));
  QCOMPARE(w.form.mapAction->text(), QString("Karte"));
  QCOMPARE(w.form.convertAllAction->text(), QString("Konvertieren (alle Formate)\u2026"));
  QCOMPARE(w.form.quitAction->text(), QString("beenden"));
  QCOMPARE(w.form.editMenu->actions(), (QList<QAction*>{w.form.inputFileAction, w.form.outputFileAction}));
  QCOMPARE(w.form.inputFileAction->text(), QString("Input file"));
  QCOMPARE(w.form.outputFileAction->text(), QString("output file"));
}

void TestLayout::stateAtStart() {
  Windows& w = *windows_;
  TForm1& f = w.form;
  for (QRadioButton* selected : {f.inputCsvRadio, f.outputDatRadio, f.inputLongLatRadio, f.outputLongLatRadio,
                                 f.convertRadio, f.allRegionsRadio, f.semicolonRadio, f.twoFieldsRadio}) {
    QVERIFY2(selected->isChecked(), qPrintable(selected->objectName()));
  }
  QVERIFY(f.inputPathEdit->text().isEmpty());
  QVERIFY(f.outputPathEdit->text().isEmpty());
  for (QWidget* disabled : {static_cast<QWidget*>(f.startButton), static_cast<QWidget*>(f.nextButton),
                            static_cast<QWidget*>(f.stopButton), static_cast<QWidget*>(f.insertRadio),
                            static_cast<QWidget*>(f.sortRadio)}) {
    QVERIFY2(!disabled->isEnabled(), qPrintable(disabled->objectName()));
  }
  for (QWidget* hidden : {static_cast<QWidget*>(f.ascSeparatorGroup), static_cast<QWidget*>(f.fieldCountGroup),
                          static_cast<QWidget*>(f.deletedCountEdit), static_cast<QWidget*>(f.deletedCountLabel),
                          static_cast<QWidget*>(f.rawLineEdit)}) {
    QVERIFY2(hidden->isHidden(), qPrintable(hidden->objectName()));
  }
  // The input handlers run only when a type becomes selected: although
  // ".CSV" is selected, every other record field is shown.
  for (QLineEdit* shown : {f.headerEdit, f.nameEdit, f.remarkEdit, f.houseNumberEdit, f.streetEdit, f.cityEdit,
                           f.extra7Edit, f.postCodeEdit, f.extra9Edit, f.xEdit, f.yEdit, f.x2Edit, f.y2Edit}) {
    QVERIFY2(!shown->isHidden(), qPrintable(shown->objectName()));
    QVERIFY(shown->text().isEmpty());
    QVERIFY(shown->maxLength() > 1'000'000);
  }
  QVERIFY(f.recordCountEdit->text().isEmpty());
  QCOMPARE(f.progressBar->minimum(), 0);
  QCOMPARE(f.progressBar->maximum(), 100);
  QCOMPARE(f.inputFileDialog->nameFilters(), (QStringList{"csv-Dateien (*.csv)", "alle Dateien (*)"}));
  QCOMPARE(f.outputFileDialog->nameFilters(), (QStringList{"DAT-Dateien (.dat) (*.dat)", "alle Dateien (*)"}));
  QCOMPARE(f.outputFileDialog->acceptMode(), QFileDialog::AcceptSave);
  QVERIFY(!w.about.isVisible());
}

void TestLayout::aboutBox() {
  Windows& w = *windows_;
  QCOMPARE(w.about.windowTitle(), QString("About this program"));
  QCOMPARE(w.about.Label1->text(), QString("Karvo POI Format converter"));
  QCOMPARE(w.about.Label1->pos(), QPoint(24, 32));
  QVERIFY(w.about.Label1->font().bold());
  QCOMPARE(w.about.Label1->font().pixelSize(), 16);
  QCOMPARE(w.about.Label2->text(), QString("Rev. " POI_VERSION " (Batch Betrieb)"));
  QCOMPARE(w.about.Label2->font().pixelSize(), 16);
  QCOMPARE(w.about.Label2->pos(), QPoint(24, 64));
  QCOMPARE(w.about.Label4->text(), QString());
  QCOMPARE(w.about.Label4->pos(), QPoint(24, 96));
  QCOMPARE(w.about.BitBtn1->text(), QString("S&chließen"));
  QCOMPARE(w.about.BitBtn1->geometry(), QRect(88, 136, 75, 33));
}

void TestLayout::labelsShowTheirWholeText_data() {
  QTest::addColumn<QLabel*>("label");
  Windows& w = *windows_;
  for (QWidget* window : std::initializer_list<QWidget*>{&w.form, &w.about}) {
    for (QLabel* label : window->findChildren<QLabel*>()) {
      if (label->objectName().isEmpty() || label->text().isEmpty()) continue;  // Qt's own, or empty
      QTest::addRow("%s %s", qPrintable(window->objectName()), qPrintable(label->objectName())) << label;
    }
  }
}

void TestLayout::labelsShowTheirWholeText() {
  // The platform's fonts are wider than the designed ones; a text must not
  // run past its label or out of the window.
  QFETCH(QLabel*, label);
  QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->text()));
  QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
  const QWidget* window = label->window();
  const QRect inWindow(label->mapTo(window, QPoint(0, 0)), label->size());
  QVERIFY2(window->rect().contains(inWindow), qPrintable(QStringLiteral("%1 reaches to %2 of %3")
                                                             .arg(label->text())
                                                             .arg(inWindow.right())
                                                             .arg(window->width())));
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
