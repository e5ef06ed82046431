// The main window's controls, placed as the window was designed. Positions
// are left, top, width and height within the client area, or within the
// group for the record panel's contents. This is the only list of the
// places: the layout test checks rules on them (no control covers another,
// each stays inside its parent) and a few places users know, not a copy.

#include <QScreen>

#include "app/window/folder_icon.h"
#include "app/window/form_builder.h"
#include "app/window/main_form.h"
#include "app/ui_kit.h"

namespace poi {
namespace {

// Outer size 658 x 506 less a 4-pixel frame, a 19-pixel caption and a
// 19-pixel menu line; Qt counts the menu bar into the window's size.
constexpr int kClientWidth = 650;
// kClientHeight covers only the area below the menu line. The constructor adds the menu bar's own
// size hint to it, so the 19-pixel menu line is not counted twice.
constexpr int kClientHeight = 460;
// The status line takes its height out of the 460-pixel area below the menu. That leaves the
// central widget about 445 pixels, enough for the progress bar, whose bottom edge is at 433.
constexpr int kStatusBarHeight = 15;

// Frames a group of controls on one side. lower() stacks the frame beneath the edit and groups
// placed inside it, so its sunken box never hides them.
QFrame* Bevel(QWidget* parent, const char* name, int left, int top, int width, int height) {
  auto* bevel = new QFrame(parent);
  bevel->setObjectName(QString::fromLatin1(name));
  bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
  bevel->setGeometry(left, top, width, height);
  bevel->lower();
  return bevel;
}

// Design-time filters of the two file dialogs.
constexpr QStringView kOpenDialogFilter = u"csv-Dateien|*.csv|alle Dateien|*.*";
// Each filter is a sequence of description|pattern pairs. ui::FileDialogFilter turns it into the
// form setNameFilter takes.
constexpr QStringView kSaveDialogFilter = u"DAT-Dateien (.dat)|*.dat|alle Dateien|*.*";

// The dialog is only made here and is shown later by "Quelle" or "Ziel". With the window as its
// parent, it is deleted together with the window. Its object name lets tests find it.
QFileDialog* FileDialog(QWidget* parent, const char* name, QFileDialog::AcceptMode mode, QStringView filter) {
  auto* dialog = new QFileDialog(parent);
  dialog->setObjectName(QString::fromLatin1(name));
  dialog->setAcceptMode(mode);
  // The filter's names already say which patterns they stand for.
  dialog->setOption(QFileDialog::HideNameFilterDetails);
  dialog->setNameFilter(ui::FileDialogFilter(filter));
  return dialog;
}

}  // namespace

// The order of steps matters. The menu comes first so resize can read its height. All radio
// buttons exist and carry their defaults before TakeChoices reads them. Handlers are connected
// last, so the setChecked calls made while building fire no click handler.
TForm1::TForm1(QStringList arguments, Tabout_form& about, QWidget* parent)
    : QMainWindow(parent), arguments_(std::move(arguments)), about_(about) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(ui::ApplicationTitle());
  // The font is set on the window before any child exists, so every control inherits it unless it
  // sets its own, as the buttons and labels below do.
  setFont(form::PixelFont(form::kFormFontPixels));

  CreateMenu();
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  setCentralWidget(client);
  CreateTopRow(client);
  CreateInputSide(client);
  CreateOutputSide(client);
  CreateLeftColumn(client);
  CreateRecordPanel(client);
  CreateBottom(client);
  inputFileDialog = FileDialog(this, "OpenDialog1", QFileDialog::AcceptOpen, kOpenDialogFilter);
  outputFileDialog = FileDialog(this, "SaveDialog1", QFileDialog::AcceptSave, kSaveDialogFilter);

  // Worked example: with a menu bar hint of 19 pixels this is resize(650, 479), which is the
  // designed 506 less the frame and caption.
  resize(kClientWidth, mainMenu->sizeHint().height() + kClientHeight);
  // screen() can be null before the window is placed on one; in that case the window keeps Qt's
  // default position instead of being centred.
  if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());

  // After this, settings_ match the defaults checked above: CSV input, DAT output, Long/Lat on
  // both sides, separator ';', function "Konvertieren" and filter "Alle".
  TakeChoices();
  ConnectHandlers();
  ConnectRecordEdits();
  ConnectDrops();
}

