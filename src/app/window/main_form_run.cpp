// The main window as the host of the conversion run: it shows the record,
// the counters and the progress, and lets the window's messages be handled
// between records.

#include <QCloseEvent>

#include "app/window/main_form.h"
#include "app/ui_kit.h"
#include "poi/text_encoding.h"

namespace poi {
namespace {

// In convert mode the window is refreshed and its messages handled at most
// this often. Doing both for every record makes a run some fifty times
// slower than on the command line, and nobody can read records that fast.
constexpr qint64 kConvertRefreshMs = 20;

}  // namespace

void TForm1::StartBtnClick() {
  runStarted_ = false;
  try {
    run_.Start();
  } catch (...) {
    RunReturned();
    throw;
  }
  RunReturned();
}

void TForm1::RunReturned() {
  // A failed run leaves the panel and the counters as its last step left
  // them; show that before the error is reported.
  RefreshView();
  if (closeRequested_) {
    closeRequested_ = false;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
  }
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (run_.InProgress()) {
    closeRequested_ = true;
    event->ignore();
    return;
  }
  closed_ = true;
  event->accept();
}

void TForm1::RunStarted(RunMode mode) {
  runStarted_ = true;
  runMode_ = mode;
  sinceProcessed_.invalidate();
  startButton->setEnabled(false);
  modeGroup->setEnabled(false);
  regionFilterGroup->setEnabled(false);
  if (mode == RunMode::Browse) {
    nextButton->setEnabled(true);
    stopButton->setEnabled(true);
  }
  recordGroup->show();
}

void TForm1::RunEnded() {
  RefreshView();
  startButton->setEnabled(true);
  nextButton->setEnabled(false);
  stopButton->setEnabled(false);
  modeGroup->setEnabled(true);
  regionFilterGroup->setEnabled(true);
}

// The record is shown when messages are processed, which follows every read.
void TForm1::ShowRecord(const PoiRecord&) {}

void TForm1::ShowCounters(const RunState& state) {
  counters_ = state;
  countersPending_ = true;
}

void TForm1::ShowProgress(int position) {
  progress_ = position;
  progressPending_ = true;
}

void TForm1::ProcessMessages() {
  if (runMode_ == RunMode::Convert && sinceProcessed_.isValid() && !sinceProcessed_.hasExpired(kConvertRefreshMs)) {
    return;
  }
  RefreshView();
  ui::ProcessMessages();
  sinceProcessed_.start();
}

void TForm1::WaitForMessages() { ui::WaitForMessage(); }

void TForm1::ShowMessage(std::string_view text) { ui::ShowMessage(ui::FromUtf8(text)); }

void TForm1::RefreshView() {
  const PoiRecord& record = run_.record();
  if (record.revision() != shownRevision_) {
    for (std::size_t i = 0; i < kTextFieldCount; ++i) {
      ui::SetEditText(textEdits_[i], ui::FromUtf8(record.text(static_cast<TextField>(i))));
    }
    for (std::size_t i = 0; i < kCoordCount; ++i) {
      ui::SetEditText(coordEdits_[i], QString::fromStdString(record.CoordText(static_cast<Coord>(i))));
    }
    shownRevision_ = record.revision();
  }
  // The record browsed is marked on the map of the same input.
  if (runMode_ == RunMode::Browse && run_.InProgress() && mapWindow_ != nullptr && settings_.inputPath == mapInput_) {
    mapWindow_->SetHighlight(static_cast<std::uint64_t>(run_.state().RecordCount) + 1);
  }
  if (countersPending_) {
    ui::SetEditText(recordCountEdit, QString::number(counters_.RecordCount));
    ui::SetEditText(deletedCountEdit, QString::number(counters_.DeletedCount));
    countersPending_ = false;
  }
  if (progressPending_) {
    progressBar->setValue(progress_);
    // QProgressBar repaints only for a change of at least one chunk, more
    // than the run's step of 2 on a bar this wide: the bar would show every
    // other step. The messages processed next draw it.
    progressBar->update();
    progressPending_ = false;
  }
}

void TForm1::ConnectRecordEdits() {
  for (std::size_t i = 0; i < kTextFieldCount; ++i) {
    QLineEdit* edit = textEdits_[i];
    const auto field = static_cast<TextField>(i);
    connect(edit, &QLineEdit::textEdited, this, [this, field, edit](const QString& text) {
      ui::Guarded([&] { RecordEdited(field, edit, text); });
    });
  }
}

void TForm1::RecordEdited(TextField field, QLineEdit* edit, const QString& text) {
  // The writers write what the record holds, so what the user types goes
  // into the record at once. The window's formats are Windows-1252.
  const std::string bytes = ui::ToCp1252(text);
  run_.record().SetText(field, Cp1252ToUtf8(bytes));
  // A character that Windows-1252 lacks is written as '?'; show it so.
  const QString held = ui::FromCp1252(bytes);
  if (held != text) {
    const int cursor = edit->cursorPosition();
    edit->setText(held);
    edit->setCursorPosition(cursor);
  }
}

}  // namespace poi
