#pragma once
// Files dropped on a window. Edit fields would take a dropped file as text
// and paste its address ("file:///…") where a name or a house number
// belongs; a FileDropFilter takes such drags off them and hands the files
// to their window instead. Dragged text still goes into the field.

#include <QMimeData>
#include <QObject>
#include <QPoint>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace poi::ui {

// The local files that a drag carries, as paths; empty where it carries
// none (text, or only web addresses).
QStringList DroppedFiles(const QMimeData* data);

class FileDropFilter : public QObject {
 public:
  // Told of the files dropped on a watched field, with the field and where
  // on it they fell; asked whether files are welcome at all just now.
  using DropHandler = std::function<void(const QStringList& files, QWidget* field, QPoint at)>;
  using Welcome = std::function<bool()>;

  FileDropFilter(QObject* parent, DropHandler onDrop, Welcome welcome);

  // Watches a field: a line edit, or a text edit together with the
  // viewport that takes its drops.
  void Watch(QWidget* field);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  DropHandler onDrop_;
  Welcome welcome_;
};

}  // namespace poi::ui