void TForm1::CreateMenu() {
  // menuBar() creates the bar on first call and the window owns it.
  mainMenu = menuBar();
  mainMenu->setObjectName(QStringLiteral("MainMenu1"));
  fileMenu = mainMenu->addMenu(QStringLiteral("Datei"));
  fileMenu->setObjectName(QStringLiteral("Datei1"));
  convertAllAction = fileMenu->addAction(QStringLiteral("Konvertieren (alle Formate)…"));
  convertAllAction->setObjectName(QStringLiteral("KonvertierenAlle1"));
  mapAction = fileMenu->addAction(QStringLiteral("Karte"));
  mapAction->setObjectName(QStringLiteral("Karte1"));
  quitAction = fileMenu->addAction(QStringLiteral("beenden"));
  quitAction->setObjectName(QStringLiteral("beenden1"));
  editMenu = mainMenu->addMenu(QStringLiteral("Bearbeiten"));
  editMenu->setObjectName(QStringLiteral("bearbeiten1"));
  inputFileAction = editMenu->addAction(QStringLiteral("Input file"));
  // The object name stays as designed even though the text is "Input file"; tests look the action
  // up by this name.
  inputFileAction->setObjectName(QStringLiteral("About1"));
  outputFileAction = editMenu->addAction(QStringLiteral("output file"));
  outputFileAction->setObjectName(QStringLiteral("outputfile1"));
  // The action is added straight to the menu bar, not to a submenu, so clicking "About" triggers
  // it without opening a menu.
  aboutAction = mainMenu->addAction(QStringLiteral("About"));
  aboutAction->setObjectName(QStringLiteral("about2"));
}

void TForm1::CreateTopRow(QWidget* client) {
  // Geometry is left, top, width and height: this button spans 8 to 89 across and 0 to 33 down,
  // just above the frames that start at top 32.
  closeButton = form::CloseButton(client, "BitBtn1", 8, 0, 81, 33);
  closeButton->setToolTip(QStringLiteral("Programm beenden"));
  inputFileLabel = form::Label(client, "Label1", QStringLiteral("Input file"), 136, 8, form::PixelFont(16));
  inputBrowseButton = form::Button(client, "BitBtn3", QStringLiteral("Quelle"), 212, 0, 73, 33);
  inputBrowseButton->setToolTip(QStringLiteral("Quellpfad"));
  inputBrowseButton->setIcon(OpenFolderIcon());
  outputFileLabel = form::Label(client, "Label2", QStringLiteral("Output file"), 448, 8, form::PixelFont(16));
  outputBrowseButton = form::Button(client, "BitBtn4", QStringLiteral("Ziel"), 536, 0, 75, 33);
  outputBrowseButton->setToolTip(QStringLiteral("Zielpfad"));
  outputBrowseButton->setIcon(OpenFolderIcon());
}

void TForm1::CreateInputSide(QWidget* client) {
  // The frame spans 0 to 313 across and 32 to 145 down. It encloses the path edit (8 to 305) and
  // the groups, whose bottom edges are at 137.
  inputBevel = Bevel(client, "Bevel1", 0, 32, 313, 113);
  inputPathEdit = form::Edit(client, "input", 8, 40, 297);

  inputTypeGroup = form::Group(client, "GroupBox1", QStringLiteral("Dateityp"), 8, 64, 65, 73);
  inputDatRadio = form::Radio(inputTypeGroup, "RadioButton1", QStringLiteral(".DAT"), 0);
  inputCsvRadio = form::Radio(inputTypeGroup, "RadioButton2", QStringLiteral(".CSV"), 1);
  inputAscRadio = form::Radio(inputTypeGroup, "RadioButton9", QStringLiteral(".ASC"), 2);
  // CSV is the input default, so the separator group used only for ASC input starts hidden.
  inputCsvRadio->setChecked(true);

  ascSeparatorGroup = form::Group(client, "GroupBox6", QStringLiteral("Trennzeich."), 72, 80, 81, 57);
  semicolonRadio = form::Radio(ascSeparatorGroup, "RadioButton11", QStringLiteral("';'"), 0);
  slashRadio = form::Radio(ascSeparatorGroup, "RadioButton12", QStringLiteral("'/'"), 1);
  semicolonRadio->setChecked(true);
  ascSeparatorGroup->hide();

  fieldCountGroup = form::Group(client, "GroupBox9", QStringLiteral("Felder"), 152, 80, 73, 57);
  twoFieldsRadio = form::Radio(fieldCountGroup, "RadioButton19", QStringLiteral("2"), 0);
  fourFieldsRadio = form::Radio(fieldCountGroup, "RadioButton20", QStringLiteral("4"), 1);
  // Checking "2" makes sure the hidden group still has a selected button.
  twoFieldsRadio->setChecked(true);
  fieldCountGroup->hide();

  // Its right edge, 224 + 81 = 305, lines up with the right edge of the input path edit.
  inputCoordGroup = form::Group(client, "GroupBox7", QStringLiteral("Zahlenformat"), 224, 80, 81, 57);
  inputLongLatRadio = form::Radio(inputCoordGroup, "RadioButton14", QStringLiteral("Long/Lat"), 0);
  inputMercatorRadio = form::Radio(inputCoordGroup, "RadioButton15", QStringLiteral("Mercator"), 1);
  inputLongLatRadio->setChecked(true);
}

