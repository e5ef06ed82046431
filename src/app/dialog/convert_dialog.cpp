/*
 * A non-modal dialog that gathers an ordered list of input files, an output path, the two formats
 * and the OptionPanel's options, turns them into RunSettings and runs one ConvertJob at a time on
 * its own QThread, either converting every input or previewing the first. While a run lasts, a
 * timer polls the job's byte and record counts for the progress bar. Warnings come from the worker
 * thread as queued calls. JobFinished takes the job back, shows its outcome and, after a finished
 * conversion, keeps settings that read the written output back for its map. The format choices and
 * options are loaded from QSettings when the dialog is built and saved when a conversion starts;
 * the last folder is saved whenever a file is picked.
 */
#include "app/dialog/convert_dialog.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSettings>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "app/dialog/format_filters.h"
#include "app/ui_kit.h"
#include "poi/errors.h"
#include "run/format_choice.h"
#include "run/run_report.h"

namespace poi {
namespace {

// The core takes paths as UTF-8 on every system.
std::string CorePath(const QString& text) { return text.toUtf8().toStdString(); }

QString Utf8(std::string_view text) { return ui::FromUtf8(text); }

// Where the dialog keeps its last values; the main window keeps none.
QSettings Store() { return QSettings(QStringLiteral(POI_APP_ID), QStringLiteral("konvertieren")); }
// The combos' stored values are format keys, or an empty string for the automatic entry.
const QString kInputFormatKey = QStringLiteral("Eingabeformat");
const QString kOutputFormatKey = QStringLiteral("Ausgabeformat");
const QString kFolderKey = QStringLiteral("Ordner");

// The warnings' column that names the input.
constexpr int kInputColumn = 0;

// The progress bar counts in thousandths of the inputs' bytes.
constexpr int kProgressRange = 1000;
// ShowProgress polls the running job ten times a second.
constexpr int kProgressIntervalMs = 100;

// Sets the object name and hands back the same pointer, so a widget can be created and named in
// one expression.
template <class T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
  return Named(new QPushButton(text, parent), name);
}


// Builds a read-only table without row numbers whose last column fills the width; with no headers
// it has zero columns until rows are filled.
QTableWidget* Table(QWidget* parent, const char* name, const QStringList& headers) {
  auto* table = Named(new QTableWidget(0, static_cast<int>(headers.size()), parent), name);
  table->setHorizontalHeaderLabels(headers);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
  return table;
}

}  // namespace

