// The main window's handlers: they keep the choices and the window's state.
// The run itself is in main_form_run.cpp, the batch start in batch_start.cpp.

#include "app/main_form.h"
#include "app/path_rules.h"
#include "app/ui_kit.h"

namespace poi {
namespace {

// The file dialogs' filters for each file type.
constexpr QStringView kDatInputFilter = u".DAT-Dateien (*.dat)|*.dat|alle Dateien|*.*";
constexpr QStringView kCsvInputFilter = u".CSV-Dateien (*.csv)|*.csv|alle Dateien|*.*";
constexpr QStringView kAscInputFilter = u".ASC-Dateien (*.asc)|*.asc|alle Dateien|*.*";
constexpr QStringView kDatOutputFilter = u".DAT-Dateien (*.dat)|*.dat|alle Dateien|*.*";
// The CSV and ASC output filters offer only their own ending, without the entry for all files.
constexpr QStringView kCsvOutputFilter = u".CSV-Dateien (*.CSV)|*.csv";
constexpr QStringView kAscOutputFilter = u".ASC-Dateien (*.ASC)|*.asc";

// The core takes paths as UTF-8 on every system (on Windows it makes them
// wide again), so no character of a path is lost to a local code page.
std::string CorePath(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace

// Member pointers let one static table serve every window; ChosenFormat and ChooseFormat walk it
// in this order.
const TForm1::TypeChoice TForm1::kInputTypes[3] = {
    {&TForm1::RadioButton1, "dat"}, {&TForm1::RadioButton2, "csv"}, {&TForm1::RadioButton9, "asc"}};
const TForm1::TypeChoice TForm1::kOutputTypes[3] = {
    {&TForm1::RadioButton10, "dat"}, {&TForm1::RadioButton4, "csv"}, {&TForm1::RadioButton3, "asc"}};

const FileFormat* TForm1::ChosenFormat(const TypeChoice (&choices)[3]) const {
  for (const TypeChoice& c : choices) {
    // The first checked button in table order decides; with none checked the result is null.
    if ((this->*c.button)->isChecked()) return FormatNamed(c.formatKey);
  }
  return nullptr;
}

bool TForm1::ChooseFormat(const TypeChoice (&choices)[3], const FileFormat* format) {
  for (const TypeChoice& c : choices) {
    // A null format matches nothing, so no button changes and the result is false.
    if (format != nullptr && format->key == c.formatKey) {
      (this->*c.button)->setChecked(true);
      return true;
    }
  }
  return false;
}

void TForm1::ConnectHandlers() {
  const auto click = [this](QAbstractButton* button, void (TForm1::*handler)()) {
    connect(button, &QAbstractButton::clicked, this, [this, handler] { ui::Guarded([&] { (this->*handler)(); }); });
  };
  const auto menu = [this](QAction* action, void (TForm1::*handler)()) {
    connect(action, &QAction::triggered, this, [this, handler] { ui::Guarded([&] { (this->*handler)(); }); });
  };
  const auto selected = [this](QRadioButton* button, void (TForm1::*handler)()) {
    ui::OnSelected(button, this, [this, handler] { (this->*handler)(); });
  };

  // The run reads the choices from settings_, which follows every change.
  for (QRadioButton* choice : {RadioButton1, RadioButton2, RadioButton9, RadioButton10, RadioButton4, RadioButton3,
                               RadioButton14, RadioButton15, RadioButton16, RadioButton17, RadioButton5,
                               RadioButton6, RadioButton7, RadioButton8}) {
    // A change inside a group toggles two buttons; reacting only to the one turned on avoids
    // reading the choices while the group is half switched. Buttons 14 to 17 have no click
    // handler, so their coordinate forms reach settings_ only here.
    connect(choice, &QAbstractButton::toggled, this, [this](bool on) {
      if (on) TakeChoices();
    });
  }
  // Each edit of a path is stored at once, as UTF-8 through CorePath.
  connect(input, &QLineEdit::textChanged, this, [this](const QString& text) { settings_.inputPath = CorePath(text); });
  connect(output, &QLineEdit::textChanged, this,
          [this](const QString& text) { settings_.outputPath = CorePath(text); });

  // BitBtn1 closes the window directly, while the menu entry beenden1 goes through beenden1Click.
  connect(BitBtn1, &QAbstractButton::clicked, this, &QWidget::close);
  click(BitBtn3, &TForm1::BitBtn3Click);
  click(BitBtn4, &TForm1::BitBtn4Click);
  click(BitBtn5, &TForm1::BitBtn5Click);
  click(BitBtn6, &TForm1::BitBtn6Click);
  click(StartBtn, &TForm1::StartBtnClick);
  menu(beenden1, &TForm1::beenden1Click);
  // The menu entries About1 and outputfile1 reuse the handlers of the input and output buttons.
  menu(About1, &TForm1::BitBtn3Click);
  menu(outputfile1, &TForm1::BitBtn4Click);
  menu(about2, &TForm1::about2Click);

  selected(RadioButton1, &TForm1::RadioButton1Click);
  selected(RadioButton2, &TForm1::RadioButton2Click);
  selected(RadioButton9, &TForm1::RadioButton9Click);
  selected(RadioButton10, &TForm1::RadioButton10Click);
  selected(RadioButton4, &TForm1::RadioButton4Click);
  selected(RadioButton3, &TForm1::RadioButton3Click);
  selected(RadioButton11, &TForm1::RadioButton11Click);
  selected(RadioButton12, &TForm1::RadioButton12Click);
  selected(RadioButton5, &TForm1::RadioButton5Click);
  selected(RadioButton6, &TForm1::RadioButton6Click);
  selected(RadioButton7, &TForm1::RadioButton7Click);
  selected(RadioButton8, &TForm1::RadioButton8Click);
}

void TForm1::TakeChoices() {
  // Browse mode only when RadioButton5 is checked; every other state converts.
  settings_.mode = RadioButton5->isChecked() ? RunMode::Browse : RunMode::Convert;
  settings_.inputFormat = ChosenFormat(kInputTypes);
  settings_.outputFormat = ChosenFormat(kOutputTypes);
  // Mercator only when RadioButton15 (input) or RadioButton17 (output) is checked; otherwise
  // longitude and latitude.
  settings_.inputCoordForm = RadioButton15->isChecked() ? CoordForm::Mercator : CoordForm::LongLat;
  settings_.outputCoordForm = RadioButton17->isChecked() ? CoordForm::Mercator : CoordForm::LongLat;
  settings_.regionFilter = RadioButton8->isChecked() ? RegionFilter::Germany : RegionFilter::All;
}

void TForm1::BitBtn3Click() {
  if (OpenDialog1->exec() == QDialog::Accepted) {
    const QString path = OpenDialog1->selectedFiles().value(0);
    ui::SetEditText(input, path);
    // The output path is derived only while the output field is empty, so one typed or chosen
    // earlier is kept.
    if (output->text().isEmpty()) ui::SetEditText(output, DerivedOutputPath(path));
  }
  UpdateStartEnabled();
}

void TForm1::BitBtn4Click() {
  if (SaveDialog1->exec() == QDialog::Accepted) ui::SetEditText(output, SaveDialog1->selectedFiles().value(0));
  UpdateStartEnabled();
  // Runs even when the dialog was cancelled, so the current output text gets the checked output
  // format's ending if it has none.
  ui::SetEditText(output, WithExtensionIfNone(output->text(), OutputExtension()));
}

// Both buttons forward to run_, stepping to the next record or stopping.
void TForm1::BitBtn5Click() { run_.Next(); }

void TForm1::BitBtn6Click() { run_.Stop(); }

void TForm1::RadioButton1Click() {
  OpenDialog1->setNameFilter(ui::FileDialogFilter(kDatInputFilter));
  GroupBox6->hide();
  GroupBox9->hide();
  ShowRecordFieldsOf("dat");
}

void TForm1::RadioButton2Click() {
  OpenDialog1->setNameFilter(ui::FileDialogFilter(kCsvInputFilter));
  GroupBox6->hide();
  GroupBox9->hide();
  ShowRecordFieldsOf("csv");
}

void TForm1::RadioButton9Click() {
  OpenDialog1->setNameFilter(ui::FileDialogFilter(kAscInputFilter));
  // ASC shows GroupBox6 and leaves GroupBox9 as it is, whereas DAT and CSV hide both groups.
  GroupBox6->show();
  ShowRecordFieldsOf("asc");
}

void TForm1::RadioButton10Click() {
  SaveDialog1->setNameFilter(ui::FileDialogFilter(kDatOutputFilter));
  // The ending of the path already in the output field is swapped for the chosen format's.
  ReplaceOutputExtension(QStringLiteral("dat"));
}

void TForm1::RadioButton4Click() {
  SaveDialog1->setNameFilter(ui::FileDialogFilter(kCsvOutputFilter));
  ReplaceOutputExtension(QStringLiteral("csv"));
}

void TForm1::RadioButton3Click() {
  SaveDialog1->setNameFilter(ui::FileDialogFilter(kAscOutputFilter));
  ReplaceOutputExtension(QStringLiteral("asc"));
  UpdateStartEnabled();
}

// Separators set here go straight into settings_, not through TakeChoices.
void TForm1::RadioButton11Click() { settings_.ascSeparator = ';'; }

void TForm1::RadioButton12Click() { settings_.ascSeparator = '/'; }

void TForm1::RadioButton5Click() { UpdateStartEnabled(); }

void TForm1::RadioButton6Click() {
  UpdateStartEnabled();
  // In the mode of RadioButton6 the step and stop buttons are disabled until a run enables them.
  BitBtn5->setEnabled(false);
  BitBtn6->setEnabled(false);
}

void TForm1::RadioButton7Click() {
  Edit15->hide();
  Label11->hide();
}

void TForm1::RadioButton8Click() {
  Edit15->show();
  Label11->show();
  // The region filter works on degrees.
  RadioButton14->setChecked(true);
}

void TForm1::beenden1Click() { close(); }

void TForm1::about2Click() {
  about_.show();
  about_.raise();
  about_.activateWindow();
}

void TForm1::UpdateStartEnabled() {
  // One run at a time: the run gives "Start" back when it ends.
  if (run_.InProgress()) return;
  // Browse mode opens no output, so it needs the input path only.
  const bool needsOutput = RadioButton6->isChecked();
  // With input "a.dat", an empty output and RadioButton6 checked, Start stays disabled; with
  // RadioButton5 checked instead it is enabled.
  StartBtn->setEnabled(!input->text().isEmpty() && (!needsOutput || !output->text().isEmpty()));
}

void TForm1::ShowRecordFieldsOf(std::string_view formatKey) {
  const FieldSet& shown = FormatNamed(formatKey)->shownFields;
  // Each text and coordinate edit is visible only when the format's shownFields holds the field
  // whose enum value equals its index.
  for (std::size_t i = 0; i < kTextFieldCount; ++i) textEdits_[i]->setVisible(shown.Has(static_cast<TextField>(i)));
  for (std::size_t i = 0; i < kCoordCount; ++i) coordEdits_[i]->setVisible(shown.Has(static_cast<Coord>(i)));
}

void TForm1::ReplaceOutputExtension(const QString& extension) {
  ui::SetEditText(output, WithReplacedExtension(output->text(), extension));
}

QString TForm1::OutputExtension() const {
  // The checked output format's key is used as the file ending.
  const std::string_view key = ChosenFormat(kOutputTypes)->key;
  return QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
}

}  // namespace poi
