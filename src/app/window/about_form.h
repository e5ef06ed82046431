#pragma once
// The about box: the program's name and revision. It is created hidden at
// program start, shown by the main window's menu item "About", and lives as
// long as the program.

#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace poi {

class Tabout_form : public QWidget {
  Q_OBJECT

 public:
  explicit Tabout_form(QWidget* parent = nullptr);

  QLabel* Label1;       // program name
  QLabel* Label2;       // revision
  QLabel* Label4;       // empty
  QPushButton* BitBtn1; // "S&chließen": hides the box
};

}  // namespace poi
