#pragma once
// The showing of the main window at program start, which runs FormShow and
// with it a batch run when the command line holds two paths, or opens the
// files it names.

#include <QStringList>
#include <optional>

#include "app/window/main_form.h"

namespace poi {

// Names files to open, and never starts a batch run: the desktop entry
// passes every file chosen in a file manager after it, so that two of them
// are never taken for input and output.
inline const QString kOpenOption = QStringLiteral("--open");

// The files that the command line asks the window to open: those after
// --open (perhaps none), or a single argument, as Windows' "Öffnen mit" and
// a file dropped on the program's icon give it. nullopt for no argument and
// for a batch call.
std::optional<QStringList> FilesToOpen(const QStringList& arguments);

enum class StartOutcome {
  Ended,        // a batch run ended normally and FormShow closed the window
  Refused,      // FormShow closed the window after the run refused equal paths
  Failed,       // the batch run failed: the window is left for interactive use
  Interactive,  // no batch run took place (no two paths, or a wrong type)
};

// Runs FormShow, reports an error that leaves it with the default error
// report, and then makes the window visible unless FormShow closed it or
// there is no display.
StartOutcome ShowMainWindow(TForm1& form);

// Without a display nobody could use the window: where it would open the
// program ends with a failure status instead. 0 after a normal batch run,
// 1 for equal paths or a failed run, 2 for a wrong file type.
int ExitStatusWithoutDisplay(StartOutcome outcome);

}  // namespace poi
