/*
 * Decides at start what the command line asks for. It can open the files it names, convert between
 * two given paths and then close the window, or leave the window for interactive use.
 * ShowMainWindow runs FormShow, catches and reports its errors, and turns the result into a
 * StartOutcome. ExitStatusWithoutDisplay maps that outcome to an exit status.
 */
#include "app/window/batch_start.h"

#include "app/ui_kit.h"

namespace poi {

std::optional<QStringList> FilesToOpen(const QStringList& arguments) {
  // For example, {"--open"} gives an empty list, {"a.dat"} gives {"a.dat"}, and {"a", "b"} gives
  // nullopt.
  if (!arguments.isEmpty() && arguments.front() == kOpenOption) return arguments.mid(1);
  if (arguments.size() == 1) return arguments;
  return std::nullopt;
}

void TForm1::FormShow() {
  settings_.ascSeparator = ';';
  if (const std::optional<QStringList> files = FilesToOpen(arguments_)) {
    OpenFiles(*files);
    return;
  }
  // Only exactly two arguments mean input path and output path.
  if (arguments_.size() != 2) return;
  ui::SetEditText(inputPathEdit, arguments_[0]);
  ui::SetEditText(outputPathEdit, arguments_[1]);

  // Selecting the type that is already selected runs no handler.
  bool typeError = false;
  // Fails when the path's type key names no format, or names one with no matching radio button.
  if (!ChooseInputFormat(FormatOfTypeKey(inputPathEdit->text().toStdString()))) {
    typeError = true;
    ui::ShowMessage(QStringLiteral("falscher Inputfilename \r\n") + inputPathEdit->text());
  }
  // Taken before the output type's handler changes the path's extension.
  if (!ChooseOutputFormat(FormatOfTypeKey(outputPathEdit->text().toStdString()))) {
    typeError = true;
    ui::ShowMessage(QStringLiteral("falscher Outputfilename \r\n") + outputPathEdit->text());
  }

  // Both types must be known before a run starts. After the run the window closes.
  if (typeError) return;
  StartBtnClick();
  close();
}

StartOutcome ShowMainWindow(TForm1& form) {
  bool failed = false;
  try {
    form.FormShow();
  } catch (const std::exception& error) {
    ui::ReportError(error);
    failed = true;
  }
  // Checked before show(), so a window that the batch run closed never appears.
  if (form.IsClosed()) return form.LastRunRefused() ? StartOutcome::Refused : StartOutcome::Ended;
  if (!ui::Headless()) form.show();
  return failed ? StartOutcome::Failed : StartOutcome::Interactive;
}

int ExitStatusWithoutDisplay(StartOutcome outcome) {
  switch (outcome) {
    case StartOutcome::Ended:
      return 0;
    case StartOutcome::Refused:
    case StartOutcome::Failed:
      return 1;
    case StartOutcome::Interactive:
      return 2;
  }
  // Reached only by a value outside the listed enumerators.
  return 2;
}

}  // namespace poi
