/*
 * Helpers that the window tests use to drive the main window as a user would: show it, click its
 * buttons, drag and drop onto it, run the poiconv program on the same files, keep files in a
 * temporary folder, and answer modal windows. ModalAnswerer and BrowseDriver each act from a
 * QTimer, so they work only while an event loop runs, such as a modal dialog's own loop or a
 * browse run's message processing. A file dialog needs its answer queued before it opens;
 * otherwise the answerer stops the test process with qFatal.
 */
#include "window_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QProcess>
#include <QUrl>
#include <QRadioButton>
#include <QTest>

namespace poi::test {

// about is declared before form, so it is already constructed when form receives it.
Windows::Windows(const QStringList& arguments) : form(arguments, about) {}

void Show(Windows& w) {
  w.form.show();
  // qFatal ends the whole process, since every later click on a window that never appeared would
  // miss.
  if (!WaitExposed(w.form)) qFatal("window not exposed");
}

void Click(QAbstractButton* button) {
  const bool radio = qobject_cast<QRadioButton*>(button) != nullptr || qobject_cast<QCheckBox*>(button) != nullptr;
  // For example, a check box 20 pixels high is clicked at (6, 10), on its indicator.
  const QPoint at = radio ? QPoint(6, button->height() / 2) : button->rect().center();
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
}

std::unique_ptr<QMimeData> FileDrag(const QStringList& paths) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  QStringList texts;
  for (const QString& path : paths) {
    urls << QUrl::fromLocalFile(path);
    // The text copy holds the file: URL form of each path, one per line.
    texts << urls.back().toString();
  }
  data->setUrls(urls);
  data->setText(texts.join(u'\n'));
  return data;
}

std::unique_ptr<QMimeData> TextDrag(const QString& text) {
  auto data = std::make_unique<QMimeData>();
  data->setText(text);
  return data;
}

std::unique_ptr<QMimeData> WebDrag(const QString& url) {
  auto data = std::make_unique<QMimeData>();
  data->setUrls({QUrl(url)});
  data->setText(url);
  return data;
}

bool Drop(QWidget* widget, QPoint at, const QMimeData& data) {
  // As QWidgetWindow finds the target of a drag.
  QWidget* window = widget->window();
  const QPoint inWindow = widget->mapTo(window, at);
  // childAt gives the deepest widget under the point; the loop then climbs to the first one that
  // accepts drops, stopping at the window.
  QWidget* target = window->childAt(inWindow);
  if (target == nullptr) target = window;
  while (!target->isWindow() && !target->acceptDrops()) target = target->parentWidget();
  if (!target->acceptDrops()) return false;
  const QPoint there = target->mapFrom(window, inWindow);
  const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  // Enter, move and drop are sent in that order, and each must be accepted before the next is
  // sent, as with a real drag.
  QDragEnterEvent enter(there, actions, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDragMoveEvent move(there, actions, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &move);
  if (!move.isAccepted()) return false;
  QDropEvent drop(QPointF(there), actions, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

PoiconvResult RunPoiconv(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral(POICONV_PATH), arguments);
  // A run is fatal when it takes longer than 60 s or ends by a crash rather than with an exit
  // code.
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) qFatal("poiconv did not end");
  return {process.exitCode(), process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

Folder::Folder() : dir_(QStringLiteral("/tmp/poiwindow-XXXXXX")) {
  // Every test that uses a Folder would be meaningless without it, so failure stops the process.
  if (!dir_.isValid()) qFatal("cannot create a test folder");
}

QString Folder::Path(const QString& name) const { return dir_.filePath(name); }

QString Folder::Write(const QString& name, const QByteArray& bytes) const {
  QFile file(Path(name));
  // A short write is fatal too, not only a failed open.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("cannot write test file");
  return file.fileName();
}

QByteArray Folder::Read(const QString& name) const {
  QFile file(Path(name));
  // A missing or unreadable file reads back as empty, the same as an empty file.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Folder::Exists(const QString& name) const {
  const QFileInfo file(Path(name));
  // Hidden and System are included in the listing so that such files are found by their exact
  // names as well.
  return file.exists() && file.dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System).contains(file.fileName());
}

QByteArray CsvLine(int k) {
  const QByteArray n = QByteArray::number(k);
  // For example, CsvLine(3) gives "P3,Remark 3,8.3,50.5,10003,City,Street,1".
  return "P" + n + ",Remark " + n + ",8." + n + ",50.5,1000" + n + ",City,Street,1";
}

QByteArray CsvRecords(int count) {
  QByteArray csv;
  for (int k = 1; k <= count; ++k) csv += CsvLine(k) + "\r\n";
  return csv;
}

ModalAnswerer::ModalAnswerer() {
  QObject::connect(&poll_, &QTimer::timeout, [this] { AnswerModal(); });
  // Every 5 ms the top modal widget is checked; a modal window that is neither a message box nor a
  // file dialog is left alone.
  poll_.start(5);
}

void ModalAnswerer::AnswerModal() {
  QWidget* modal = QApplication::activeModalWidget();
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    boxes_.push_back({box->windowTitle(), box->text(), box->icon()});
    // Each box is recorded before it is closed, so boxes() keeps the order in which they appeared.
    box->button(QMessageBox::Ok)->click();
  } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
    if (fileAnswers_.empty()) qFatal("a file dialog opened without a queued answer");
    const std::optional<QString> answer = fileAnswers_.front();
    fileAnswers_.pop_front();
    // Both accepted and cancelled dialogs are counted.
    ++fileDialogsAnswered_;
    if (answer) {
      // Typed into the name field as a user would; selectFile() would wait
      // for the folder's listing to arrive.
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (!name) qFatal("file dialog without a name field");
      name->setText(*answer);
      QMetaObject::invokeMethod(dialog, "accept");  // accept() is protected in QFileDialog
    } else {
      dialog->reject();
    }
  }
}

// A stopAt of 0 never clicks Stop, because the check below requires stopAt_ > 0.
BrowseDriver::BrowseDriver(TForm1& form, int stopAt) : form_(form), stopAt_(stopAt) {
  QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
  // A new run may begin with the Name that the last one ended with.
  QObject::connect(form_.startButton, &QAbstractButton::pressed, [this] { lastName_.clear(); });
  poll_.start(1);
}

void BrowseDriver::Poll() {
  // Nothing is done between runs, or while Weiter is disabled and the next record is not yet
  // shown.
  if (!form_.RunInProgress() || !form_.nextButton->isEnabled()) return;  // no browse run
  const QString name = form_.nameEdit->text();
  // An unchanged Name means the window has not yet moved on from the record that was already
  // handled.
  if (name.isEmpty() || name == lastName_) {
    // A run that never shows its next record would wait for ever.
    if (++idlePolls_ == kMaxIdlePolls) {
      QTest::qFail("the browse run shows no further record", __FILE__, __LINE__);
      Click(form_.stopButton);
    }
    return;
  }
  idlePolls_ = 0;
  lastName_ = name;
  seen_.push_back({name, form_.recordCountEdit->text(), form_.progressBar->value()});
  if (atRecord) atRecord(seen_.back());
  // For example, with stopAt 2, Weiter is clicked on the first record and Stop on the second.
  const bool stop = stopAt_ > 0 && static_cast<int>(seen_.size()) == stopAt_;
  Click(stop ? form_.stopButton : form_.nextButton);
}

}  // namespace poi::test
