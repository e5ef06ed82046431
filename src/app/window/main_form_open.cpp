// The main window's files from outside: those the command line or a file
// manager asks it to open, those dropped on it, and the dialog
// "Konvertieren (alle Formate)" for what the window itself cannot take.

#include <QDragEnterEvent>
#include <QDropEvent>

#include "app/window/main_form.h"
#include "app/window/path_rules.h"
#include "app/ui_kit.h"

namespace poi {
namespace {

// The window's own formats, by the last three characters of a path.
const FileFormat* WindowFormatOf(const QString& path) { return FormatOfTypeKey(path.toStdString()); }

}  // namespace

void TForm1::KonvertierenAlle1Click() { OpenConvertDialog(); }

void TForm1::Karte1Click() {
  if (mapWindow_ == nullptr) mapWindow_ = new map::MapWindow(this);
  mapWindow_->show();
  mapWindow_->raise();
  mapWindow_->activateWindow();
  if (settings_.inputPath.empty()) {
    mapWindow_->statusLabel->setText(QStringLiteral("Keine Eingabedatei gewählt"));
    return;
  }
  TakeChoices();
  mapInput_ = settings_.inputPath;
  mapWindow_->ShowSource({settings_, settings_.regionFilter == RegionFilter::Germany});
}

ConvertDialog& TForm1::OpenConvertDialog() {
  if (convertDialog_ == nullptr) convertDialog_ = new ConvertDialog(this);
  convertDialog_->show();
  convertDialog_->raise();
  convertDialog_->activateWindow();
  return *convertDialog_;
}

void TForm1::OpenFiles(const QStringList& paths) {
  if (paths.isEmpty()) return;
  if (paths.size() == 1 && WindowFormatOf(paths.front()) != nullptr) {
    TakeInputFile(paths.front());
    return;
  }
  // After the main window has appeared, so that the dialog opens over it.
  QMetaObject::invokeMethod(
      this, [this, paths] { ui::Guarded([&] { OpenConvertDialog().AddInputs(paths); }); }, Qt::QueuedConnection);
}

void TForm1::TakeInputFile(const QString& path) {
  ui::SetEditText(inputPathEdit, path);
  // Selecting the type that is already selected runs no handler, as in
  // batch mode.
  ChooseInputFormat(WindowFormatOf(path));
  if (outputPathEdit->text().isEmpty()) ui::SetEditText(outputPathEdit, DerivedOutputPath(path));
  UpdateStartEnabled();
}

void TForm1::TakeOutputFile(const QString& path) {
  ui::SetEditText(outputPathEdit, path);
  // The type's handler puts its extension on the path, as in batch mode.
  ChooseOutputFormat(WindowFormatOf(path));
  UpdateStartEnabled();
  ui::SetEditText(outputPathEdit, WithExtensionIfNone(outputPathEdit->text(), OutputExtension()));
}

void TForm1::DropFiles(const QStringList& paths, QPoint inClient) {
  if (paths.isEmpty() || run_.InProgress()) return;
  // The output's frame begins the output half; everything left of it, the
  // left column included, is the input half.
  const bool outputHalf = inClient.x() >= outputBevel->x();
  if (paths.size() == 1 && WindowFormatOf(paths.front()) != nullptr) {
    if (outputHalf) {
      TakeOutputFile(paths.front());
    } else {
      TakeInputFile(paths.front());
    }
    return;
  }
  ConvertDialog& dialog = OpenConvertDialog();
  if (outputHalf && paths.size() == 1) {
    dialog.SetOutput(paths.front());
  } else {
    dialog.AddInputs(paths);
  }
}

void TForm1::ConnectDrops() {
  setAcceptDrops(true);
  dropFilter_ = new ui::FileDropFilter(
      this,
      [this](const QStringList& files, QWidget* field, QPoint at) {
        ui::Guarded([&] { DropFiles(files, field->mapTo(centralWidget(), at)); });
      },
      [this] { return !run_.InProgress(); });
  // The file dialogs' own fields are theirs; only the window's are watched.
  for (QLineEdit* edit : centralWidget()->findChildren<QLineEdit*>()) dropFilter_->Watch(edit);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (!run_.InProgress() && !ui::DroppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
  if (!run_.InProgress() && !ui::DroppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  const QStringList files = ui::DroppedFiles(event->mimeData());
  if (files.isEmpty() || run_.InProgress()) return;
  event->acceptProposedAction();
  const QPoint inClient = centralWidget()->mapFrom(this, event->position().toPoint());
  ui::Guarded([&] { DropFiles(files, inClient); });
}

}  // namespace poi
