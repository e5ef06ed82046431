#pragma once
// The dialog "Konvertieren (alle Formate)" of the menu "Datei": everything
// poiconv does, in a window. Any number of inputs of any format into one
// output, the options made from their declarations, a preview of the
// first input, and the run on a thread of its own with its progress, its
// warnings and "Abbrechen". Unlike the main window it keeps its last
// values (QSettings). It is not modal: the main window stays usable.

#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <memory>
#include <optional>

#include "app/dialog/convert_job.h"
#include "app/window/file_drops.h"
#include "app/dialog/option_panel.h"
#include "app/map/map_window.h"
#include "run/run_settings.h"

namespace poi {

class ConvertDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ConvertDialog(QWidget* parent = nullptr);
  // A run still going is cancelled, and waited for: its output is left a
  // complete document.
  ~ConvertDialog() override;

  // Appends files to the inputs; a folder is refused with a message.
  void AddInputs(const QStringList& paths);
  void SetOutput(const QString& path);
  // The inputs in their order.
  QStringList Inputs() const;
  bool RunInProgress() const { return job_ != nullptr; }
  // The dialog's map, once opened.
  map::MapWindow* mapWindow() const { return mapWindow_; }

  // The number of records that "Vorschau" shows.
  static constexpr int kPreviewRecords = 100;

  // Handlers.
  void AddInputClick();      // addInputButton "Hinzufügen…"
  void RemoveInputClick();   // removeInputButton "Entfernen": the selected inputs
  void MoveUpClick();        // moveUpButton "Nach oben"
  void MoveDownClick();      // moveDownButton "Nach unten"
  void OutputBrowseClick();  // outputBrowseButton "Ziel…"
  void StartClick();         // startButton "Start": the conversion
  void PreviewClick();       // previewButton "Vorschau": the first records of the first input
  void CancelClick();        // cancelButton "Abbrechen": ends the run between two records
  void MapInputsClick();     // mapInputsButton "Karte der Eingaben"
  void MapOutputClick();     // mapOutputButton "Karte der Ausgabe": the output of the last run

  // The controls; each has the member's name as its object name, the
  // options' fields the option's name (OptionPanel).
  QGroupBox* inputGroup;           // "Eingaben"
  QListWidget* inputList;          // the input paths, in the order they are read
  QPushButton* addInputButton;
  QPushButton* removeInputButton;
  QPushButton* moveUpButton;
  QPushButton* moveDownButton;
  QLabel* inputFormatLabel;        // "Format der Eingaben"
  QComboBox* inputFormatCombo;     // "nach Name und Inhalt" or a format: poiconv's --from
  QGroupBox* outputGroup;          // "Ausgabe"
  QLineEdit* outputPathEdit;
  QPushButton* outputBrowseButton;
  QLabel* outputFormatLabel;       // "Format der Ausgabe"
  QComboBox* outputFormatCombo;    // "nach der Endung" or a format: poiconv's --to
  QGroupBox* optionsGroup;         // "Optionen"
  QScrollArea* optionsArea;
  OptionPanel* options;
  QPushButton* previewButton;
  QPushButton* startButton;
  QPushButton* cancelButton;
  QPushButton* closeButton;        // "Schließen": hides the dialog; a run goes on
  QPushButton* mapInputsButton;
  QPushButton* mapOutputButton;
  QProgressBar* progressBar;       // by bytes read of the inputs
  QLabel* statusLabel;             // how far the run is, how it ended, its error
  QTabWidget* resultTabs;
  QTableWidget* warningTable;      // "Meldungen": input (of several), record, line, text
  QTableWidget* previewTable;      // "Vorschau": fields and properties
  QLabel* summaryLabel;            // the summary line, as poiconv prints it

  QFileDialog* inputFileDialog;    // for "Hinzufügen…"
  QFileDialog* outputFileDialog;   // for "Ziel…"

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateInputs();
  void CreateOutput();
  void CreateOptions();
  void CreateResults();
  void ConnectHandlers();

  // The settings of a run as the dialog shows them. Throws OptionError for
  // an option's value and PoiError for an output without a format.
  RunSettings SettingsFor(RunMode mode) const;
  // The same, with an error shown in the status line instead.
  std::optional<RunSettings> ShownSettingsFor(RunMode mode);
  void Begin(RunMode mode);
  void ShowProgress();
  void JobFinished();
  void AddWarning(const WarningReport& report);
  void ShowPreview(const std::vector<PreviewRecord>& records);
  void ShowStatus(const QString& text, bool error = false);
  void UpdateButtons();
  void MoveInput(int by);
  void ShowMap(const RunSettings& settings);
  void DroppedOnField(const QStringList& files, QWidget* field);

  // The values kept for the next time: the options, the formats chosen and
  // the last folder.
  void LoadChoices();
  void SaveChoices() const;
  void RememberFolder(const QString& path);

  std::unique_ptr<ConvertJob> job_;
  std::unique_ptr<QThread> thread_;
  RunMode jobMode_ = RunMode::Convert;
  QString jobInput_;
  QString jobOutput_;
  qint64 jobBytes_ = 0;
  QTimer progressTimer_;
  ui::FileDropFilter* dropFilter_;
  // The settings of the last run that ended well, turned to read its
  // output back.
  std::optional<RunSettings> writtenOutput_;
  map::MapWindow* mapWindow_ = nullptr;
};

}  // namespace poi
