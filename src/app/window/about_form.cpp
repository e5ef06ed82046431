#include "app/window/about_form.h"

#include "app/window/form_builder.h"
#include "poi/version.h"

namespace poi {
namespace {

// Outer size 265 x 211 less a 4-pixel frame and a 19-pixel caption.
constexpr int kClientWidth = 257;
constexpr int kClientHeight = 184;
constexpr int kLeft = 398;
constexpr int kTop = 194;
// The texts start at 24 and may reach to 8 pixels from the right edge.
constexpr int kTextLeft = 24;
constexpr int kTextWidth = kClientWidth - kTextLeft - 8;

}  // namespace

Tabout_form::Tabout_form(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("about_form"));
  setWindowTitle(QStringLiteral("About this program"));
  setFont(form::PixelFont(form::kFormFontPixels));
  // Only closing the main window ends the program, even while this box is
  // open.
  setAttribute(Qt::WA_QuitOnClose, false);

  Label1 = form::FittedLabel(this, "Label1", QStringLiteral("Karvo POI Format converter"), kTextLeft, 32,
                             form::PixelFont(16, true), kTextWidth);
  Label2 = form::FittedLabel(this, "Label2", QStringLiteral("Rev. " POI_VERSION " (Batch Betrieb)"), kTextLeft, 64,
                             form::PixelFont(16), kTextWidth);
  Label4 = form::Label(this, "Label4", QString(), kTextLeft, 96);
  BitBtn1 = form::CloseButton(this, "BitBtn1", 88, 136, 75, 33);
  connect(BitBtn1, &QPushButton::clicked, this, &QWidget::close);

  resize(kClientWidth, kClientHeight);
  move(kLeft, kTop);
}

}  // namespace poi