ConvertDialog::ConvertDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("KonvertierenDialog"));
  setWindowTitle(QStringLiteral("Konvertieren (alle Formate)"));
  setModal(false);
  setAcceptDrops(true);
  // The filter must exist before CreateOutput and CreateOptions, which register their fields with
  // it; files dropped on a watched field go to DroppedOnField.
  dropFilter_ = new ui::FileDropFilter(
      this, [this](const QStringList& files, QWidget* field, QPoint) { DroppedOnField(files, field); },
      [] { return true; });

  auto* layout = new QVBoxLayout(this);
  layout->setObjectName(QStringLiteral("dialogLayout"));
  CreateInputs();
  CreateOutput();
  CreateOptions();
  layout->addWidget(inputGroup);
  layout->addWidget(outputGroup);
  // The options take twice the spare height that the result tabs take.
  layout->addWidget(optionsGroup, 2);

  auto* buttons = new QHBoxLayout();
  previewButton = Button(this, "previewButton", QStringLiteral("Vorschau"));
  startButton = Button(this, "startButton", QStringLiteral("Start"));
  cancelButton = Button(this, "cancelButton", QStringLiteral("Abbrechen"));
  closeButton = Button(this, "closeButton", QStringLiteral("Schließen"));
  mapInputsButton = Button(this, "mapInputsButton", QStringLiteral("Karte der Eingaben"));
  mapOutputButton = Button(this, "mapOutputButton", QStringLiteral("Karte der Ausgabe"));
  startButton->setDefault(true);
  buttons->addWidget(previewButton);
  buttons->addWidget(startButton);
  buttons->addWidget(cancelButton);
  buttons->addStretch();
  buttons->addWidget(mapInputsButton);
  buttons->addWidget(mapOutputButton);
  buttons->addWidget(closeButton);
  layout->addLayout(buttons);

  // Created after the buttons so the progress bar and results sit below them.
  CreateResults();
  layout->addWidget(progressBar);
  layout->addWidget(statusLabel);
  layout->addWidget(resultTabs, 1);
  layout->addWidget(summaryLabel);

  inputFileDialog = Named(new QFileDialog(this), "inputFileDialog");
  inputFileDialog->setAcceptMode(QFileDialog::AcceptOpen);
  inputFileDialog->setFileMode(QFileDialog::ExistingFiles);
  inputFileDialog->setNameFilters(InputFileFilters());
  inputFileDialog->setWindowTitle(QStringLiteral("Eingaben hinzufügen"));
  outputFileDialog = Named(new QFileDialog(this), "outputFileDialog");
  outputFileDialog->setAcceptMode(QFileDialog::AcceptSave);
  outputFileDialog->setNameFilters(OutputFileFilters());
  outputFileDialog->setWindowTitle(QStringLiteral("Ausgabe wählen"));

  progressTimer_.setInterval(kProgressIntervalMs);
  connect(&progressTimer_, &QTimer::timeout, this, &ConvertDialog::ShowProgress);

  resize(760, 820);
  // Needs the combos and file dialogs made above, since it sets their current entries and folders;
  // UpdateButtons comes last, once every handler is connected.
  LoadChoices();
  ConnectHandlers();
  UpdateButtons();
}

ConvertDialog::~ConvertDialog() {
  // A running worker still uses the job; Cancel asks it to stop and wait blocks until Run has
  // returned, before the dialog goes away.
  if (thread_) {
    job_->Cancel();
    thread_->wait();
  }
}

void ConvertDialog::CreateInputs() {
  inputGroup = Named(new QGroupBox(QStringLiteral("Eingaben"), this), "inputGroup");
  auto* grid = new QGridLayout(inputGroup);
  inputList = Named(new QListWidget(inputGroup), "inputList");
  inputList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  inputList->setToolTip(QStringLiteral("Die Eingaben werden in dieser Reihenfolge gelesen; Dateien lassen sich "
                                       "hierher ziehen."));
  addInputButton = Button(inputGroup, "addInputButton", QStringLiteral("Hinzufügen…"));
  removeInputButton = Button(inputGroup, "removeInputButton", QStringLiteral("Entfernen"));
  moveUpButton = Button(inputGroup, "moveUpButton", QStringLiteral("Nach oben"));
  moveDownButton = Button(inputGroup, "moveDownButton", QStringLiteral("Nach unten"));
  grid->addWidget(inputList, 0, 0, 5, 1);
  grid->addWidget(addInputButton, 0, 1);
  grid->addWidget(removeInputButton, 1, 1);
  grid->addWidget(moveUpButton, 2, 1);
  grid->addWidget(moveDownButton, 3, 1);
  // A few lines: the options below need the room more.
  inputList->setMinimumHeight(70);
  inputList->setMaximumHeight(130);

  auto* formatRow = new QHBoxLayout();
  inputFormatLabel = Named(new QLabel(QStringLiteral("Format der Eingaben:"), inputGroup), "inputFormatLabel");
  inputFormatCombo = Named(new QComboBox(inputGroup), "inputFormatCombo");
  inputFormatLabel->setBuddy(inputFormatCombo);
  // The empty data of the first entry makes SettingsFor pass nullptr, so the format is chosen by
  // the file's name and content.
  inputFormatCombo->addItem(QStringLiteral("nach Name und Inhalt"), QString());
  for (const FileFormat& f : FileFormats()) {
    if (f.canRead()) inputFormatCombo->addItem(Utf8(f.title), Utf8(f.key));
  }
  formatRow->addWidget(inputFormatLabel);
  formatRow->addWidget(inputFormatCombo);
  formatRow->addStretch();
  grid->addLayout(formatRow, 5, 0, 1, 2);
}

