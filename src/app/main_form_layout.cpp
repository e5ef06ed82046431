// The main window's controls, placed as the window was designed. Positions
// are left, top, width and height within the client area, or within the
// group for the record panel's contents.

#include <QScreen>

#include "app/folder_icon.h"
#include "app/form_builder.h"
#include "app/main_form.h"
#include "app/ui_kit.h"

namespace poi {
namespace {

// Outer size 658 x 506 less a 4-pixel frame, a 19-pixel caption and a
// 19-pixel menu line; Qt counts the menu bar into the window's size.
constexpr int kClientWidth = 650;
// Worked from the outer size: 658 less 4 on each side gives 650, and 506 less 8 for the frame, 19
// for the caption and 19 for the menu gives 460.
constexpr int kClientHeight = 460;
// The status bar's 15 pixels come out of kClientHeight, since the window is resized to the menu
// plus that height only; the progress bar ends at 433, above the remaining 445.
constexpr int kStatusBarHeight = 15;

// A sunken box drawn behind a side's controls. lower() puts it beneath every sibling already on
// the client, such as the top row's buttons, whose bottom edge at 33 overlaps its top at 32.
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
constexpr QStringView kSaveDialogFilter = u"DAT-Dateien (.dat)|*.dat|alle Dateien|*.*";

// Each dialog is parented to the window and created once, so the handlers reuse the same object
// and its last directory.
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

// The order matters. The menu must exist before the resize reads its height. Every radio button
// must exist before TakeChoices reads them. The record panel must fill textEdits_ and coordEdits_
// before ConnectRecordEdits uses them.
TForm1::TForm1(QStringList arguments, Tabout_form& about, QWidget* parent)
    : QMainWindow(parent), arguments_(std::move(arguments)), about_(about) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(ui::ApplicationTitle());
  setFont(form::PixelFont(form::kFormFontPixels));

  CreateMenu();
  // All controls are placed by absolute geometry on this plain widget; there is no layout, so
  // nothing moves when the window is resized.
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  setCentralWidget(client);
  CreateTopRow(client);
  CreateInputSide(client);
  CreateOutputSide(client);
  CreateLeftColumn(client);
  CreateRecordPanel(client);
  CreateBottom(client);
  OpenDialog1 = FileDialog(this, "OpenDialog1", QFileDialog::AcceptOpen, kOpenDialogFilter);
  SaveDialog1 = FileDialog(this, "SaveDialog1", QFileDialog::AcceptSave, kSaveDialogFilter);

  // For example, a menu bar hinting 21 pixels gives a window of 650 x 481.
  resize(kClientWidth, MainMenu1->sizeHint().height() + kClientHeight);
  // rect() already has the new size, so the move must follow the resize; with no screen the window
  // stays where Qt put it.
  if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());

  // The defaults set with setChecked while building are read into settings_ here, before any
  // handler is connected, so settings_ starts from what the controls show.
  TakeChoices();
  ConnectHandlers();
  ConnectRecordEdits();
}

void TForm1::CreateMenu() {
  MainMenu1 = menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  Datei1 = MainMenu1->addMenu(QStringLiteral("Datei"));
  Datei1->setObjectName(QStringLiteral("Datei1"));
  beenden1 = Datei1->addAction(QStringLiteral("beenden"));
  beenden1->setObjectName(QStringLiteral("beenden1"));
  bearbeiten1 = MainMenu1->addMenu(QStringLiteral("Bearbeiten"));
  bearbeiten1->setObjectName(QStringLiteral("bearbeiten1"));
  About1 = bearbeiten1->addAction(QStringLiteral("Input file"));
  About1->setObjectName(QStringLiteral("About1"));
  outputfile1 = bearbeiten1->addAction(QStringLiteral("output file"));
  outputfile1->setObjectName(QStringLiteral("outputfile1"));
  // about2 is an action on the bar itself, not a menu, so it fires on a single click without
  // dropping anything down.
  about2 = MainMenu1->addAction(QStringLiteral("About"));
  about2->setObjectName(QStringLiteral("about2"));
}

