#pragma once
// The main window. It holds the run's settings in its controls, shows the
// current record, the counters and the progress, and is the conversion
// run's host. Controls keep their designer names as object names, and a
// handler is that name plus the event; the members are named for what they
// hold.

#include <QAction>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStringList>
#include <array>
#include <cstdint>
#include <string_view>

#include "app/window/about_form.h"
#include "app/dialog/convert_dialog.h"
#include "app/map/map_window.h"
#include "app/window/file_drops.h"
#include "poi/poi_record.h"
#include "run/conversion_run.h"
#include "run/run_host.h"
#include "run/run_settings.h"

namespace poi {

class TForm1 : public QMainWindow, public RunHost {
  Q_OBJECT

 public:
  // arguments: the command line after the program's name; exactly two of
  // them make FormShow a batch run, "--open" and files or a single one
  // make it open them.
  TForm1(QStringList arguments, Tabout_form& about, QWidget* parent = nullptr);

  // Handlers; the table of controls below gives the member of each
  // designer name.
  void FormShow();            // batch start with two arguments, or the files to open
  void StartBtnClick();       // startButton: the conversion run; errors pass out of it
  void BitBtn3Click();        // inputBrowseButton "Quelle"
  void BitBtn4Click();        // outputBrowseButton "Ziel"
  void BitBtn5Click();        // nextButton "Weiter"
  void BitBtn6Click();        // stopButton "Stop"
  void RadioButton1Click();   // inputDatRadio
  void RadioButton2Click();   // inputCsvRadio
  void RadioButton9Click();   // inputAscRadio
  void RadioButton10Click();  // outputDatRadio
  void RadioButton4Click();   // outputCsvRadio
  void RadioButton3Click();   // outputAscRadio
  void RadioButton11Click();  // semicolonRadio, separator ';'
  void RadioButton12Click();  // slashRadio, separator '/'
  void RadioButton5Click();   // browseRadio
  void RadioButton6Click();   // convertRadio
  void RadioButton7Click();   // allRegionsRadio, filter "Alle"
  void RadioButton8Click();   // germanyOnlyRadio, filter "Deutschland"
  void beenden1Click();       // quitAction
  void about2Click();         // aboutAction
  void KonvertierenAlle1Click();  // convertAllAction: opens the dialog
  void Karte1Click();             // mapAction: the points of `input` on the map

  // Opens files as the command line or a file manager hands them over: one
  // whose last three characters are a type key goes into `input` with its
  // type selected and the output derived as "Quelle" derives it, without
  // starting a run; a file of another format, or several files, go to the
  // dialog "Konvertieren (alle Formate)".
  void OpenFiles(const QStringList& paths);
  // Files dropped at a point of the client area: on the input half (left
  // of the output's frame) as if chosen with "Quelle", on the output half
  // as if chosen with "Ziel", each with its type selected; a file of
  // another format, or several files, go to the dialog.
  void DropFiles(const QStringList& paths, QPoint inClient);
  // Shows the dialog "Konvertieren (alle Formate)", made on first use.
  ConvertDialog& OpenConvertDialog();
  // The dialog, or null while it has never been opened.
  ConvertDialog* convertDialog() const { return convertDialog_; }
  // The window "Karte", once opened.
  map::MapWindow* mapWindow() const { return mapWindow_; }

  // Enables "Start" when the paths that the chosen function needs are
  // filled; never while a run is in progress.
  void UpdateStartEnabled();
  // Shows the record panel's fields that an input type carries and hides
  // the rest.
  void ShowRecordFieldsOf(std::string_view formatKey);
  // Select the button of a file type, as a click does; false when the
  // window has none for the format (or it is null).
  bool ChooseInputFormat(const FileFormat* format) { return ChooseFormat(kInputTypes, format); }
  bool ChooseOutputFormat(const FileFormat* format) { return ChooseFormat(kOutputTypes, format); }
  // Puts a three-letter extension on the output path.
  void ReplaceOutputExtension(const QString& extension);

  bool RunInProgress() const { return run_.InProgress(); }
  // The window has been closed: by FormShow after a batch run, or by the
  // user when no run was in progress.
  bool IsClosed() const { return closed_; }
  // The last StartBtnClick returned without starting a run: equal paths.
  bool LastRunRefused() const { return !runStarted_; }

  // RunHost.
  const RunSettings& Settings() override { return settings_; }
  void RunStarted(RunMode mode) override;
  void RunEnded() override;
  void ShowRecord(const PoiRecord& record) override;
  void ShowCounters(const RunState& state) override;
  void ShowProgress(int position) override;
  void ProcessMessages() override;
  void WaitForMessages() override;
  void ShowMessage(std::string_view text) override;