void ConvertDialog::CreateOutput() {
  outputGroup = Named(new QGroupBox(QStringLiteral("Ausgabe"), this), "outputGroup");
  auto* grid = new QGridLayout(outputGroup);
  outputPathEdit = Named(new QLineEdit(outputGroup), "outputPathEdit");
  outputBrowseButton = Button(outputGroup, "outputBrowseButton", QStringLiteral("Ziel…"));
  outputFormatLabel = Named(new QLabel(QStringLiteral("Format der Ausgabe:"), outputGroup), "outputFormatLabel");
  outputFormatCombo = Named(new QComboBox(outputGroup), "outputFormatCombo");
  outputFormatLabel->setBuddy(outputFormatCombo);
  // Empty data here means WritableFormatOfPath picks the format from the output path.
  outputFormatCombo->addItem(QStringLiteral("nach der Endung"), QString());
  for (const FileFormat& f : FileFormats()) {
    if (f.canWrite()) outputFormatCombo->addItem(Utf8(f.title), Utf8(f.key));
  }
  grid->addWidget(outputPathEdit, 0, 0, 1, 2);
  grid->addWidget(outputBrowseButton, 0, 2);
  grid->addWidget(outputFormatLabel, 1, 0);
  grid->addWidget(outputFormatCombo, 1, 1);
  grid->setColumnStretch(1, 1);
  // Watched so that a single file dropped here becomes the output instead of an input.
  dropFilter_->Watch(outputPathEdit);
}

void ConvertDialog::CreateOptions() {
  optionsGroup = Named(new QGroupBox(QStringLiteral("Optionen"), this), "optionsGroup");
  auto* box = new QVBoxLayout(optionsGroup);
  optionsArea = Named(new QScrollArea(optionsGroup), "optionsArea");
  optionsArea->setWidgetResizable(true);
  options = new OptionPanel();
  optionsArea->setWidget(options);
  box->addWidget(optionsArea);
  // A file dropped on an option's text field is an input, never its text.
  for (std::string_view name : options->Names()) {
    // Only fields that are scroll areas, such as multi-line text editors, are watched; other
    // option fields keep their own drop handling.
    if (auto* text = qobject_cast<QAbstractScrollArea*>(options->Field(name))) dropFilter_->Watch(text);
  }
}

