// The main window's handlers: they keep the choices and the window's state.
// The run itself is in main_form_run.cpp, the batch start in batch_start.cpp.

#include "app/window/main_form.h"
#include "app/window/path_rules.h"
#include "app/ui_kit.h"

namespace poi {
namespace {

// The file dialogs' filters for each file type.
constexpr QStringView kDatInputFilter = u".DAT-Dateien (*.dat)|*.dat|alle Dateien|*.*";
// The CSV and ASC output filters below list only their own type, with no "alle Dateien" entry.
constexpr QStringView kCsvInputFilter = u".CSV-Dateien (*.csv)|*.csv|alle Dateien|*.*";
constexpr QStringView kAscInputFilter = u".ASC-Dateien (*.asc)|*.asc|alle Dateien|*.*";
constexpr QStringView kDatOutputFilter = u".DAT-Dateien (*.dat)|*.dat|alle Dateien|*.*";
constexpr QStringView kCsvOutputFilter = u".CSV-Dateien (*.CSV)|*.csv";
constexpr QStringView kAscOutputFilter = u".ASC-Dateien (*.ASC)|*.asc";

// The core takes paths as UTF-8 on every system (on Windows it makes them
// wide again), so no character of a path is lost to a local code page.
std::string CorePath(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace

// Each entry pairs a pointer to a radio member with its format key. ChosenFormat and ChooseFormat
// walk these entries in this order.
const TForm1::TypeChoice TForm1::kInputTypes[3] = {
    {&TForm1::inputDatRadio, "dat"}, {&TForm1::inputCsvRadio, "csv"}, {&TForm1::inputAscRadio, "asc"}};
const TForm1::TypeChoice TForm1::kOutputTypes[3] = {
    {&TForm1::outputDatRadio, "dat"}, {&TForm1::outputCsvRadio, "csv"}, {&TForm1::outputAscRadio, "asc"}};

// The first checked button wins. Returns nullptr when none of the three is checked.
const FileFormat* TForm1::ChosenFormat(const TypeChoice (&choices)[3]) const {
  for (const TypeChoice& c : choices) {
    if ((this->*c.button)->isChecked()) return FormatNamed(c.formatKey);
  }
  return nullptr;
}

// Returns false for a null format or a key with no button. setChecked runs the button's handlers
// through toggled only if it was not already checked.
bool TForm1::ChooseFormat(const TypeChoice (&choices)[3], const FileFormat* format) {
  for (const TypeChoice& c : choices) {
    if (format != nullptr && format->key == c.formatKey) {
      (this->*c.button)->setChecked(true);
      return true;
    }
  }
  return false;
}

void TForm1::ConnectHandlers() {
  // click and menu wrap the handler in Guarded here. selected leaves that to OnSelected, which
  // guards it itself.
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
  for (QRadioButton* choice : {inputDatRadio, inputCsvRadio, inputAscRadio, outputDatRadio, outputCsvRadio,
                               outputAscRadio, inputLongLatRadio, inputMercatorRadio, outputLongLatRadio,
                               outputMercatorRadio, browseRadio, convertRadio, allRegionsRadio, germanyOnlyRadio}) {
    // toggled fires for both the button leaving and the one joining, so the check on on makes
    // TakeChoices run once per switch. These connections come before the per-button handlers
    // below, so Qt runs TakeChoices first and settings_ is already current when those run.
    connect(choice, &QAbstractButton::toggled, this, [this](bool on) {
      if (on) TakeChoices();
    });
  }
  connect(inputPathEdit, &QLineEdit::textChanged, this,
          [this](const QString& text) { settings_.inputPath = CorePath(text); });
  connect(outputPathEdit, &QLineEdit::textChanged, this,
          [this](const QString& text) { settings_.outputPath = CorePath(text); });
  // The map of the input draws the Germany box while that filter is chosen.
  connect(germanyOnlyRadio, &QRadioButton::toggled, this, [this](bool on) {
    // The map window may not exist yet. Then the filter is only recorded in settings_.
    if (mapWindow_ != nullptr) mapWindow_->mapView->SetGermanyBox(on);
  });

  // Close goes straight to QWidget::close, not through Guarded.
  connect(closeButton, &QAbstractButton::clicked, this, &QWidget::close);
  click(inputBrowseButton, &TForm1::BitBtn3Click);
  click(outputBrowseButton, &TForm1::BitBtn4Click);
  click(nextButton, &TForm1::BitBtn5Click);
  click(stopButton, &TForm1::BitBtn6Click);
  click(startButton, &TForm1::StartBtnClick);
  menu(quitAction, &TForm1::beenden1Click);
  menu(inputFileAction, &TForm1::BitBtn3Click);
  menu(outputFileAction, &TForm1::BitBtn4Click);
  menu(aboutAction, &TForm1::about2Click);
  menu(convertAllAction, &TForm1::KonvertierenAlle1Click);
  menu(mapAction, &TForm1::Karte1Click);

  selected(inputDatRadio, &TForm1::RadioButton1Click);
  selected(inputCsvRadio, &TForm1::RadioButton2Click);
  selected(inputAscRadio, &TForm1::RadioButton9Click);
  selected(outputDatRadio, &TForm1::RadioButton10Click);
  selected(outputCsvRadio, &TForm1::RadioButton4Click);
  selected(outputAscRadio, &TForm1::RadioButton3Click);
  selected(semicolonRadio, &TForm1::RadioButton11Click);
  selected(slashRadio, &TForm1::RadioButton12Click);
  selected(browseRadio, &TForm1::RadioButton5Click);
  selected(convertRadio, &TForm1::RadioButton6Click);
  selected(allRegionsRadio, &TForm1::RadioButton7Click);
  selected(germanyOnlyRadio, &TForm1::RadioButton8Click);
}

void TForm1::TakeChoices() {
  settings_.mode = browseRadio->isChecked() ? RunMode::Browse : RunMode::Convert;
  // nullptr when no input type is checked. The same holds for the output type on the next line.
  settings_.inputFormat = ChosenFormat(kInputTypes);
  settings_.outputFormat = ChosenFormat(kOutputTypes);
  settings_.inputCoordForm = inputMercatorRadio->isChecked() ? CoordForm::Mercator : CoordForm::LongLat;
  settings_.outputCoordForm = outputMercatorRadio->isChecked() ? CoordForm::Mercator : CoordForm::LongLat;
  settings_.regionFilter = germanyOnlyRadio->isChecked() ? RegionFilter::Germany : RegionFilter::All;
}

void TForm1::BitBtn3Click() {
  if (inputFileDialog->exec() == QDialog::Accepted) {
    // value(0) yields an empty string if the dialog returns no file.
    const QString path = inputFileDialog->selectedFiles().value(0);
    ui::SetEditText(inputPathEdit, path);
    // An output path is derived only while the field is empty, so one the user chose is never
    // overwritten.
    if (outputPathEdit->text().isEmpty()) ui::SetEditText(outputPathEdit, DerivedOutputPath(path));
  }
  UpdateStartEnabled();
}

void TForm1::BitBtn4Click() {
  if (outputFileDialog->exec() == QDialog::Accepted)
    ui::SetEditText(outputPathEdit, outputFileDialog->selectedFiles().value(0));
  UpdateStartEnabled();
  // Runs even when the dialog was cancelled, so a typed path without an extension gains the chosen
  // type's extension.
  ui::SetEditText(outputPathEdit, WithExtensionIfNone(outputPathEdit->text(), OutputExtension()));
}

// Next and Stop only pass the request to run_. Which of them is enabled is decided elsewhere.
void TForm1::BitBtn5Click() { run_.Next(); }

void TForm1::BitBtn6Click() { run_.Stop(); }

void TForm1::RadioButton1Click() {
  inputFileDialog->setNameFilter(ui::FileDialogFilter(kDatInputFilter));
  // The ASC separator and field-count groups belong to ASC input only. RadioButton9Click shows the
  // separator group alone.
  ascSeparatorGroup->hide();
  fieldCountGroup->hide();
  ShowRecordFieldsOf("dat");
}

void TForm1::RadioButton2Click() {
  inputFileDialog->setNameFilter(ui::FileDialogFilter(kCsvInputFilter));
  ascSeparatorGroup->hide();
  fieldCountGroup->hide();
  ShowRecordFieldsOf("csv");
}

void TForm1::RadioButton9Click() {
  inputFileDialog->setNameFilter(ui::FileDialogFilter(kAscInputFilter));
  ascSeparatorGroup->show();
  ShowRecordFieldsOf("asc");
}

void TForm1::RadioButton10Click() {
  outputFileDialog->setNameFilter(ui::FileDialogFilter(kDatOutputFilter));
  // The output path follows the output type: its extension is replaced.
  ReplaceOutputExtension(QStringLiteral("dat"));
}

void TForm1::RadioButton4Click() {
  outputFileDialog->setNameFilter(ui::FileDialogFilter(kCsvOutputFilter));
  ReplaceOutputExtension(QStringLiteral("csv"));
}

void TForm1::RadioButton3Click() {
  outputFileDialog->setNameFilter(ui::FileDialogFilter(kAscOutputFilter));
  ReplaceOutputExtension(QStringLiteral("asc"));
  UpdateStartEnabled();
}

void TForm1::RadioButton11Click() { settings_.ascSeparator = ';'; }

void TForm1::RadioButton12Click() { settings_.ascSeparator = '/'; }

void TForm1::RadioButton5Click() { UpdateStartEnabled(); }

void TForm1::RadioButton6Click() {
  UpdateStartEnabled();
  // Next and Stop serve browse mode only.
  nextButton->setEnabled(false);
  stopButton->setEnabled(false);
}

void TForm1::RadioButton7Click() {
  deletedCountEdit->hide();
  deletedCountLabel->hide();
}

void TForm1::RadioButton8Click() {
  deletedCountEdit->show();
  deletedCountLabel->show();
  // The region filter works on degrees.
  inputLongLatRadio->setChecked(true);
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
  const bool needsOutput = convertRadio->isChecked();
  // For example, browse mode with input "a.dat" and an empty output enables Start. Convert mode
  // with the same fields does not.
  startButton->setEnabled(!inputPathEdit->text().isEmpty() && (!needsOutput || !outputPathEdit->text().isEmpty()));
}

void TForm1::ShowRecordFieldsOf(std::string_view formatKey) {
  // The key must name a known format, since the result of FormatNamed is dereferenced.
  const FieldSet& shown = FormatNamed(formatKey)->shownFields;
  // Each edit is shown only if the format carries that field. The coordinate edits on the next
  // line follow the same rule.
  for (std::size_t i = 0; i < kTextFieldCount; ++i) textEdits_[i]->setVisible(shown.Has(static_cast<TextField>(i)));
  for (std::size_t i = 0; i < kCoordCount; ++i) coordEdits_[i]->setVisible(shown.Has(static_cast<Coord>(i)));
}

void TForm1::ReplaceOutputExtension(const QString& extension) {
  ui::SetEditText(outputPathEdit, WithReplacedExtension(outputPathEdit->text(), extension));
}

QString TForm1::OutputExtension() const {
  // Needs an output type to be chosen, because ChosenFormat returns nullptr otherwise.
  const std::string_view key = ChosenFormat(kOutputTypes)->key;
  return QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
}

}  // namespace poi