void TForm1::CreateOutputSide(QWidget* client) {
  // The output frame starts 3 pixels right of the input frame, which ends at 313, so the two never
  // overlap. The output side has no separator group.
  outputBevel = Bevel(client, "Bevel2", 316, 32, 321, 113);
  outputPathEdit = form::Edit(client, "output", 320, 40, 313);

  outputTypeGroup = form::Group(client, "GroupBox2", QStringLiteral("Dateityp"), 320, 64, 65, 73);
  outputDatRadio = form::Radio(outputTypeGroup, "RadioButton10", QStringLiteral(".DAT"), 0);
  outputCsvRadio = form::Radio(outputTypeGroup, "RadioButton4", QStringLiteral(".CSV"), 1);
  outputAscRadio = form::Radio(outputTypeGroup, "RadioButton3", QStringLiteral(".ASC"), 2);
  // DAT is the output default, matching the save dialog's first filter.
  outputDatRadio->setChecked(true);

  outputCoordGroup = form::Group(client, "GroupBox8", QStringLiteral("Zahlenformat"), 552, 80, 81, 57);
  outputLongLatRadio = form::Radio(outputCoordGroup, "RadioButton16", QStringLiteral("Long/Lat"), 0);
  outputMercatorRadio = form::Radio(outputCoordGroup, "RadioButton17", QStringLiteral("Mercator"), 1);
  outputLongLatRadio->setChecked(true);
}

void TForm1::CreateLeftColumn(QWidget* client) {
  // The group is 89 pixels high to fit four buttons, two of which stay disabled.
  modeGroup = form::Group(client, "GroupBox3", QStringLiteral("Funktion"), 8, 152, 145, 89);
  browseRadio = form::Radio(modeGroup, "RadioButton5", QStringLiteral("Ansehen/Blättern"), 0);
  convertRadio = form::Radio(modeGroup, "RadioButton6", QStringLiteral("Konvertieren"), 1);
  insertRadio = form::Radio(modeGroup, "RadioButton13", QStringLiteral("Einfügen"), 2);
  sortRadio = form::Radio(modeGroup, "RadioButton18", QStringLiteral("Sortieren"), 3);
  convertRadio->setChecked(true);
  insertRadio->setEnabled(false);
  sortRadio->setEnabled(false);

  // The filter group starts 248 pixels down, 7 pixels below the mode group, which ends at 241.
  regionFilterGroup = form::Group(client, "GroupBox5", QStringLiteral("Filter (nur Long/Lat.)"), 8, 248, 145, 57);
  allRegionsRadio = form::Radio(regionFilterGroup, "RadioButton7", QStringLiteral("Alle"), 0);
  germanyOnlyRadio = form::Radio(regionFilterGroup, "RadioButton8", QStringLiteral("Deutschland"), 1);
  allRegionsRadio->setChecked(true);

  startButton = form::Button(client, "StartBtn", QStringLiteral("Start"), 8, 312, 49, 25);
  startButton->setFont(form::PixelFont(13, true));
  nextButton = form::Button(client, "BitBtn5", QStringLiteral("Weiter"), 64, 312, 41, 25);
  nextButton->setFont(form::PixelFont(form::kFormFontPixels, true));
  stopButton = form::Button(client, "BitBtn6", QStringLiteral("Stop"), 112, 312, 41, 25);
  stopButton->setFont(form::PixelFont(form::kFormFontPixels, true));
  // All three buttons start disabled because both paths are empty. UpdateStartEnabled turns on
  // "Start" once the paths the function needs are filled.
  startButton->setEnabled(false);
  nextButton->setEnabled(false);
  stopButton->setEnabled(false);

  recordCountLabel = form::Label(client, "Label15", QStringLiteral("Zähler"), 16, 376);
  recordCountEdit = form::Edit(client, "Edit14", 64, 376, 89);
  deletedCountLabel = form::Label(client, "Label11", QStringLiteral("gelöscht"), 8, 400);
  deletedCountEdit = form::Edit(client, "Edit15", 64, 400, 89);
  // The deleted counter stays hidden until the filter "Deutschland" is chosen.
  deletedCountLabel->hide();
  deletedCountEdit->hide();
}

