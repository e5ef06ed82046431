// poi-screenshot: saves pictures of the windows for the README.
//   poi-screenshot BILD.png [EINGABE.csv]   the main window
//   poi-screenshot --about BILD.png          the about box open over the main window
// With an input file the picture shows its first record in a browse run,
// taken while the run waits for "Weiter"; the run is then stopped.

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <cstdio>

#include "app/window/about_form.h"
#include "app/application.h"
#include "app/window/batch_start.h"
#include "app/window/main_form.h"

namespace {

// The about box drawn over the middle of the main window, with a line for
// its frame. Where the box opens on a real screen depends on the screen's
// size and the window manager.
QPixmap AboutOverMainWindow(QWidget& form, QWidget& about) {
  QPixmap picture = form.grab();
  const QPixmap box = about.grab();
  const QPoint at((picture.width() - box.width()) / 2, (picture.height() - box.height()) / 2);
  QPainter painter(&picture);
  painter.drawPixmap(at, box);
  painter.setPen(form.palette().color(QPalette::Shadow));
  painter.drawRect(QRect(at, box.size()).adjusted(-1, -1, 0, 0));
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  const qsizetype count = arguments.size();
  const bool about = count >= 2 && arguments[1] == u"--about";
  if (about ? count != 3 : (count < 2 || count > 3)) {
    std::fputs("Aufruf: poi-screenshot BILD.png [EINGABE.csv]\n       poi-screenshot --about BILD.png\n", stderr);
    return 2;
  }
  poi::SetUpApplication();
  const QString picture = arguments[about ? 2 : 1];
  poi::Tabout_form about_form;
  poi::TForm1 Form1({}, about_form);
  poi::ShowMainWindow(Form1);

  bool saved = false;
  const auto save = [&] { saved = Form1.grab().save(picture); };
  if (about) {
    QTimer::singleShot(0, &Form1, [&] {
      Form1.aboutAction->trigger();
      QTimer::singleShot(0, &Form1, [&] {
        saved = AboutOverMainWindow(Form1, about_form).save(picture);
        about_form.close();
        Form1.close();
      });
    });
  } else if (count == 3) {
    Form1.inputPathEdit->setText(arguments[2]);
    Form1.browseRadio->setChecked(true);
    QTimer::singleShot(0, &Form1, [&] {
      // Runs inside the browse run, once its first record is shown.
      QTimer::singleShot(0, &Form1, [&] {
        save();
        Form1.stopButton->click();
      });
      Form1.startButton->click();
      Form1.close();
    });
  } else {
    QTimer::singleShot(0, &Form1, [&] {
      save();
      Form1.close();
    });
  }
  QApplication::exec();
  if (!saved) std::fprintf(stderr, "poi-screenshot: %s nicht geschrieben\n", picture.toUtf8().constData());
  return saved ? 0 : 1;
}
