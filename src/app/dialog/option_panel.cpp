/*
 * Builds one form row per declared option, the run's options first under one heading, then each
 * format's options under a heading of their own, and records each as an Entry holding its field
 * and a closure that checks and sets one value. Values reads a field back as the strings the
 * command line would carry, Apply feeds each of them through its entry's closure, and Save and
 * Load keep the fields in QSettings under "Optionen/" plus the option's name. An entry's name, its
 * choices and the closure's spec pointer refer into the declarations, so those have to stay alive
 * as long as the panel.
 */
#include "app/dialog/option_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>

#include "formats/format_table.h"
#include "run/run_options.h"

namespace poi {
namespace {

QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The options are stored under their names, in a group of their own.
QString StoreKey(std::string_view name) { return QStringLiteral("Optionen/") + Utf8(name); }

// What an option sets: the run's settings, or the formats' part of them.
RunSettings& Target(RunSettings& settings, const RunOption*) { return settings; }
// The overload is picked by the spec pointer's type, so a format option's apply receives the
// format part of the settings it is declared for.
FormatSettings& Target(RunSettings& settings, const FormatOption*) { return settings; }

QLabel* Heading(QWidget* parent, const QString& name, const QString& text) {
  auto* heading = new QLabel(text, parent);
  heading->setObjectName(name);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  return heading;
}

// A text field a few lines high.
constexpr int kTextLines = 3;

}  // namespace

OptionPanel::OptionPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("optionPanel"));
  auto* form = new QFormLayout(this);
  form->setObjectName(QStringLiteral("optionForm"));
  form->setRowWrapPolicy(QFormLayout::WrapLongRows);
  // The run's options come first, so a format option that repeats one of their names is skipped by
  // Add.
  form->addRow(Heading(this, QStringLiteral("runOptionsHeading"), QStringLiteral("Für alle Formate")));
  for (const RunOption& option : RunOptions()) Add(option, form);
  for (const FileFormat& format : FileFormats()) {
    if (format.options.empty()) continue;
    form->addRow(Heading(this, QStringLiteral("optionsHeading_") + Utf8(format.key),
                         QStringLiteral("Nur ") + Utf8(format.title)));
    for (const FormatOption& option : format.options) Add(option, form);
  }
}

template <typename Settings>
void OptionPanel::Add(const OptionSpec<Settings>& option, QFormLayout* form) {
  // The command line takes the first declaration of a name; so does the
  // panel.
  if (Field(option.name) != nullptr) return;
  const QString name = Utf8(option.name);
  const QString help = Utf8(option.help);
  QWidget* field = nullptr;
  switch (option.kind) {
    case OptionKind::Switch: {
      auto* box = new QCheckBox(help, this);
      field = box;
      form->addRow(box);
      break;
    }
    case OptionKind::OneOf: {
      auto* combo = new QComboBox(this);
      // The first entry gives no value: the option's default, which need
      // not be one of its choices (an encoding that is recognised).
      combo->addItem(QStringLiteral("Vorgabe"), QString());
      for (std::string_view choice : option.choices) {
        // The shown text and the stored data differ: the data is the raw choice, which Values,
        // Save and Load all use.
        combo->addItem(Utf8(ShownChoice(choice)), Utf8(choice));
      }
      field = combo;
      break;
    }
    case OptionKind::ListOf: {
      auto* row = new QWidget(this);
      auto* boxes = new QHBoxLayout(row);
      boxes->setContentsMargins(0, 0, 0, 0);
      for (std::string_view choice : option.choices) {
        auto* box = new QCheckBox(Utf8(ShownChoice(choice)), row);
        // Each box is named "<option>=<choice>", the name Values and Load look it up by among the
        // row's direct children.
        box->setObjectName(name + u'=' + Utf8(choice));
        boxes->addWidget(box);
      }
      boxes->addStretch();
      field = row;
      break;
    }
    case OptionKind::Text: {
      auto* text = new QPlainTextEdit(this);
      QString example = Utf8(option.placeholder);
      // The first declared choice serves as an example in the placeholder.
      if (!option.choices.empty()) example += QStringLiteral(", z.\u00a0B. ") + Utf8(option.choices.front());
      text->setPlaceholderText(example);
      text->setToolTip(QStringLiteral("Jede Zeile wirkt wie einmal %1 WERT bei poiconv").arg(name));
      text->setTabChangesFocus(true);
      text->setLineWrapMode(QPlainTextEdit::NoWrap);
      // Three text lines plus both frame edges and a further 8 pixels of margin.
      text->setFixedHeight(text->fontMetrics().lineSpacing() * kTextLines + 2 * text->frameWidth() + 8);
      field = text;
      break;
    }
  }
  field->setObjectName(name);
  // A switch's check box already carries its help text, so only the other kinds get a separate
  // label as buddy.
  if (option.kind != OptionKind::Switch) {
    auto* label = new QLabel(help, this);
    label->setObjectName(name + QStringLiteral("Label"));
    label->setWordWrap(true);
    label->setBuddy(field);
    form->addRow(label, field);
  }
  // A text field keeps its tooltip about repeated use; every other field shows the option's name.
  field->setToolTip(field->toolTip().isEmpty() ? name : field->toolTip());
  // The closure keeps a pointer to the declaration rather than a copy, so it calls the declared
  // apply and the checker on the live spec.
  const OptionSpec<Settings>* spec = &option;
  entries_.push_back({option.name, option.kind, option.choices, field,
                      [spec](RunSettings& settings, std::string_view text) {
                        spec->apply(Target(settings, spec), CheckedValue(*spec, text));
                      }});
}

