#include "app/application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "app/window/about_form.h"
#include "app/window/batch_start.h"
#include "app/window/main_form.h"
#include "app/ui_kit.h"

namespace poi {
namespace {

// Qt needs an X or Wayland display on Linux; Windows always has its desktop.
bool HasDisplay() {
#ifdef Q_OS_WIN
  return true;
#else
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#endif
}

// On these platforms nobody could see a window or answer a box.
bool PlatformShowsNothing() {
  const QString platform = QGuiApplication::platformName();
  return platform == u"offscreen" || platform == u"minimal";
}

// A batch call, seen in argv before Qt exists to choose its platform: two
// non-empty arguments, neither of them --open.
bool IsBatchCall(int argc, char** argv) {
  if (argc < 2) return false;
  const auto given = [](const char* argument) { return argument[0] != '\0'; };
  const auto opens = [](const char* argument) { return std::strcmp(argument, "--open") == 0; };
  return std::count_if(argv + 1, argv + argc, given) == 2 && std::none_of(argv + 1, argv + argc, opens);
}

// Qt's German texts: built into the program where Qt is linked in with it
// (Windows), else from Qt's own translations folder, or from a folder
// "translations" beside the program where Qt is shipped with it.
void InstallQtGermanTexts() {
  auto* translator = new QTranslator(QCoreApplication::instance());
  const QString name = QStringLiteral("qtbase_de");
  if (translator->load(name, QStringLiteral(":/translations")) ||
      translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      translator->load(name, QCoreApplication::applicationDirPath() + QStringLiteral("/translations"))) {
    QCoreApplication::installTranslator(translator);
  } else {
    delete translator;
  }
}

}  // namespace

void SetUpApplication() {
  InstallQtGermanTexts();
  // Lets the desktop show the entry's name and icon for the windows.
  QGuiApplication::setDesktopFileName(QStringLiteral(POI_APP_ID));
}

QStringList CommandLineArguments(const QStringList& applicationArguments) {
  QStringList arguments;
  for (qsizetype i = 1; i < applicationArguments.size(); ++i) {
    if (!applicationArguments[i].isEmpty()) arguments << applicationArguments[i];
  }
  return arguments;
}

int RunApplication(int argc, char** argv) {
  // Scripts call the batch mode on servers without a display, where only a
  // platform that draws nothing can start.
  if (!HasDisplay() && IsBatchCall(argc, argv)) qputenv("QT_QPA_PLATFORM", "offscreen");

  QApplication app(argc, argv);
  SetUpApplication();
  const QStringList arguments = CommandLineArguments(QCoreApplication::arguments());
  // Without a display, or with -platform minimal on Windows, the program
  // runs headless: messages go to stderr and the exit status tells.
  const bool headless = PlatformShowsNothing();
  ui::SetHeadless(headless);
  Tabout_form about_form;
  TForm1 Form1(arguments, about_form);

  const StartOutcome outcome = ShowMainWindow(Form1);
  if (headless) return ExitStatusWithoutDisplay(outcome);
  if (outcome == StartOutcome::Ended || outcome == StartOutcome::Refused) return 0;
  return QApplication::exec();
}

}  // namespace poi