void TForm1::CreateTopRow(QWidget* client) {
  BitBtn1 = form::CloseButton(client, "BitBtn1", 8, 0, 81, 33);
  BitBtn1->setToolTip(QStringLiteral("Programm beenden"));
  Label1 = form::Label(client, "Label1", QStringLiteral("Input file"), 136, 8, form::PixelFont(16));
  BitBtn3 = form::Button(client, "BitBtn3", QStringLiteral("Quelle"), 212, 0, 73, 33);
  BitBtn3->setToolTip(QStringLiteral("Quellpfad"));
  // Both path buttons carry the same open-folder icon.
  BitBtn3->setIcon(OpenFolderIcon());
  Label2 = form::Label(client, "Label2", QStringLiteral("Output file"), 448, 8, form::PixelFont(16));
  BitBtn4 = form::Button(client, "BitBtn4", QStringLiteral("Ziel"), 536, 0, 75, 33);
  BitBtn4->setToolTip(QStringLiteral("Zielpfad"));
  BitBtn4->setIcon(OpenFolderIcon());
}

void TForm1::CreateInputSide(QWidget* client) {
  // The frame spans 0 to 313 across and 32 to 145 down; the edit at 40 and the groups from 64 to
  // 137 lie inside it.
  Bevel1 = Bevel(client, "Bevel1", 0, 32, 313, 113);
  input = form::Edit(client, "input", 8, 40, 297);

  GroupBox1 = form::Group(client, "GroupBox1", QStringLiteral("Dateityp"), 8, 64, 65, 73);
  RadioButton1 = form::Radio(GroupBox1, "RadioButton1", QStringLiteral(".DAT"), 0);
  RadioButton2 = form::Radio(GroupBox1, "RadioButton2", QStringLiteral(".CSV"), 1);
  RadioButton9 = form::Radio(GroupBox1, "RadioButton9", QStringLiteral(".ASC"), 2);
  // The input type starts at .CSV, matching OpenDialog1's first filter.
  RadioButton2->setChecked(true);

  // GroupBox6 (72 to 153), GroupBox9 (152 to 225) and GroupBox7 (224 to 305) share the row at 80,
  // each overlapping the next by one pixel; the first two start hidden.
  GroupBox6 = form::Group(client, "GroupBox6", QStringLiteral("Trennzeich."), 72, 80, 81, 57);
  RadioButton11 = form::Radio(GroupBox6, "RadioButton11", QStringLiteral("';'"), 0);
  RadioButton12 = form::Radio(GroupBox6, "RadioButton12", QStringLiteral("'/'"), 1);
  RadioButton11->setChecked(true);
  GroupBox6->hide();

  GroupBox9 = form::Group(client, "GroupBox9", QStringLiteral("Felder"), 152, 80, 73, 57);
  RadioButton19 = form::Radio(GroupBox9, "RadioButton19", QStringLiteral("2"), 0);
  RadioButton20 = form::Radio(GroupBox9, "RadioButton20", QStringLiteral("4"), 1);
  RadioButton19->setChecked(true);
  GroupBox9->hide();

  GroupBox7 = form::Group(client, "GroupBox7", QStringLiteral("Zahlenformat"), 224, 80, 81, 57);
  RadioButton14 = form::Radio(GroupBox7, "RadioButton14", QStringLiteral("Long/Lat"), 0);
  RadioButton15 = form::Radio(GroupBox7, "RadioButton15", QStringLiteral("Mercator"), 1);
  RadioButton14->setChecked(true);
}

