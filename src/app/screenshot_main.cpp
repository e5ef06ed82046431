// poi-screenshot: saves pictures of the windows for the README.
//   poi-screenshot BILD.png [EINGABE.csv]     the main window
//   poi-screenshot --about BILD.png            the about box open over the main window
//   poi-screenshot --dialog BILD.png EINGABE...  the dialog "Konvertieren (alle Formate)"
//                                              with its preview of the first input
//   poi-screenshot --map BILD.png EINGABE...     the map of the inputs, offline
// With an input file the picture shows its first record in a browse run,
// taken while the run waits for "Weiter"; the run is then stopped.

#include <QApplication>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "app/dialog/convert_dialog.h"
#include "app/map/map_window.h"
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

// The dialog with its inputs, once their preview has been read.
int DialogPicture(const QString& picture, const QStringList& inputs) {
  poi::ConvertDialog dialog;
  dialog.resize(900, 760);
  dialog.show();
  dialog.AddInputs(inputs);
  dialog.SetOutput(QStringLiteral("pois.gpx"));
  bool saved = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (dialog.RunInProgress()) return;
    poll.stop();
    saved = dialog.grab().save(picture);
    QApplication::quit();
  });
  QTimer::singleShot(0, &dialog, [&] {
    dialog.previewButton->click();
    poll.start(50);
  });
  QApplication::exec();
  return saved ? 0 : 1;
}

// The map of the inputs, with the outline shipped: no tile is loaded.
int MapPicture(const QString& picture, const QStringList& inputs) {
  poi::map::MapWindow window;
  window.askConsent = [](const QString&) { return false; };
  window.resize(900, 600);
  window.show();
  poi::RunSettings settings;
  settings.identifyInput = true;
  settings.inputPath = inputs.front().toStdString();
  settings.inputFormat = poi::FormatOfPath(settings.inputPath);
  for (qsizetype i = 1; i < inputs.size(); ++i) settings.moreInputs.push_back(inputs[i].toStdString());
  window.ShowSource({settings, true});
  bool saved = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (window.Loading()) return;
    poll.stop();
    // The first point clicked, so that the picture shows its details too.
    if (window.points()->size() > 0) window.ShowDetails((*window.points())[0]);
    QTimer::singleShot(300, &window, [&] {
      saved = window.grab().save(picture);
      QApplication::quit();
    });
  });
  poll.start(50);
  QApplication::exec();
  return saved ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  const qsizetype count = arguments.size();
  if (count >= 4 && (arguments[1] == u"--dialog" || arguments[1] == u"--map")) {
    poi::SetUpApplication();
    // The pictures leave the user's settings alone.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    const QStringList inputs = arguments.mid(3);
    return arguments[1] == u"--dialog" ? DialogPicture(arguments[2], inputs) : MapPicture(arguments[2], inputs);
  }
  const bool about = count >= 2 && arguments[1] == u"--about";
  if (about ? count != 3 : (count < 2 || count > 3)) {
    std::fputs("Aufruf: poi-screenshot BILD.png [EINGABE.csv]\n       poi-screenshot --about BILD.png\n"
               "       poi-screenshot --dialog BILD.png EINGABE...\n       poi-screenshot --map BILD.png EINGABE...\n",
               stderr);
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