  // The controls. Each keeps the name it was designed with as its object
  // name (the first column of comments): tests and pictures find it by that
  // name, and its handler is named after it, so RadioButton8Click runs when
  // germanyOnlyRadio is selected. The second column says what it holds: its
  // field of RunSettings or of the record, or its text.

  // Menu.
  QMenuBar* mainMenu;                 // MainMenu1
  QMenu* fileMenu;                    // Datei1         "Datei"
  QAction* convertAllAction;          // KonvertierenAlle1  "Konvertieren (alle Formate)…"
  QAction* mapAction;                 // Karte1         "Karte"
  QAction* quitAction;                // beenden1       "beenden"
  QMenu* editMenu;                    // bearbeiten1    "Bearbeiten"
  QAction* inputFileAction;           // About1         "Input file": does what "Quelle" does
  QAction* outputFileAction;          // outputfile1    "output file": does what "Ziel" does
  QAction* aboutAction;               // about2         "About"

  // Top row.
  QPushButton* closeButton;           // BitBtn1        "S&chließen"
  QLabel* inputFileLabel;             // Label1         "Input file"
  QPushButton* inputBrowseButton;     // BitBtn3        "Quelle": chooses the input path
  QLabel* outputFileLabel;            // Label2         "Output file"
  QPushButton* outputBrowseButton;    // BitBtn4        "Ziel": chooses the output path

  // Input side.
  QFrame* inputBevel;                 // Bevel1
  QLineEdit* inputPathEdit;           // input          inputPath
  QGroupBox* inputTypeGroup;          // GroupBox1      inputFormat
  QRadioButton* inputDatRadio;        // RadioButton1   .DAT
  QRadioButton* inputCsvRadio;        // RadioButton2   .CSV
  QRadioButton* inputAscRadio;        // RadioButton9   .ASC
  QGroupBox* ascSeparatorGroup;       // GroupBox6      ascSeparator, shown for ASC input
  QRadioButton* semicolonRadio;       // RadioButton11  ';'
  QRadioButton* slashRadio;           // RadioButton12  '/'
  QGroupBox* fieldCountGroup;         // GroupBox9      "Felder", hidden and read by nothing
  QRadioButton* twoFieldsRadio;       // RadioButton19  "2"
  QRadioButton* fourFieldsRadio;      // RadioButton20  "4"
  QGroupBox* inputCoordGroup;         // GroupBox7      inputCoordForm
  QRadioButton* inputLongLatRadio;    // RadioButton14  Long/Lat
  QRadioButton* inputMercatorRadio;   // RadioButton15  Mercator

  // Output side.
  QFrame* outputBevel;                // Bevel2
  QLineEdit* outputPathEdit;          // output         outputPath
  QGroupBox* outputTypeGroup;         // GroupBox2      outputFormat
  QRadioButton* outputDatRadio;       // RadioButton10  .DAT
  QRadioButton* outputCsvRadio;       // RadioButton4   .CSV
  QRadioButton* outputAscRadio;       // RadioButton3   .ASC
  QGroupBox* outputCoordGroup;        // GroupBox8      outputCoordForm
  QRadioButton* outputLongLatRadio;   // RadioButton16  Long/Lat
  QRadioButton* outputMercatorRadio;  // RadioButton17  Mercator

  // Left column.
  QGroupBox* modeGroup;               // GroupBox3      mode, "Funktion"
  QRadioButton* browseRadio;          // RadioButton5   "Ansehen/Blättern"
  QRadioButton* convertRadio;         // RadioButton6   "Konvertieren"
  QRadioButton* insertRadio;          // RadioButton13  "Einfügen", never enabled
  QRadioButton* sortRadio;            // RadioButton18  "Sortieren", never enabled
  QGroupBox* regionFilterGroup;       // GroupBox5      regionFilter
  QRadioButton* allRegionsRadio;      // RadioButton7   "Alle"
  QRadioButton* germanyOnlyRadio;     // RadioButton8   "Deutschland"
  QPushButton* startButton;           // StartBtn       "Start"
  QPushButton* nextButton;            // BitBtn5        "Weiter": the next record of a browse run
  QPushButton* stopButton;            // BitBtn6        "Stop": ends a browse run
  QLabel* recordCountLabel;           // Label15        "Zähler"
  QLineEdit* recordCountEdit;         // Edit14         RecordCount
  QLabel* deletedCountLabel;          // Label11        "gelöscht"
  QLineEdit* deletedCountEdit;        // Edit15         DeletedCount, shown with the filter "Deutschland"