void ConvertDialog::CreateResults() {
  progressBar = Named(new QProgressBar(this), "progressBar");
  // Begin may switch the bar to a busy range; JobFinished puts this range back.
  progressBar->setRange(0, kProgressRange);
  progressBar->setValue(0);
  statusLabel = Named(new QLabel(this), "statusLabel");
  statusLabel->setWordWrap(true);
  statusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  resultTabs = Named(new QTabWidget(this), "resultTabs");
  warningTable = Table(resultTabs, "warningTable",
                       {QStringLiteral("Eingabe"), QStringLiteral("Datensatz"), QStringLiteral("Zeile"),
                        QStringLiteral("Meldung")});
  // The input is named only where a run has several: the record's number
  // counts within it.
  warningTable->setColumnHidden(kInputColumn, true);
  previewTable = Table(resultTabs, "previewTable", {});
  resultTabs->addTab(warningTable, QStringLiteral("Meldungen"));
  resultTabs->addTab(previewTable, QStringLiteral("Vorschau"));
  summaryLabel = Named(new QLabel(this), "summaryLabel");
  summaryLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void ConvertDialog::ConnectHandlers() {
  const auto click = [this](QPushButton* button, void (ConvertDialog::*handler)()) {
    // Each button's handler runs through ui::Guarded, called by member pointer on this dialog.
    connect(button, &QAbstractButton::clicked, this, [this, handler] { ui::Guarded([&] { (this->*handler)(); }); });
  };
  click(addInputButton, &ConvertDialog::AddInputClick);
  click(removeInputButton, &ConvertDialog::RemoveInputClick);
  click(moveUpButton, &ConvertDialog::MoveUpClick);
  click(moveDownButton, &ConvertDialog::MoveDownClick);
  click(outputBrowseButton, &ConvertDialog::OutputBrowseClick);
  click(startButton, &ConvertDialog::StartClick);
  click(previewButton, &ConvertDialog::PreviewClick);
  click(cancelButton, &ConvertDialog::CancelClick);
  click(mapInputsButton, &ConvertDialog::MapInputsClick);
  click(mapOutputButton, &ConvertDialog::MapOutputClick);
  connect(closeButton, &QAbstractButton::clicked, this, &QWidget::close);
  connect(outputPathEdit, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  connect(inputList, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  // Rows inserted and removed also cover MoveInput, whose takeItem and insertItem remove and
  // reinsert a row, so Start and Preview follow every change to the list.
  connect(inputList->model(), &QAbstractItemModel::rowsInserted, this, [this] { UpdateButtons(); });
  connect(inputList->model(), &QAbstractItemModel::rowsRemoved, this, [this] { UpdateButtons(); });
}

void ConvertDialog::AddInputs(const QStringList& paths) {
  QStringList refused;
  for (const QString& path : paths) {
    if (QFileInfo(path).isDir()) {
      // As poiconv says it: a folder is no file to read.
      refused << path + QStringLiteral(" ist ein Ordner");
      continue;
    }
    // The item shows native separators (on Windows C:/x/a.gpx reads C:\x\a.gpx), while the user
    // role keeps the path as given; that is what Inputs returns.
    auto* item = new QListWidgetItem(QDir::toNativeSeparators(path), inputList);
    item->setData(Qt::UserRole, path);
    item->setToolTip(path);
  }
  if (!refused.isEmpty()) ShowStatus(refused.join(QStringLiteral("; ")), true);
}

void ConvertDialog::SetOutput(const QString& path) { outputPathEdit->setText(path); }

QStringList ConvertDialog::Inputs() const {
  QStringList paths;
  for (int i = 0; i < inputList->count(); ++i) paths << inputList->item(i)->data(Qt::UserRole).toString();
  return paths;
}

void ConvertDialog::AddInputClick() {
  if (inputFileDialog->exec() != QDialog::Accepted) return;
  const QStringList files = inputFileDialog->selectedFiles();
  // The folder of the first chosen file is the one remembered.
  if (!files.isEmpty()) RememberFolder(files.front());
  AddInputs(files);
}

void ConvertDialog::RemoveInputClick() {
  // selectedItems returns its list before the loop starts, so deleting each item does not change
  // the list being walked.
  for (QListWidgetItem* item : inputList->selectedItems()) delete item;
}

void ConvertDialog::MoveUpClick() { MoveInput(-1); }

void ConvertDialog::MoveDownClick() { MoveInput(1); }

// The current row moves by one step: in a list of four, row 2 with +1 goes to 3, while row 3 with
// +1 would reach 4 and nothing happens; afterwards the moved row alone is selected and current.
void ConvertDialog::MoveInput(int by) {
  const int row = inputList->currentRow();
  const int to = row + by;
  if (row < 0 || to < 0 || to >= inputList->count()) return;
  QListWidgetItem* item = inputList->takeItem(row);
  inputList->insertItem(to, item);
  inputList->clearSelection();
  inputList->setCurrentRow(to);
}

void ConvertDialog::OutputBrowseClick() {
  if (outputFileDialog->exec() != QDialog::Accepted) return;
  // value(0) gives an empty string when nothing was selected, which the next line rejects.
  const QString path = outputFileDialog->selectedFiles().value(0);
  if (path.isEmpty()) return;
  RememberFolder(path);
  SetOutput(path);
}

void ConvertDialog::StartClick() { Begin(RunMode::Convert); }

void ConvertDialog::PreviewClick() { Begin(RunMode::Browse); }

void ConvertDialog::CancelClick() {
  if (job_) job_->Cancel();
}

// The options are applied first, so mode and dashIsStdio set afterwards override whatever Apply
// put there; throws PoiError when no output format can be found, and ShownSettingsFor shows that
// message.
RunSettings ConvertDialog::SettingsFor(RunMode mode) const {
  RunSettings settings;
  options->Apply(settings);
  settings.mode = mode;
  // In the window "-" is a file's name like any other.
  settings.dashIsStdio = false;
  const QStringList inputs = Inputs();
  // An empty list gives an empty input path; Begin and MapInputsClick return before this when the
  // list is empty.
  settings.inputPath = CorePath(inputs.value(0));
  // The preview shows the first input alone.
  if (mode == RunMode::Convert) {
    for (qsizetype i = 1; i < inputs.size(); ++i) settings.moreInputs.push_back(CorePath(inputs[i]));
  }
  const QString from = inputFormatCombo->currentData().toString();
  ChooseInputFormat(settings, from.isEmpty() ? nullptr : FormatNamed(from.toStdString()));
  if (mode == RunMode::Convert) {
    settings.outputPath = CorePath(outputPathEdit->text());
    const QString to = outputFormatCombo->currentData().toString();
    // With the automatic entry the format comes from the path; a nullptr from WritableFormatOfPath
    // ends in the error below.
    settings.outputFormat = to.isEmpty() ? WritableFormatOfPath(settings.outputPath) : FormatNamed(to.toStdString());
    // poiconv's words for an output whose name gives no format.
    if (settings.outputFormat == nullptr) throw PoiError("falscher Outputfilename " + settings.outputPath);
  }
  return settings;
}

// Turns a failure to build settings into a red status line and nullopt; OptionError is caught
// first so that its message member is shown rather than what().
std::optional<RunSettings> ConvertDialog::ShownSettingsFor(RunMode mode) {
  try {
    return SettingsFor(mode);
  } catch (const OptionError& error) {
    ShowStatus(Utf8(error.message), true);
  } catch (const std::exception& error) {
    ShowStatus(Utf8(error.what()), true);
  }
  return std::nullopt;
}

void ConvertDialog::MapInputsClick() {
  if (inputList->count() == 0) return;
  std::optional<RunSettings> settings = ShownSettingsFor(RunMode::Browse);
  if (!settings) return;
  const QStringList inputs = Inputs();
  // Browse settings hold only the first input, so the others are added here for the map to show
  // them all.
  for (qsizetype i = 1; i < inputs.size(); ++i) settings->moreInputs.push_back(CorePath(inputs[i]));
  ShowMap(*settings);
}

void ConvertDialog::MapOutputClick() {
  // The button is disabled without written output, and this check keeps a direct call harmless
  // too.
  if (writtenOutput_) ShowMap(*writtenOutput_);
}

void ConvertDialog::ShowMap(const RunSettings& settings) {
  // The map window is created on first use, parented to the dialog, and reused afterwards.
  if (mapWindow_ == nullptr) mapWindow_ = new map::MapWindow(this);
  mapWindow_->show();
  mapWindow_->raise();
  mapWindow_->activateWindow();
  mapWindow_->ShowSource({settings, settings.regionFilter == RegionFilter::Germany});
}

// Only one run at a time: a job still in place or an empty list means nothing starts, and the
// choices are saved only once the conversion's settings are valid.
void ConvertDialog::Begin(RunMode mode) {
  if (job_ || inputList->count() == 0) return;
  std::optional<RunSettings> shown = ShownSettingsFor(mode);
  if (!shown) return;
  RunSettings settings = std::move(*shown);
  if (mode == RunMode::Convert) SaveChoices();

  jobMode_ = mode;
  jobInput_ = Inputs().front();
  jobOutput_ = outputPathEdit->text();
  jobBytes_ = 0;
  // The total matches what the run reads: every input for a conversion, only the first for a
  // preview. Two inputs of 300 000 and 700 000 bytes give jobBytes_ 1 000 000.
  for (const QString& input : mode == RunMode::Convert ? Inputs() : QStringList{jobInput_}) {
    jobBytes_ += QFileInfo(input).size();
  }
  warningTable->setRowCount(0);
  // The input column is shown only when a conversion reads two or more inputs.
  warningTable->setColumnHidden(kInputColumn, mode == RunMode::Browse || Inputs().size() < 2);
  summaryLabel->clear();
  // Where the sizes say nothing (a pipe), the bar shows that the run is busy.
  progressBar->setRange(0, jobBytes_ > 0 ? kProgressRange : 0);
  progressBar->setValue(0);
  ShowStatus(mode == RunMode::Convert ? QStringLiteral("Läuft …") : QStringLiteral("Vorschau wird gelesen …"));

  job_ = std::make_unique<ConvertJob>(std::move(settings), mode == RunMode::Browse ? kPreviewRecords : 0);
  job_->onWarning = [this](const WarningReport& report) {
    // onWarning is called on the worker thread; the queued call copies the report and runs
    // AddWarning on the dialog's thread, where the table may be changed.
    QMetaObject::invokeMethod(this, [this, report] { AddWarning(report); }, Qt::QueuedConnection);
  };
  // The thread keeps a raw pointer to the job; job_ owns it until JobFinished moves it out, which
  // happens only after wait.
  thread_.reset(QThread::create([job = job_.get()] { job->Run(); }));
  thread_->setObjectName(QStringLiteral("convertThread"));
  // finished is emitted from the worker thread, so Qt queues JobFinished to the dialog's thread.
  connect(thread_.get(), &QThread::finished, this, &ConvertDialog::JobFinished);
  UpdateButtons();
  progressTimer_.start();
  thread_->start();
}

// With 250 000 of 1 000 000 bytes read the bar shows 250; min caps the share at 1 when more is
// read than the sizes said, and with no size only the record count is updated.
void ConvertDialog::ShowProgress() {
  if (!job_) return;
  if (jobBytes_ > 0) {
    const double part = static_cast<double>(job_->bytesRead()) / static_cast<double>(jobBytes_);
    progressBar->setValue(static_cast<int>(std::min(1.0, part) * kProgressRange));
  }
  ShowStatus(QStringLiteral("Läuft: %1 Datensätze gelesen").arg(job_->recordsRead()));
}

// Waits for Run to return, then moves the job out so job_ is null before UpdateButtons runs; the
// job is destroyed when this method returns.
void ConvertDialog::JobFinished() {
  if (!thread_) return;
  thread_->wait();
  progressTimer_.stop();
  const std::unique_ptr<ConvertJob> job = std::move(job_);
  thread_.reset();
  progressBar->setRange(0, kProgressRange);
  // The range leaves busy mode; only an ended run fills the bar, while the other outcomes keep it
  // where it stopped.
  progressBar->setValue(job->outcome() == ConvertJob::Outcome::Ended ? kProgressRange : progressBar->value());
  const bool preview = jobMode_ == RunMode::Browse;
  if (preview) ShowPreview(job->preview());
  // The output as written, to be read back for its map: its format and
  // coordinates are the run's output's.
  if (!preview && job->outcome() == ConvertJob::Outcome::Ended) {
    // A copy of the run's settings turned round to read the output: its path, format and
    // coordinate form become the input's, and identifyInput is switched off. A conversion that did
    // not end drops any earlier output, while a preview leaves it untouched.
    RunSettings written = job->Settings();
    written.inputPath = written.outputPath;
    written.moreInputs.clear();
    written.inputFormat = written.outputFormat;
    written.inputCoordForm = written.outputCoordForm;
    written.identifyInput = false;
    writtenOutput_ = std::move(written);
  } else if (!preview) {
    writtenOutput_.reset();
  }
  summaryLabel->setText(preview ? QString() : Utf8(job->summary()));
  switch (job->outcome()) {
    case ConvertJob::Outcome::Ended:
      ShowStatus(preview ? QStringLiteral("Vorschau: die ersten %1 Datensätze von %2")
                               .arg(job->preview().size())
                               .arg(QDir::toNativeSeparators(jobInput_))
                         : QStringLiteral("Fertig: %1 Datensätze in %2 geschrieben")
                               .arg(job->recordsWritten())
                               .arg(QDir::toNativeSeparators(jobOutput_)));
      break;
    case ConvertJob::Outcome::Refused:
      ShowStatus(Utf8(job->message()), true);
      break;
    case ConvertJob::Outcome::Cancelled:
      ShowStatus(preview ? QStringLiteral("Vorschau abgebrochen")
                         : QStringLiteral("Abgebrochen: %1 ist ein vollständiges Dokument mit den %2 Datensätzen, "
                                          "die bis dahin geschrieben waren")
                               .arg(QDir::toNativeSeparators(jobOutput_))
                               .arg(job->recordsWritten()));
      break;
    case ConvertJob::Outcome::Failed:
      ShowStatus(Utf8(job->message()), true);
      break;
  }
  // The preview tab comes forward unless the job was refused, when the error line has the news.
  if (preview && job->outcome() != ConvertJob::Outcome::Refused) resultTabs->setCurrentWidget(previewTable);
  UpdateButtons();
}

// Appends one row per warning, with a record or line of 0 or less left empty, and brings the
// warnings tab forward each time.
void ConvertDialog::AddWarning(const WarningReport& report) {
  const int row = warningTable->rowCount();
  warningTable->insertRow(row);
  const auto cell = [&](int column, const QString& text) { warningTable->setItem(row, column, new QTableWidgetItem(text)); };
  cell(kInputColumn, Utf8(report.input));
  cell(1, report.record > 0 ? QString::number(report.record) : QString());
  cell(2, report.line > 0 ? QString::number(report.line) : QString());
  cell(3, (report.hint ? QStringLiteral("Hinweis: ") : QStringLiteral("Warnung: ")) + Utf8(report.text));
  resultTabs->setCurrentWidget(warningTable);
}

// Fixed field columns come first, then one per property key in the order keys first appear:
// records A {name, ele} and B {ele, name, name} give columns name then ele, and B's two name
// values share one cell as "y; z".
void ConvertDialog::ShowPreview(const std::vector<PreviewRecord>& records) {
  // The fields in the order people read them, then one column for each
  // property key.
  QStringList headers;
  for (std::size_t i = 0; i < kShownFieldCount; ++i) headers << Utf8(ShownFieldName(i));
  const int fieldColumns = static_cast<int>(headers.size());
  // One column for each key, in the order the keys first appear.
  for (const PreviewRecord& record : records) {
    for (const auto& [key, value] : record.properties) {
      if (!headers.contains(Utf8(key))) headers << Utf8(key);
    }
  }
  // clear drops both the old items and the old header labels before the new columns are set.
  previewTable->clear();
  previewTable->setColumnCount(static_cast<int>(headers.size()));
  previewTable->setHorizontalHeaderLabels(headers);
  previewTable->setRowCount(static_cast<int>(records.size()));
  for (int row = 0; row < static_cast<int>(records.size()); ++row) {
    const PreviewRecord& record = records[static_cast<std::size_t>(row)];
    for (int column = 0; column < fieldColumns; ++column) {
      previewTable->setItem(row, column,
                            new QTableWidgetItem(Utf8(ShownFieldText(record, static_cast<std::size_t>(column)))));
    }
    for (const auto& [key, value] : record.properties) {
      // The search starts after the fixed field columns, so only the key columns are matched.
      const int column = static_cast<int>(headers.indexOf(Utf8(key), fieldColumns));
      // A key that a record holds twice shows both values in its cell.
      QTableWidgetItem* item = previewTable->item(row, column);
      if (item == nullptr) {
        previewTable->setItem(row, column, new QTableWidgetItem(Utf8(value)));
      } else {
        item->setText(item->text() + QStringLiteral("; ") + Utf8(value));
      }
    }
  }
}

void ConvertDialog::ShowStatus(const QString& text, bool error) {
  statusLabel->setText(text);
  // The error property is kept for style sheets, while the red colour is set directly.
  statusLabel->setProperty("error", error);
  statusLabel->setStyleSheet(error ? QStringLiteral("color: #b00000;") : QString());
}

// Start needs inputs, an output path and no run; the inputs' map stays available during a run, the
// output's map does not.
void ConvertDialog::UpdateButtons() {
  const bool running = RunInProgress();
  const bool inputs = inputList->count() > 0;
  startButton->setEnabled(!running && inputs && !outputPathEdit->text().isEmpty());
  previewButton->setEnabled(!running && inputs);
  mapInputsButton->setEnabled(inputs);
  mapOutputButton->setEnabled(!running && writtenOutput_.has_value());
  cancelButton->setEnabled(running);
  removeInputButton->setEnabled(!inputList->selectedItems().isEmpty());
  moveUpButton->setEnabled(inputList->currentRow() > 0);
  // Down needs a current row that is not the last one.
  moveDownButton->setEnabled(inputList->currentRow() >= 0 && inputList->currentRow() + 1 < inputList->count());
}

void ConvertDialog::dragEnterEvent(QDragEnterEvent* event) {
  // A drag is accepted only when ui::DroppedFiles finds files in it, so other drags are ignored.
  if (!ui::DroppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void ConvertDialog::dragMoveEvent(QDragMoveEvent* event) {
  if (!ui::DroppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void ConvertDialog::dropEvent(QDropEvent* event) {
  const QStringList files = ui::DroppedFiles(event->mimeData());
  if (files.isEmpty()) return;
  event->acceptProposedAction();
  ui::Guarded([&] { AddInputs(files); });
}

void ConvertDialog::DroppedOnField(const QStringList& files, QWidget* field) {
  // One file on the output's field is the output; anything else is input.
  if (field == outputPathEdit && files.size() == 1) {
    SetOutput(files.front());
  } else {
    AddInputs(files);
  }
}

void ConvertDialog::LoadChoices() {
  const QSettings store = Store();
  options->Load(store);
  const auto choose = [&store](QComboBox* combo, const QString& key) {
    // findData gives -1 for a stored key that no entry holds, and max turns that into entry 0, the
    // automatic choice.
    combo->setCurrentIndex(std::max(0, combo->findData(store.value(key).toString())));
  };
  choose(inputFormatCombo, kInputFormatKey);
  choose(outputFormatCombo, kOutputFormatKey);
  const QString folder = store.value(kFolderKey).toString();
  // A stored folder that no longer exists is ignored and the dialogs keep their default folder.
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
    inputFileDialog->setDirectory(folder);
    outputFileDialog->setDirectory(folder);
  }
}

// The folder is not saved here; RememberFolder stores it whenever a file is chosen.
void ConvertDialog::SaveChoices() const {
  QSettings store = Store();
  options->Save(store);
  store.setValue(kInputFormatKey, inputFormatCombo->currentData().toString());
  store.setValue(kOutputFormatKey, outputFormatCombo->currentData().toString());
}

// Stores the absolute folder of the path, e.g. /home/u/poi/a.csv gives /home/u/poi; it is read by
// LoadChoices when a dialog is next built.
void ConvertDialog::RememberFolder(const QString& path) {
  const QString folder = QFileInfo(path).absolutePath();
  Store().setValue(kFolderKey, folder);
}

}  // namespace poi