std::vector<std::string> OptionPanel::Values(const Entry& entry) const {
  std::vector<std::string> values;
  switch (entry.kind) {
    case OptionKind::Switch:
      // A checked switch yields one empty value, like a flag given without an argument; an
      // unchecked one yields none.
      if (static_cast<QCheckBox*>(entry.field)->isChecked()) values.emplace_back();
      break;
    case OptionKind::OneOf: {
      const QString choice = static_cast<QComboBox*>(entry.field)->currentData().toString();
      // The "Vorgabe" entry carries an empty string, so the default produces no value at all.
      if (!choice.isEmpty()) values.push_back(choice.toStdString());
      break;
    }
    case OptionKind::ListOf: {
      std::string list;
      for (std::string_view choice : entry.choices) {
        const QString boxName = Utf8(entry.name) + u'=' + Utf8(choice);
        auto* box = entry.field->findChild<QCheckBox*>(boxName, Qt::FindDirectChildrenOnly);
        if (box == nullptr || !box->isChecked()) continue;
        // With choices a, b, c and boxes a and c checked, the result is the single value "a,c".
        if (!list.empty()) list += ',';
        list += choice;
      }
      if (!list.empty()) values.push_back(list);
      break;
    }
    case OptionKind::Text:
      // Each line is one use of the option: an option that may be given
      // several times (a filter) takes each, any other the last, as on the
      // command line. Blanks around a value are no part of it.
      for (const QString& line : static_cast<QPlainTextEdit*>(entry.field)->toPlainText().split(u'\n')) {
        const QString value = line.trimmed();
        if (!value.isEmpty()) values.push_back(value.toUtf8().toStdString());
      }
      break;
  }
  return values;
}

void OptionPanel::Apply(RunSettings& settings) const {
  for (const Entry& entry : entries_) {
    // An OptionError thrown by give ends Apply there; options before it in entries_ have already
    // been set.
    for (const std::string& value : Values(entry)) entry.give(settings, value);
  }
}

void OptionPanel::Save(QSettings& store) const {
  for (const Entry& entry : entries_) {
    const QString key = StoreKey(entry.name);
    switch (entry.kind) {
      case OptionKind::Switch:
        store.setValue(key, static_cast<QCheckBox*>(entry.field)->isChecked());
        break;
      case OptionKind::OneOf:
        store.setValue(key, static_cast<QComboBox*>(entry.field)->currentData().toString());
        break;
      case OptionKind::ListOf: {
        const std::vector<std::string> values = Values(entry);
        // A list is stored as its joined choices, such as "a,c", or an empty string when no box is
        // checked.
        store.setValue(key, values.empty() ? QString() : QString::fromStdString(values.front()));
        break;
      }
      case OptionKind::Text:
        store.setValue(key, static_cast<QPlainTextEdit*>(entry.field)->toPlainText());
        break;
    }
  }
}

void OptionPanel::Load(const QSettings& store) {
  for (const Entry& entry : entries_) {
    const QString key = StoreKey(entry.name);
    // A key never saved leaves the field as the constructor built it.
    if (!store.contains(key)) continue;
    const QVariant value = store.value(key);
    switch (entry.kind) {
      case OptionKind::Switch:
        static_cast<QCheckBox*>(entry.field)->setChecked(value.toBool());
        break;
      case OptionKind::OneOf: {
        auto* combo = static_cast<QComboBox*>(entry.field);
        // A choice that is no longer offered leaves the default.
        combo->setCurrentIndex(std::max(0, combo->findData(value.toString())));
        break;
      }
      case OptionKind::ListOf: {
        const QStringList chosen = value.toString().split(u',', Qt::SkipEmptyParts);
        for (std::string_view choice : entry.choices) {
          const QString boxName = Utf8(entry.name) + u'=' + Utf8(choice);
          if (auto* box = entry.field->findChild<QCheckBox*>(boxName, Qt::FindDirectChildrenOnly)) {
            // Every box is set, so a choice missing from the stored list ends up unchecked.
            box->setChecked(chosen.contains(Utf8(choice)));
          }
        }
        break;
      }
      case OptionKind::Text:
        static_cast<QPlainTextEdit*>(entry.field)->setPlainText(value.toString());
        break;
    }
  }
}

QWidget* OptionPanel::Field(std::string_view name) const {
  for (const Entry& entry : entries_) {
    // Linear search in declaration order; names are unique, since Add skips repeated ones.
    if (entry.name == name) return entry.field;
  }
  return nullptr;
}

std::vector<std::string_view> OptionPanel::Names() const {
  std::vector<std::string_view> names;
  for (const Entry& entry : entries_) names.push_back(entry.name);
  return names;
}

}  // namespace poi
