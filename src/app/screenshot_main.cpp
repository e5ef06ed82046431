// poi-screenshot: saves a picture of the main window for the README.
//   poi-screenshot OUT.png [INPUT.csv]
// With an input file the picture shows its first record in a browse run,
// taken while the run waits for "Weiter"; the run is then stopped.

#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "app/about_form.h"
#include "app/batch_start.h"
#include "app/main_form.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2 || argc > 3) {
    std::fputs("Aufruf: poi-screenshot BILD.png [EINGABE.csv]\n", stderr);
    return 2;
  }
  const QString picture = QString::fromLocal8Bit(argv[1]);
  poi::Tabout_form about_form;
  poi::TForm1 Form1({}, about_form);
  poi::ShowMainWindow(Form1);

  bool saved = false;
  const auto save = [&] { saved = Form1.grab().save(picture); };
  if (argc == 3) {
    Form1.input->setText(QString::fromLocal8Bit(argv[2]));
    Form1.RadioButton5->setChecked(true);
    QTimer::singleShot(0, &Form1, [&] {
      // Runs inside the browse run, once its first record is shown.
      QTimer::singleShot(0, &Form1, [&] {
        save();
        Form1.BitBtn6->click();
      });
      Form1.StartBtn->click();
      Form1.close();
    });
  } else {
    QTimer::singleShot(0, &Form1, [&] {
      save();
      Form1.close();
    });
  }
  QApplication::exec();
  if (!saved) std::fprintf(stderr, "poi-screenshot: %s nicht geschrieben\n", argv[1]);
  return saved ? 0 : 1;
}
