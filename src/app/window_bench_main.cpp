// poi-window-bench: runs with the main window visible, for the benchmark.
//   poi-window-bench INPUT OUTPUT
//     A convert run: shows the window, fills in the paths, chooses the file
//     types by the paths' last three characters as batch mode does, runs
//     "Start" and exits when the run has returned. Exit status 0 when the
//     run ended normally, 1 when it failed.
//   poi-window-bench --browse INPUT.csv [STEPS]
//     A browse run: clicks "Weiter" STEPS times (default 200) and prints the
//     median and the longest time from a click until the next record is
//     shown and the run waits again, in milliseconds.

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <vector>

#include "app/window/about_form.h"
#include "app/window/batch_start.h"
#include "app/window/main_form.h"
#include "poi/text_encoding.h"

namespace {

// Steps through a browse run. Each click is handled inside the run's wait;
// the next timer event comes only once the run has read and shown the next
// record and waits again, so the time between the two is what a user sees.
int MeasureBrowsing(poi::TForm1& Form1, const QString& input, int steps) {
  std::vector<double> millis;
  QElapsedTimer clock;
  std::function<void()> step = [&] {
    if (!millis.empty() || clock.isValid()) millis.push_back(clock.nsecsElapsed() / 1e6);
    if (static_cast<int>(millis.size()) == steps) {
      Form1.stopButton->click();  // "Stop"
      return;
    }
    clock.start();
    Form1.nextButton->click();  // "Weiter"
    QTimer::singleShot(0, &Form1, step);
  };
  QTimer::singleShot(0, &Form1, [&] {
    Form1.inputPathEdit->setText(input);
    Form1.browseRadio->setChecked(true);  // "Ansehen/Blättern"
    QTimer::singleShot(0, &Form1, step);
    Form1.startButton->click();
    Form1.close();
  });
  QApplication::exec();
  if (static_cast<int>(millis.size()) != steps) return 1;
  std::sort(millis.begin(), millis.end());
  std::printf("%.3f %.3f %d\n", millis[millis.size() / 2], millis.back(), steps);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() >= 3 && arguments[1] == u"--browse") {
    poi::Tabout_form about_form;
    poi::TForm1 Form1({}, about_form);
    poi::ShowMainWindow(Form1);
    return MeasureBrowsing(Form1, arguments[2], arguments.size() > 3 ? arguments[3].toInt() : 200);
  }
  if (arguments.size() != 3) {
    std::fputs("Aufruf: poi-window-bench EINGABE AUSGABE\n", stderr);
    return 2;
  }
  const QString input = arguments[1];
  const QString output = arguments[2];
  poi::Tabout_form about_form;
  poi::TForm1 Form1({}, about_form);
  poi::ShowMainWindow(Form1);

  int status = 1;
  QTimer::singleShot(0, &Form1, [&] {
    Form1.inputPathEdit->setText(input);
    Form1.outputPathEdit->setText(output);
    Form1.ChooseInputFormat(poi::FormatOfTypeKey(input.toStdString()));
    Form1.ChooseOutputFormat(poi::FormatOfTypeKey(output.toStdString()));
    Form1.outputPathEdit->setText(output);  // the type handlers put their extension on it
    try {
      Form1.StartBtnClick();
      status = Form1.LastRunRefused() ? 1 : 0;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "poi-window-bench: %s\n", e.what());
    }
    Form1.close();
  });
  QApplication::exec();
  return status;
}