  // Record panel: the current record's fields.
  QGroupBox* recordGroup;             // GroupBox4      "Datensatzinhalt"
  QLabel* rawLineLabel;               // Label13        "Zeile"
  QLineEdit* rawLineEdit;             // Edit16         Line, the CSV or ASC line as read
  QLabel* headerLabel;                // Label5         "Trava Header"
  QLineEdit* headerEdit;              // Edit1          Header
  QLabel* nameLabel;                  // Label6         "Name"
  QLineEdit* nameEdit;                // Edit2          Name
  QLabel* remarkLabel;                // Label7         "Bemerkung"
  QLineEdit* remarkEdit;              // Edit3          Remark
  QLabel* houseNumberLabel;           // Label8         "Hausnummer"
  QLineEdit* houseNumberEdit;         // edit4          HouseNumber
  QLabel* streetLabel;                // Label9         "Strasse"
  QLineEdit* streetEdit;              // Edit5          Street
  QLabel* cityLabel;                  // Label10        "Stadt"
  QLineEdit* cityEdit;                // Edit6          City
  QLineEdit* extra7Edit;              // Edit7          Extra7, without a label
  QLabel* postCodeLabel;              // Label12        "Postleitzahl"
  QLineEdit* postCodeEdit;            // Edit8          PostCode
  QLineEdit* extra9Edit;              // Edit9          Extra9, without a label
  QLabel* xLabel;                     // Label4         "Lat./E"
  QLineEdit* xEdit;                   // Edit10         X, as read
  QLabel* yLabel;                     // Label3         "Long./N"
  QLineEdit* yEdit;                   // Edit11         Y, as read
  QLineEdit* x2Edit;                  // Edit12         X2, without a label
  QLineEdit* y2Edit;                  // Edit13         Y2, without a label

  // Bottom.
  QProgressBar* progressBar;          // ProgressBar1
  QStatusBar* statusLine;             // StatusBar1

  QFileDialog* inputFileDialog;       // OpenDialog1    for "Quelle"
  QFileDialog* outputFileDialog;      // SaveDialog1    for "Ziel"

 protected:
  // A close request during a run is granted once the run has returned.
  void closeEvent(QCloseEvent* event) override;
  // Files dropped anywhere on the window; never during a run.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateMenu();
  void CreateTopRow(QWidget* client);
  void CreateInputSide(QWidget* client);
  void CreateOutputSide(QWidget* client);
  void CreateLeftColumn(QWidget* client);
  void CreateRecordPanel(QWidget* client);
  void CreateBottom(QWidget* client);
  void ConnectHandlers();
  void ConnectRecordEdits();
  // Takes dropped files off the edit fields (they would paste the files'
  // addresses) and hands them to DropFiles.
  void ConnectDrops();
  // A file as if chosen with "Quelle" or "Ziel", its type selected by its
  // last three characters.
  void TakeInputFile(const QString& path);
  void TakeOutputFile(const QString& path);

  // The type choices of one side: each radio button and the format it
  // stands for.
  struct TypeChoice {
    QRadioButton* TForm1::*button;
    std::string_view formatKey;
  };
  static const TypeChoice kInputTypes[3];
  static const TypeChoice kOutputTypes[3];
  // The format of the selected button of one side.
  const FileFormat* ChosenFormat(const TypeChoice (&choices)[3]) const;
  // Selects the button standing for a format; false when there is none.
  bool ChooseFormat(const TypeChoice (&choices)[3], const FileFormat* format);

  // Reads the choices of the radio groups into settings_.
  void TakeChoices();
  QString OutputExtension() const;
  void RecordEdited(TextField field, QLineEdit* edit, const QString& text);
  // Brings the panel, the counters and the progress bar up to date.
  void RefreshView();
  void RunReturned();

  QStringList arguments_;
  Tabout_form& about_;
  ConversionRun run_{*this};
  RunSettings settings_;

  std::array<QLineEdit*, kTextFieldCount> textEdits_{};
  std::array<QLineEdit*, kCoordCount> coordEdits_{};

  RunMode runMode_ = RunMode::Convert;
  QElapsedTimer sinceProcessed_;
  std::uint64_t shownRevision_ = 0;
  RunState counters_;
  bool countersPending_ = false;
  int progress_ = 0;
  bool progressPending_ = false;

  ConvertDialog* convertDialog_ = nullptr;
  map::MapWindow* mapWindow_ = nullptr;
  // The input the map shows: a browse run of it marks its record there.
  std::string mapInput_;
  ui::FileDropFilter* dropFilter_ = nullptr;

  bool runStarted_ = false;
  bool closeRequested_ = false;
  bool closed_ = false;
};

}  // namespace poi
