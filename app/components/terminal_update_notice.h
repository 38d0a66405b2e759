#pragma once
// The two notices of a newer terminal version announced by the cloud: the
// status card at the top of the settings and the strip of the order page.
// Neither shows anything for a version that is not valid and newer.

#include <QWidget>

#include <optional>

namespace zelmora::ui {

class SettingsStatusCard;
class WarningStrip;

class TerminalUpdateCard final : public QWidget {
  Q_OBJECT

 public:
  explicit TerminalUpdateCard(const QString& latestVersion, QWidget* parent = nullptr);
  SettingsStatusCard* card() const { return _card; }

 private:
  SettingsStatusCard* _card;
};

class TerminalUpdateStrip final : public QWidget {
  Q_OBJECT

 public:
  explicit TerminalUpdateStrip(const std::optional<QString>& latestVersion, QWidget* parent = nullptr);
  // Null when there is no newer version (the strip then takes no room).
  WarningStrip* strip() const { return _strip; }

 private:
  WarningStrip* _strip = nullptr;
};

}  // namespace zelmora::ui