void TForm1::CreateOutputSide(QWidget* client) {
  // Bevel2 starts 3 pixels right of Bevel1's end at 313 and ends at 637, within the 650-pixel
  // client.
  Bevel2 = Bevel(client, "Bevel2", 316, 32, 321, 113);
  output = form::Edit(client, "output", 320, 40, 313);

  GroupBox2 = form::Group(client, "GroupBox2", QStringLiteral("Dateityp"), 320, 64, 65, 73);
  RadioButton10 = form::Radio(GroupBox2, "RadioButton10", QStringLiteral(".DAT"), 0);
  RadioButton4 = form::Radio(GroupBox2, "RadioButton4", QStringLiteral(".CSV"), 1);
  RadioButton3 = form::Radio(GroupBox2, "RadioButton3", QStringLiteral(".ASC"), 2);
  // The output type starts at .DAT, matching SaveDialog1's first filter.
  RadioButton10->setChecked(true);

  // The right edge, 552 + 81 = 633, lines up with the output edit's, 320 + 313.
  GroupBox8 = form::Group(client, "GroupBox8", QStringLiteral("Zahlenformat"), 552, 80, 81, 57);
  RadioButton16 = form::Radio(GroupBox8, "RadioButton16", QStringLiteral("Long/Lat"), 0);
  RadioButton17 = form::Radio(GroupBox8, "RadioButton17", QStringLiteral("Mercator"), 1);
  RadioButton16->setChecked(true);
}

void TForm1::CreateLeftColumn(QWidget* client) {
  // The four buttons take indexes 0 to 3 within the 89-pixel group.
  GroupBox3 = form::Group(client, "GroupBox3", QStringLiteral("Funktion"), 8, 152, 145, 89);
  RadioButton5 = form::Radio(GroupBox3, "RadioButton5", QStringLiteral("Ansehen/Blättern"), 0);
  RadioButton6 = form::Radio(GroupBox3, "RadioButton6", QStringLiteral("Konvertieren"), 1);
  RadioButton13 = form::Radio(GroupBox3, "RadioButton13", QStringLiteral("Einfügen"), 2);
  RadioButton18 = form::Radio(GroupBox3, "RadioButton18", QStringLiteral("Sortieren"), 3);
  RadioButton6->setChecked(true);
  RadioButton13->setEnabled(false);
  RadioButton18->setEnabled(false);

  // The default is "Alle", so no region filter applies until RadioButton8 is clicked.
  GroupBox5 = form::Group(client, "GroupBox5", QStringLiteral("Filter (nur Long/Lat.)"), 8, 248, 145, 57);
  RadioButton7 = form::Radio(GroupBox5, "RadioButton7", QStringLiteral("Alle"), 0);
  RadioButton8 = form::Radio(GroupBox5, "RadioButton8", QStringLiteral("Deutschland"), 1);
  RadioButton7->setChecked(true);

  StartBtn = form::Button(client, "StartBtn", QStringLiteral("Start"), 8, 312, 49, 25);
  StartBtn->setFont(form::PixelFont(13, true));
  BitBtn5 = form::Button(client, "BitBtn5", QStringLiteral("Weiter"), 64, 312, 41, 25);
  BitBtn5->setFont(form::PixelFont(form::kFormFontPixels, true));
  BitBtn6 = form::Button(client, "BitBtn6", QStringLiteral("Stop"), 112, 312, 41, 25);
  BitBtn6->setFont(form::PixelFont(form::kFormFontPixels, true));
  // All three start disabled; UpdateStartEnabled may enable Start, and nothing here enables Weiter
  // or Stop.
  StartBtn->setEnabled(false);
  BitBtn5->setEnabled(false);
  BitBtn6->setEnabled(false);

  Label15 = form::Label(client, "Label15", QStringLiteral("Zähler"), 16, 376);
  Edit14 = form::Edit(client, "Edit14", 64, 376, 89);
  Label11 = form::Label(client, "Label11", QStringLiteral("gelöscht"), 8, 400);
  Edit15 = form::Edit(client, "Edit15", 64, 400, 89);
  // The deleted counter and its label start hidden; only the record counter shows.
  Label11->hide();
  Edit15->hide();
}

