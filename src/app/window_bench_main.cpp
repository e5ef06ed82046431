// poi-window-bench: a convert run with the main window visible, for the
// benchmark. It shows the window, fills in the paths, chooses the file types
// by the paths' last three characters as batch mode does, runs "Start" and
// exits when the run has returned.
//   poi-window-bench INPUT OUTPUT
// Exit status 0 when the run ended normally, 1 when it failed.

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <exception>

#include "app/about_form.h"
#include "app/batch_start.h"
#include "app/main_form.h"
#include "poi/cp1252.h"

namespace {

QString TypeKey(const QString& path) { return path.right(3).toUpper(); }

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 3) {
    std::fputs("Aufruf: poi-window-bench EINGABE AUSGABE\n", stderr);
    return 2;
  }
  const QString input = QString::fromLocal8Bit(argv[1]);
  const QString output = QString::fromLocal8Bit(argv[2]);
  poi::Tabout_form about_form;
  poi::TForm1 Form1({}, about_form);
  poi::ShowMainWindow(Form1);

  int status = 1;
  QTimer::singleShot(0, &Form1, [&] {
    Form1.input->setText(input);
    Form1.output->setText(output);
    const QString in = TypeKey(input), out = TypeKey(output);
    if (in == "DAT") Form1.RadioButton1->setChecked(true);
    if (in == "ASC") Form1.RadioButton9->setChecked(true);
    if (out == "CSV") Form1.RadioButton4->setChecked(true);
    if (out == "ASC") Form1.RadioButton3->setChecked(true);
    Form1.output->setText(output);  // the type handlers put their extension on it
    try {
      Form1.StartBtnClick();
      status = Form1.LastRunRefused() ? 1 : 0;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "poi-window-bench: %s\n", poi::Cp1252ToUtf8(e.what()).c_str());
    }
    Form1.close();
  });
  QApplication::exec();
  return status;
}