void TForm1::CreateRecordPanel(QWidget* client) {
  // The panel spans 165 to 638 across and 146 to 411 down. It stays inside the 650-pixel client
  // width and ends above the progress bar at 413.
  recordGroup = form::Group(client, "GroupBox4", QStringLiteral("Datensatzinhalt"), 165, 146, 473, 265);
  const QFont labelFont = form::PixelFont(13);
  constexpr int kLabelLeft = 8;
  constexpr int kEditLeft = 96;
  // Every label in the text column shares the left edge and the 13-pixel font; only its name, text
  // and top differ.
  auto label = [&](const char* name, const QString& text, int top) {
    return form::Label(recordGroup, name, text, kLabelLeft, top, labelFont);
  };

  rawLineLabel = label("Label13", QStringLiteral("Zeile"), 16);
  rawLineEdit = form::Edit(recordGroup, "Edit16", kEditLeft, 16, 369);
  // The raw line is hidden by default; ShowRecordFieldsOf shows it for the input types that carry
  // it.
  rawLineEdit->hide();
  headerLabel = label("Label5", QStringLiteral("Trava Header"), 40);
  headerEdit = form::Edit(recordGroup, "Edit1", kEditLeft, 40, 169);
  nameLabel = label("Label6", QStringLiteral("Name"), 64);
  nameEdit = form::Edit(recordGroup, "Edit2", kEditLeft, 64, 257);
  remarkLabel = label("Label7", QStringLiteral("Bemerkung"), 88);
  remarkEdit = form::Edit(recordGroup, "Edit3", kEditLeft, 88, 369);
  houseNumberLabel = label("Label8", QStringLiteral("Hausnummer"), 112);
  houseNumberEdit = form::Edit(recordGroup, "edit4", kEditLeft, 112, 169);
  streetLabel = label("Label9", QStringLiteral("Strasse"), 136);
  streetEdit = form::Edit(recordGroup, "Edit5", kEditLeft, 136, 169);
  cityLabel = label("Label10", QStringLiteral("Stadt"), 160);
  cityEdit = form::Edit(recordGroup, "Edit6", kEditLeft, 160, 169);
  // The edits without a label use a different background so they stand out from the labelled ones.
  extra7Edit = form::MenuColourEdit(recordGroup, "Edit7", kEditLeft, 184, 169);
  postCodeLabel = label("Label12", QStringLiteral("Postleitzahl"), 208);
  postCodeEdit = form::Edit(recordGroup, "Edit8", kEditLeft, 208, 169);
  extra9Edit = form::MenuColourEdit(recordGroup, "Edit9", kEditLeft, 232, 169);

  constexpr int kCoordLeft = 368;
  constexpr int kCoordWidth = 97;
  xEdit = form::Edit(recordGroup, "Edit10", kCoordLeft, 128, kCoordWidth);
  // Coordinate labels sit left of their edits (321 and 313 against 368), a few pixels lower so
  // their text lines up with the edit's text.
  xLabel = form::Label(recordGroup, "Label4", QStringLiteral("Lat./E"), 321, 133);
  yEdit = form::Edit(recordGroup, "Edit11", kCoordLeft, 152, kCoordWidth);
  yLabel = form::Label(recordGroup, "Label3", QStringLiteral("Long./N"), 313, 155);
  x2Edit = form::MenuColourEdit(recordGroup, "Edit12", kCoordLeft, 200, kCoordWidth);
  y2Edit = form::MenuColourEdit(recordGroup, "Edit13", kCoordLeft, 224, kCoordWidth);

  // The array holds kTextFieldCount slots. Brace initialisation fills them in the listed order,
  // and any slot not listed would stay null.
  textEdits_ = {headerEdit, nameEdit,   remarkEdit,   houseNumberEdit, streetEdit,
                cityEdit,   extra7Edit, postCodeEdit, extra9Edit,      rawLineEdit};
  // There are four coordinate edits: X and Y as read, then X2 and Y2.
  coordEdits_ = {xEdit, yEdit, x2Edit, y2Edit};
}

void TForm1::CreateBottom(QWidget* client) {
  progressBar = new QProgressBar(client);
  progressBar->setObjectName(QStringLiteral("ProgressBar1"));
  // With range 0 to 100, QProgressBar ignores any setValue outside it and keeps the old value.
  progressBar->setRange(0, 100);
  progressBar->setValue(0);
  progressBar->setTextVisible(false);
  // Spans 292 to 637 across and 413 to 433 down, right-aligned with the output frame.
  progressBar->setGeometry(292, 413, 345, 20);

  // setStatusBar replaces any status bar the window already had. The window places it below the
  // central widget.
  statusLine = new QStatusBar(this);
  statusLine->setObjectName(QStringLiteral("StatusBar1"));
  statusLine->setFixedHeight(kStatusBarHeight);
  setStatusBar(statusLine);
}

}  // namespace poi
