#pragma once
// The options of the dialog "Konvertieren (alle Formate)", made from their
// declarations: the run's (RunOptions()) and each format's (its entry in
// the format table). A switch is a check box, one of several choices a
// combo box, a list of choices a row of check boxes, a text a text field
// whose every line is one use of the option. An option declared tomorrow
// appears here without a change.

#include <QSettings>
#include <QWidget>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/option_spec.h"
#include "run/run_settings.h"

class QFormLayout;

namespace poi {

class OptionPanel : public QWidget {
  Q_OBJECT

 public:
  explicit OptionPanel(QWidget* parent = nullptr);

  // Sets what the options give, in the order of their declaration, as
  // poiconv would with each option given as the panel shows it. Throws
  // OptionError for a wrong value.
  void Apply(RunSettings& settings) const;

  // The options' values as the panel shows them, for the next time.
  void Save(QSettings& store) const;
  void Load(const QSettings& store);

  // The field of an option: its object name is the option's name
  // ("--region"). Null for an unknown name.
  QWidget* Field(std::string_view name) const;
  // Every option's name, in the panel's order.
  std::vector<std::string_view> Names() const;

 private:
  struct Entry {
    std::string_view name;
    OptionKind kind;
    std::span<const std::string_view> choices;
    QWidget* field;
    // Checks one value of the option and sets it.
    std::function<void(RunSettings&, std::string_view)> give;
  };

  template <typename Settings>
  void Add(const OptionSpec<Settings>& option, QFormLayout* form);
  // What the field holds, as the values poiconv would be given: none for an
  // option left at its default, several for a text of several lines.
  std::vector<std::string> Values(const Entry& entry) const;

  std::vector<Entry> entries_;
};

}  // namespace poi
