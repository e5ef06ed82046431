/*
 * Helpers that create Qt widgets at fixed pixel geometry, each parented to the given widget and
 * named through Named. Labels size themselves to their text. FittedLabel then narrows the font
 * step by step until the label fits its width. Radio places buttons by row inside their group, and
 * CloseButton builds on Button.
 */
#include "app/window/form_builder.h"

#include <QPalette>
#include <QStyle>
#include <limits>

namespace poi::form {
namespace {

constexpr int kEditHeight = 21;
constexpr int kRadioLeft = 8;
constexpr int kRadioTop = 16;
constexpr int kRadioPitch = 16;
constexpr int kRadioHeight = 17;
// Stretch factors in percent that FittedLabel tries, in steps down to the
// narrowest that still reads well.
constexpr int kStretchStep = 3;
constexpr int kNarrowestStretch = 70;

// Sets the designer name from a Latin-1 literal and passes the widget through, so that creation
// and naming fit in one expression.
template <class W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

}  // namespace

QFont PixelFont(int pixelSize, bool bold) {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text, int left, int top) {
  auto* label = Named(new QLabel(text, parent), name);
  label->move(left, top);
  label->adjustSize();
  return label;
}

// The font is set after the first adjustSize, so the size is taken a second time to follow the new
// font.
QLabel* Label(QWidget* parent, const char* name, const QString& text, int left, int top, const QFont& font) {
  QLabel* label = Label(parent, name, text, left, top);
  label->setFont(font);
  label->adjustSize();
  return label;
}

QLabel* FittedLabel(QWidget* parent, const char* name, const QString& text, int left, int top, QFont font,
                    int width) {
  QLabel* label = Label(parent, name, text, left, top, font);
  // Tries stretch 97, 94, 91 and so on down to 70, at most ten steps, and stops at the first that
  // fits. A text still too wide at 70 keeps that stretch and overruns width.
  for (int stretch = 100 - kStretchStep; label->width() > width && stretch >= kNarrowestStretch;
       stretch -= kStretchStep) {
    font.setStretch(stretch);
    label->setFont(font);
    label->adjustSize();
  }
  return label;
}

QLineEdit* Edit(QWidget* parent, const char* name, int left, int top, int width) {
  auto* edit = Named(new QLineEdit(parent), name);
  // QLineEdit would cut everything past 32767 characters.
  edit->setMaxLength(std::numeric_limits<int>::max());
  edit->setGeometry(left, top, width, kEditHeight);
  return edit;
}

QLineEdit* MenuColourEdit(QWidget* parent, const char* name, int left, int top, int width) {
  QLineEdit* edit = Edit(parent, name, left, top, width);
  QPalette palette = edit->palette();
  // Base is the field's background, so the field takes the button (menu) colour.
  palette.setColor(QPalette::Base, palette.color(QPalette::Button));
  edit->setPalette(palette);
  return edit;
}

QGroupBox* Group(QWidget* parent, const char* name, const QString& title, int left, int top, int width, int height) {
  auto* group = Named(new QGroupBox(title, parent), name);
  group->setGeometry(left, top, width, height);
  return group;
}

QRadioButton* Radio(QGroupBox* group, const char* name, const QString& text, int row) {
  auto* radio = Named(new QRadioButton(text, group), name);
  // For example, row 2 gives top 16 + 2 × 16 = 48. The width leaves 8 pixels on the left and 4 on
  // the right inside the group.
  radio->setGeometry(kRadioLeft, kRadioTop + row * kRadioPitch, group->width() - kRadioLeft - 4, kRadioHeight);
  return radio;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height) {
  auto* button = Named(new QPushButton(text, parent), name);
  button->setGeometry(left, top, width, height);
  return button;
}

QPushButton* CloseButton(QWidget* parent, const char* name, int left, int top, int width, int height) {
  QPushButton* button = Button(parent, name, QStringLiteral("S&chließen"), left, top, width, height);
  button->setIcon(button->style()->standardIcon(QStyle::SP_DialogCloseButton));
  return button;
}

}  // namespace poi::form
