#include "app/ui_kit.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QStringList>
#include <cstdio>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

#include "poi/text_encoding.h"

namespace poi::ui {
namespace {

bool headless = false;

void PrintToStderr(const QString& text) {
  // The box shows its lines; stderr gets the same lines with Unix line ends,
  // on Windows too, as poiconv writes them there: the C runtime's text mode
  // would put a CR before each LF. A window program started without
  // redirection has no stderr to set.
#ifdef Q_OS_WIN
  if (::_fileno(stderr) >= 0) ::_setmode(::_fileno(stderr), _O_BINARY);
#endif
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  const QByteArray bytes = lines.toUtf8() + '\n';
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
  std::fflush(stderr);
}

void ShowBox(QMessageBox::Icon icon, const QString& text) {
  QMessageBox box(icon, ApplicationTitle(), text, QMessageBox::Ok, QApplication::activeWindow());
  box.exec();
}

}  // namespace

void SetHeadless(bool value) { headless = value; }
bool Headless() { return headless; }

QString FromCp1252(std::string_view text) { return QString::fromStdString(Cp1252ToUtf8(text)); }

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToCp1252(const QString& text) {
  // Qt writes well-formed UTF-8; what Windows-1252 lacks becomes '?'.
  const QByteArray utf8 = text.toUtf8();
  std::string out;
  Utf8ToCp1252(Unmappable::Replace)
      .Append(out, std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), {});
  return out;
}

void SetEditText(QLineEdit* edit, const QString& text) {
  const qsizetype zero = text.indexOf(QChar(u'\0'));
  const QString cut = zero < 0 ? text : text.left(zero);
  if (edit->text() == cut) return;
  edit->setText(cut);
  // setText leaves the cursor at the end, which scrolls a text longer than
  // the field to its end.
  edit->setCursorPosition(0);
}

QString ApplicationTitle() { return QStringLiteral("Karvo POI Format Converter"); }

void ShowMessage(const QString& text) {
  if (headless) {
    PrintToStderr(text);
    return;
  }
  ShowBox(QMessageBox::NoIcon, text);
}

QString ErrorReportText(std::string_view utf8Text) {
  QString text = FromUtf8(utf8Text);
  // Any character beyond ASCII sorts after '.', and so does the last byte
  // of its UTF-8 form.
  if (!utf8Text.empty() && static_cast<unsigned char>(utf8Text.back()) > '.') text += u'.';
  return text;
}

void ReportError(const std::exception& error) {
  const QString text = ErrorReportText(error.what());
  if (headless) {
    PrintToStderr(text);
    return;
  }
  ShowBox(QMessageBox::Critical, text);
}

void ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void WaitForMessage() { QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents); }

QString FileDialogFilter(QStringView pipeSeparated) {
  const QList<QStringView> parts = pipeSeparated.split(u'|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (QStringView pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
      patterns << (pattern == u"*.*" ? QStringLiteral("*") : pattern.toString());
    }
    filters << parts[i].toString() + QStringLiteral(" (") + patterns.join(u' ') + u')';
  }
  return filters.join(QStringLiteral(";;"));
}

}  // namespace poi::ui
