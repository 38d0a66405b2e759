#pragma once
// The customization page's parts: a selector row (a picture, the value and a
// chevron in a rounded box; a tap anywhere opens its sheet) and the choice
// sheet (a title over one centred entry per choice, the current one marked).

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace zelmora::ui {

enum class SettingsGlyph;

class SelectorRow final : public QWidget {
  Q_OBJECT

 public:
  // `leadingText` (a flag) is shown instead of `glyph` when not empty.
  SelectorRow(SettingsGlyph glyph, QString leadingText, QWidget* parent = nullptr);
  void setValue(const QString& text, bool muted);
  void setLeadingText(const QString& text);
  QString value() const;
  bool isMuted() const { return _muted; }
  QLabel* valueLabel() const { return _value; }

 Q_SIGNALS:
  void tapped();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QLabel* _leadingText = nullptr;
  QLabel* _value;
  bool _muted = false;
};

class ChoiceSheet final : public QWidget {
  Q_OBJECT

 public:
  ChoiceSheet(const QString& title, const QStringList& entries, std::optional<int> defaultEntry,
              QWidget* parent = nullptr);
  QString title() const;
  QList<QPushButton*> entries() const { return _entries; }
  std::optional<int> defaultEntry() const { return _default; }

 Q_SIGNALS:
  void chosen(int index);

 private:
  QLabel* _title;
  QList<QPushButton*> _entries;
  std::optional<int> _default;
};

}  // namespace zelmora::ui
