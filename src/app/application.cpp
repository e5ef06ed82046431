#include "app/application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/about_form.h"
#include "app/batch_start.h"
#include "app/main_form.h"
#include "app/ui_kit.h"

namespace poi {
namespace {

bool HasDisplay() { return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"); }

// Qt's German texts: from Qt's own translations folder, or from a folder
// "translations" beside the program where Qt is shipped with it.
void InstallQtGermanTexts() {
  auto* translator = new QTranslator(QCoreApplication::instance());
  const QString name = QStringLiteral("qtbase_de");
  if (translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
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

QStringList CommandLineArguments(int argc, char** argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '\0') arguments << QString::fromLocal8Bit(argv[i]);
  }
  return arguments;
}

int RunApplication(int argc, char** argv) {
  const QStringList arguments = CommandLineArguments(argc, argv);
  // Scripts call the batch mode on servers without a display.
  const bool headless = arguments.size() == 2 && !HasDisplay();
  if (headless) qputenv("QT_QPA_PLATFORM", "offscreen");

  QApplication app(argc, argv);
  SetUpApplication();
  ui::SetHeadless(headless);
  Tabout_form about_form;
  TForm1 Form1(arguments, about_form);

  const StartOutcome outcome = ShowMainWindow(Form1);
  if (headless) return ExitStatusWithoutDisplay(outcome);
  if (outcome == StartOutcome::Ended || outcome == StartOutcome::Refused) return 0;
  return QApplication::exec();
}

}  // namespace poi
