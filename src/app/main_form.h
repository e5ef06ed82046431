#pragma once
// The main window. It holds the run's settings in its controls, shows the
// current record, the counters and the progress, and is the conversion
// run's host. Controls keep their designer names as member and object
// names; handlers are the control's name plus the event.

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

#include "app/about_form.h"
#include "poi/poi_record.h"
#include "run/conversion_run.h"
#include "run/run_host.h"
#include "run/run_settings.h"

namespace poi {

class TForm1 : public QMainWindow, public RunHost {
  Q_OBJECT

 public:
  // arguments: the command line after the program's name; exactly two of
  // them make FormShow a batch run.
  TForm1(QStringList arguments, Tabout_form& about, QWidget* parent = nullptr);

  // Handlers.
  void FormShow();       // batch start with two arguments
  void StartBtnClick();  // the conversion run; errors pass out of it
  void BitBtn3Click();   // "Quelle"
  void BitBtn4Click();   // "Ziel"
  void BitBtn5Click();   // "Weiter"
  void BitBtn6Click();   // "Stop"
  void RadioButton1Click();   // input .DAT
  void RadioButton2Click();   // input .CSV
  void RadioButton9Click();   // input .ASC
  void RadioButton10Click();  // output .DAT
  void RadioButton4Click();   // output .CSV
  void RadioButton3Click();   // output .ASC
  void RadioButton11Click();  // separator ';'
  void RadioButton12Click();  // separator '/'
  void RadioButton5Click();   // browse mode
  void RadioButton6Click();   // convert mode
  void RadioButton7Click();   // filter "Alle"
  void RadioButton8Click();   // filter "Deutschland"
  void beenden1Click();
  void about2Click();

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

  // Menu.
  QMenuBar* MainMenu1;
  QMenu* Datei1;
  QAction* beenden1;
  QMenu* bearbeiten1;
  QAction* About1;       // "Input file"
  QAction* outputfile1;  // "output file"
  QAction* about2;       // "About"

  // Top row.
  QPushButton* BitBtn1;  // "S&chließen"
  QLabel* Label1;
  QPushButton* BitBtn3;  // "Quelle"
  QLabel* Label2;
  QPushButton* BitBtn4;  // "Ziel"

  // Input side.
  QFrame* Bevel1;
  QLineEdit* input;                                        // input path
  QGroupBox* GroupBox1;                                    // InputFormat
  QRadioButton *RadioButton1, *RadioButton2, *RadioButton9;  // .DAT .CSV .ASC
  QGroupBox* GroupBox6;                                    // AscSeparator
  QRadioButton *RadioButton11, *RadioButton12;             // ';' '/'
  QGroupBox* GroupBox9;                                    // "Felder", read by nothing
  QRadioButton *RadioButton19, *RadioButton20;
  QGroupBox* GroupBox7;                                    // InputCoordForm
  QRadioButton *RadioButton14, *RadioButton15;             // Long/Lat, Mercator

  // Output side.
  QFrame* Bevel2;
  QLineEdit* output;                                         // output path
  QGroupBox* GroupBox2;                                      // OutputFormat
  QRadioButton *RadioButton10, *RadioButton4, *RadioButton3;  // .DAT .CSV .ASC
  QGroupBox* GroupBox8;                                      // OutputCoordForm
  QRadioButton *RadioButton16, *RadioButton17;               // Long/Lat, Mercator

  // Left column.
  QGroupBox* GroupBox3;  // Mode
  QRadioButton *RadioButton5, *RadioButton6;    // browse, convert
  QRadioButton *RadioButton13, *RadioButton18;  // never enabled
  QGroupBox* GroupBox5;                          // RegionFilter
  QRadioButton *RadioButton7, *RadioButton8;    // Alle, Deutschland
  QPushButton *StartBtn, *BitBtn5, *BitBtn6;     // Start, Weiter, Stop
  QLabel* Label15;
  QLineEdit* Edit14;  // RecordCount
  QLabel* Label11;
  QLineEdit* Edit15;  // DeletedCount

  // Record panel: the current record's fields.
  QGroupBox* GroupBox4;
  QLabel *Label13, *Label5, *Label6, *Label7, *Label8, *Label9, *Label10, *Label12, *Label4, *Label3;
  QLineEdit* Edit16;  // Line
  QLineEdit* Edit1;   // Header
  QLineEdit* Edit2;   // Name
  QLineEdit* Edit3;   // Remark
  QLineEdit* edit4;   // HouseNumber
  QLineEdit* Edit5;   // Street
  QLineEdit* Edit6;   // City
  QLineEdit* Edit7;   // Extra7
  QLineEdit* Edit8;   // PostCode
  QLineEdit* Edit9;   // Extra9
  QLineEdit* Edit10;  // X, as read
  QLineEdit* Edit11;  // Y, as read
  QLineEdit* Edit12;  // X2
  QLineEdit* Edit13;  // Y2

  // Bottom.
  QProgressBar* ProgressBar1;
  QStatusBar* StatusBar1;

  QFileDialog* OpenDialog1;
  QFileDialog* SaveDialog1;

 protected:
  // A close request during a run is granted once the run has returned.
  void closeEvent(QCloseEvent* event) override;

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

  bool runStarted_ = false;
  bool closeRequested_ = false;
  bool closed_ = false;
};

}  // namespace poi
