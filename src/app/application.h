#pragma once
// The program: the two windows, the batch start and the message loop.

#include <QStringList>

namespace poi {

// The command-line arguments after the program's name, from
// QCoreApplication::arguments(): Unicode on every system, and without the
// options that Qt has taken for itself (-platform minimal). An empty
// argument counts as none, so `poi-converter "" IN OUT` is a batch call.
QStringList CommandLineArguments(const QStringList& applicationArguments);

// What the program sets up before it creates a window: Qt's own texts
// (file dialogs, the edit fields' context menu, standard buttons) in German
// like the rest, and the desktop entry that the windows belong to.
void SetUpApplication();

int RunApplication(int argc, char** argv);

}  // namespace poi
