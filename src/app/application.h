#pragma once
// The program: the two windows, the batch start and the message loop.

#include <QStringList>

namespace poi {

// The command-line arguments after the program's name. An empty argument
// counts as none, so `poi-converter "" IN OUT` is a batch call.
QStringList CommandLineArguments(int argc, char** argv);

int RunApplication(int argc, char** argv);

}  // namespace poi
