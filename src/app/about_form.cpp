#include "app/about_form.h"

#include "app/form_builder.h"

namespace poi {
namespace {

// Outer size 265 x 211 less a 4-pixel frame and a 19-pixel caption.
constexpr int kClientWidth = 257;
constexpr int kClientHeight = 184;
constexpr int kLeft = 398;
constexpr int kTop = 194;

}  // namespace

Tabout_form::Tabout_form(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("about_form"));
  setWindowTitle(QStringLiteral("About this program"));
  setFont(form::PixelFont(form::kFormFontPixels));
  // Only closing the main window ends the program, even while this box is
  // open.
  setAttribute(Qt::WA_QuitOnClose, false);

  Label1 = form::Label(this, "Label1", QStringLiteral("Karvo POI Format converter"), 24, 32, form::PixelFont(16, true));
  Label2 = form::Label(this, "Label2", QStringLiteral("Rev. 1.72 (Batch Betrieb)"), 24, 64, form::PixelFont(16));
  Label4 = form::Label(this, "Label4", QString(), 24, 96);
  BitBtn1 = form::CloseButton(this, "BitBtn1", 88, 136, 75, 33);
  connect(BitBtn1, &QPushButton::clicked, this, &QWidget::close);

  resize(kClientWidth, kClientHeight);
  move(kLeft, kTop);
}

}  // namespace poi
