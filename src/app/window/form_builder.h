#pragma once
// Controls placed at fixed pixel positions, as the forms were designed.
// Every control gets its designer name as objectName, so that tests and
// tools can find it.

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>

namespace poi::form {

// The forms' font, with a pixel height instead of a point size so that the
// layout does not depend on the screen's dpi.
QFont PixelFont(int pixelSize, bool bold = false);
inline constexpr int kFormFontPixels = 11;

QLabel* Label(QWidget* parent, const char* name, const QString& text, int left, int top);
QLabel* Label(QWidget* parent, const char* name, const QString& text, int left, int top, const QFont& font);
// A label whose text must show whole within width pixels. Where the face
// that the platform finds for the font is wider than the designed one, the
// font is narrowed, never made smaller.
QLabel* FittedLabel(QWidget* parent, const char* name, const QString& text, int left, int top, QFont font,
                    int width);

// Edit fields take texts of any length.
QLineEdit* Edit(QWidget* parent, const char* name, int left, int top, int width);
// An edit field in the menu colour, for fields that carry data but no label.
QLineEdit* MenuColourEdit(QWidget* parent, const char* name, int left, int top, int width);

QGroupBox* Group(QWidget* parent, const char* name, const QString& title, int left, int top, int width, int height);
// Radio buttons are stacked in their group, one below the other.
QRadioButton* Radio(QGroupBox* group, const char* name, const QString& text, int row);

QPushButton* Button(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height);
// A button of the standard close kind: caption "S&chließen" and the
// platform's close icon.
QPushButton* CloseButton(QWidget* parent, const char* name, int left, int top, int width, int height);

}  // namespace poi::form