void TForm1::CreateRecordPanel(QWidget* client) {
  // GroupBox4 covers 165 to 638 across and 146 to 411 down; its contents are placed relative to
  // the group.
  GroupBox4 = form::Group(client, "GroupBox4", QStringLiteral("Datensatzinhalt"), 165, 146, 473, 265);
  const QFont labelFont = form::PixelFont(13);
  constexpr int kLabelLeft = 8;
  constexpr int kEditLeft = 96;
  // Every label of the text fields shares left 8 and the 13-pixel font; the coordinate labels
  // below are placed by hand in the group's font.
  auto label = [&](const char* name, const QString& text, int top) {
    return form::Label(GroupBox4, name, text, kLabelLeft, top, labelFont);
  };

  Label13 = label("Label13", QStringLiteral("Zeile"), 16);
  Edit16 = form::Edit(GroupBox4, "Edit16", kEditLeft, 16, 369);
  // Only the Line edit starts hidden; its label "Zeile" stays visible.
  Edit16->hide();
  Label5 = label("Label5", QStringLiteral("Trava Header"), 40);
  Edit1 = form::Edit(GroupBox4, "Edit1", kEditLeft, 40, 169);
  Label6 = label("Label6", QStringLiteral("Name"), 64);
  Edit2 = form::Edit(GroupBox4, "Edit2", kEditLeft, 64, 257);
  Label7 = label("Label7", QStringLiteral("Bemerkung"), 88);
  Edit3 = form::Edit(GroupBox4, "Edit3", kEditLeft, 88, 369);
  Label8 = label("Label8", QStringLiteral("Hausnummer"), 112);
  edit4 = form::Edit(GroupBox4, "edit4", kEditLeft, 112, 169);
  Label9 = label("Label9", QStringLiteral("Strasse"), 136);
  Edit5 = form::Edit(GroupBox4, "Edit5", kEditLeft, 136, 169);
  Label10 = label("Label10", QStringLiteral("Stadt"), 160);
  Edit6 = form::Edit(GroupBox4, "Edit6", kEditLeft, 160, 169);
  // Edit7 and Edit9 have no label and are built with MenuColourEdit, as Edit12 and Edit13 are.
  Edit7 = form::MenuColourEdit(GroupBox4, "Edit7", kEditLeft, 184, 169);
  Label12 = label("Label12", QStringLiteral("Postleitzahl"), 208);
  Edit8 = form::Edit(GroupBox4, "Edit8", kEditLeft, 208, 169);
  Edit9 = form::MenuColourEdit(GroupBox4, "Edit9", kEditLeft, 232, 169);

  // The coordinate column ends at 368 + 97 = 465, the same right edge as Edit3 and Edit16 (96 +
  // 369).
  constexpr int kCoordLeft = 368;
  constexpr int kCoordWidth = 97;
  Edit10 = form::Edit(GroupBox4, "Edit10", kCoordLeft, 128, kCoordWidth);
  // The edits start at 368, so the longer "Long./N" starts 8 pixels further left than "Lat./E" to
  // end near the same edge.
  Label4 = form::Label(GroupBox4, "Label4", QStringLiteral("Lat./E"), 321, 133);
  Edit11 = form::Edit(GroupBox4, "Edit11", kCoordLeft, 152, kCoordWidth);
  Label3 = form::Label(GroupBox4, "Label3", QStringLiteral("Long./N"), 313, 155);
  Edit12 = form::MenuColourEdit(GroupBox4, "Edit12", kCoordLeft, 200, kCoordWidth);
  Edit13 = form::MenuColourEdit(GroupBox4, "Edit13", kCoordLeft, 224, kCoordWidth);

  // The positions here are the indexes that the array holds by; Edit16 comes last although it sits
  // first in the panel. A list shorter than kTextFieldCount or kCoordCount leaves the remaining
  // entries null, and a longer one does not compile.
  textEdits_ = {Edit1, Edit2, Edit3, edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit16};
  coordEdits_ = {Edit10, Edit11, Edit12, Edit13};
}

void TForm1::CreateBottom(QWidget* client) {
  ProgressBar1 = new QProgressBar(client);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  // Positions given to the bar count against the range 0 to 100.
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  // The bar ends at 292 + 345 = 637 across and 433 down, just under the record panel's bottom at
  // 411.
  ProgressBar1->setGeometry(292, 413, 345, 20);

  // The status bar belongs to the window, not the client, so QMainWindow lays it out below the
  // central widget.
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setFixedHeight(kStatusBarHeight);
  setStatusBar(StatusBar1);
}

}  // namespace poi
