#pragma once
// What the window tests share: a fresh pair of windows, files in a
// temporary folder, and an answerer for the modal boxes and dialogs that
// the window opens while a test drives it.

#include <QAbstractButton>
#include <QByteArray>
#include <QMessageBox>
#include <QMimeData>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/window/about_form.h"
#include "app/window/main_form.h"
#include "patience.h"

namespace poi::test {

struct Windows {
  explicit Windows(const QStringList& arguments = {});
  Tabout_form about;
  TForm1 form;
};

// Shows the main window and waits until it can take mouse clicks.
void Show(Windows& w);

// A left click on a button. A radio button or a check box is clicked on its
// indicator: the rest of a wide button beside a short text does not take
// clicks.
void Click(QAbstractButton* button);

// What a file manager's drag carries: the files' addresses, and the same
// addresses as text, which an edit field would paste.
std::unique_ptr<QMimeData> FileDrag(const QStringList& paths);
// A drag of plain text, or of a web address.
std::unique_ptr<QMimeData> TextDrag(const QString& text);
std::unique_ptr<QMimeData> WebDrag(const QString& url);

// Drops a drag at a point of a widget as Qt delivers it: to the widget
// under the point that takes drops, or its nearest parent that does,
// entering, moving and dropping. True when the drop was accepted.
bool Drop(QWidget* widget, QPoint at, const QMimeData& data);
inline bool Drop(QWidget* widget, const QMimeData& data) { return Drop(widget, widget->rect().center(), data); }

// poiconv run on the same files: its exit status, standard output and
// standard error.
struct PoiconvResult {
  int status;
  QByteArray out;
  QString err;
};
PoiconvResult RunPoiconv(const QStringList& arguments);

// A folder for one test's files, removed afterwards.
class Folder {
 public:
  // The folder's own path holds no '.', so that tests of the rules that
  // look for a '.' anywhere in a path see only the file name's.
  Folder();
  QString Dir() const { return dir_.path(); }
  QString Path(const QString& name) const;
  // Writes the bytes and returns the file's path.
  QString Write(const QString& name, const QByteArray& bytes) const;
  QByteArray Read(const QString& name) const;
  // A file of exactly this name, letter case included: where names differ
  // only in case the file system may take one for the other (Windows), and
  // a test of which name was written must not.
  bool Exists(const QString& name) const;

 private:
  QTemporaryDir dir_;
};

// The CSV line of record k, "P<k>,Remark <k>,8.<k>,50.5,...", without its
// line end; and the lines of records 1 to count, each ended by CR LF.
QByteArray CsvLine(int k);
QByteArray CsvRecords(int count);

struct ShownBox {
  QString title;
  QString text;
  QMessageBox::Icon icon;
};

// Answers the modal windows that appear while it lives: message boxes are
// recorded and closed with OK, file dialogs take the next queued answer.
class ModalAnswerer {
 public:
  ModalAnswerer();

  // The next file dialog accepts this path, or is cancelled for nullopt.
  void QueueFileAnswer(std::optional<QString> path) { fileAnswers_.push_back(std::move(path)); }
  const std::vector<ShownBox>& boxes() const { return boxes_; }
  int fileDialogsAnswered() const { return fileDialogsAnswered_; }

 private:
  void AnswerModal();

  QTimer poll_;
  std::deque<std::optional<QString>> fileAnswers_;
  std::vector<ShownBox> boxes_;
  int fileDialogsAnswered_ = 0;
};

// Steps through browse runs from inside their message processing: on each
// record that the panel shows (told apart by its Name) it notes what the
// window shows, runs `atRecord`, and clicks "Stop" on record `stopAt`,
// "Weiter" on every other.
class BrowseDriver {
 public:
  struct Seen {
    QString name;
    QString counter;  // recordCountEdit
    int progress;
  };

  explicit BrowseDriver(TForm1& form, int stopAt = 0);

  std::function<void(const Seen&)> atRecord;
  const std::vector<Seen>& seen() const { return seen_; }

 private:
  void Poll();

  static constexpr int kMaxIdlePolls = 3000;

  TForm1& form_;
  int stopAt_;
  int idlePolls_ = 0;
  QTimer poll_;
  QString lastName_;
  std::vector<Seen> seen_;
};

}  // namespace poi::test
