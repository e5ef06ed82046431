#pragma once
// The few toolkit behaviours that the window is built on, in Qt Widgets
// terms: edit fields that end at a zero character, radio handlers that run
// only when their button becomes selected, processing of pending messages,
// the plain message box and the default error report.
// Without a display the boxes print to stderr and do not wait.

#include <QLineEdit>
#include <QRadioButton>
#include <QString>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace poi::ui {

// Set once at program start when there is no display to show boxes on.
void SetHeadless(bool headless);
bool Headless();

// The core's texts are Windows-1252 bytes; the widgets hold Unicode.
QString FromCp1252(std::string_view text);
QString FromUtf8(std::string_view text);
std::string ToCp1252(const QString& text);

// Puts text into an edit field, cut at its first zero character, and shows
// the text's beginning. A field that already holds the text is left alone,
// so typing in it is not disturbed.
void SetEditText(QLineEdit* edit, const QString& text);

// The program's title: the main window's caption, and the caption of
// message boxes and error reports.
QString ApplicationTitle();

// A plain message box with an OK button; returns when it has been closed.
void ShowMessage(const QString& text);

// The text the default error report shows: the error's text, with a full
// stop appended when its last character sorts after '.'.
QString ErrorReportText(std::string_view utf8Text);
// The default error report: a message box with an error icon.
void ReportError(const std::exception& error);

// Runs a handler and reports any error that leaves it. Every handler that a
// signal runs goes through here, so no exception ever reaches Qt's event
// loop.
template <class Handler>
void Guarded(Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
  } catch (const std::exception& error) {
    ReportError(error);
  }
}

// Runs handler when button becomes selected, by a click or by code. A click
// on the button that is already selected runs nothing, and neither does
// being deselected.
template <class Handler>
void OnSelected(QRadioButton* button, QObject* context, Handler handler) {
  QObject::connect(button, &QAbstractButton::toggled, context, [handler = std::move(handler)](bool selected) {
    if (selected) Guarded(handler);
  });
}

// Handles every pending message and returns.
void ProcessMessages();
// Blocks until at least one message has arrived and handles what is there.
void WaitForMessage();

// A file dialog filter written as "Name|pattern|Name|pattern", patterns
// separated by ';', in Qt's form "Name (pattern);;Name (pattern)". "*.*"
// means every file and becomes "*".
QString FileDialogFilter(QStringView pipeSeparated);

}  // namespace poi::ui
