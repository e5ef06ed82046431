#include "app/window/file_drops.h"

#include <QAbstractScrollArea>
#include <QDropEvent>
#include <QUrl>

namespace poi::ui {

QStringList DroppedFiles(const QMimeData* data) {
  QStringList files;
  if (data == nullptr || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) files << url.toLocalFile();
  }
  return files;
}

FileDropFilter::FileDropFilter(QObject* parent, DropHandler onDrop, Welcome welcome)
    : QObject(parent), onDrop_(std::move(onDrop)), welcome_(std::move(welcome)) {}

void FileDropFilter::Watch(QWidget* field) {
  field->installEventFilter(this);
  if (auto* area = qobject_cast<QAbstractScrollArea*>(field)) area->viewport()->installEventFilter(this);
}

bool FileDropFilter::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
  // QDragEnterEvent and QDragMoveEvent are drop events as well.
  auto* drop = static_cast<QDropEvent*>(event);
  // Text is the field's own business; addresses of any kind are not.
  if (!drop->mimeData()->hasUrls()) return false;
  const QStringList files = DroppedFiles(drop->mimeData());
  if (files.isEmpty() || !welcome_()) {
    drop->ignore();
    return true;
  }
  drop->acceptProposedAction();
  if (type == QEvent::Drop) {
    auto* widget = static_cast<QWidget*>(watched);
    // A text edit's drops arrive at its viewport; the field is the edit.
    QWidget* field = widget;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget->parentWidget()); area && area->viewport() == widget) {
      field = area;
    }
    onDrop_(files, field, widget->mapTo(field, drop->position().toPoint()));
  }
  return true;
}

}  // namespace poi::ui
