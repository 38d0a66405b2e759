#pragma once
// The venue management page: the grid of settings cards under an update
// notice, above a footer with the cloud, the version and the maker's links.
// The grid works everything out again at every notice of the state object.

#include "components/page_screen.h"
#include "screens/common/screen_forward.h"
#include "screens/settings/settings_cards.h"

#include <QPointer>

class QGridLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace zelmora::ui {

class SettingsItem;
class TerminalUpdateCard;

class SettingsGrid final : public Screen {
  Q_OBJECT

 public:
  SettingsGrid(AppStateModel& model, RebuildEvents* rebuildEvents, QWidget* parent = nullptr);

  const std::vector<SettingsCard>& cards() const { return _cards; }
  QList<SettingsItem*> items() const;
  SettingsItem* itemNamed(const QString& russianName) const;
  int columns() const { return _columns; }
  TerminalUpdateCard* updateCard() const { return _updateCard; }
  QLabel* cloudLine() const { return _cloudLine; }
  QLabel* versionLine() const { return _versionLine; }
  QLabel* privacyLink() const { return _privacyLink; }
  QLabel* madeByLink() const { return _madeByLink; }
  QScrollArea* scrollArea() const { return _scroll; }

  std::vector<SettingsCard> _buildSettingsCards();
  // What the cards show and where they lead: two builds equal in it build nothing again.
  struct CardShown {
    QString name;
    QString route;
    int icon = 0;
    QString iconAsset;
    QRgb color = 0;
    bool disabled = false;
    qint64 notificationCount = 0;
    std::optional<QString> organization;
    bool operator==(const CardShown&) const = default;
  };
  void _openDocumentation();
  void openPrivacyPolicy();

 protected:
  void rebuild() override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeCards();
  void _buildSettingsFooter();
  AppStateModel& _model;
  QPointer<RebuildEvents> _rebuildEvents;
  std::vector<SettingsCard> _cards;
  std::vector<CardShown> _shownCards;
  std::optional<QString> _shownVersion;
  int _columns = 0;
  QScrollArea* _scroll;
  QVBoxLayout* _column;
  QWidget* _updateBox;
  TerminalUpdateCard* _updateCard = nullptr;
  QWidget* _gridBox;
  QList<QWidget*> _cells;  // the badges around the items, in card order
  QString _cardsLanguage;
  QLabel* _cloudLine;
  QLabel* _versionLine;
  QLabel* _privacyLink;
  QLabel* _madeByLink;
};

class SettingsPage final : public PageScreen {
  Q_OBJECT

 public:
  SettingsPage(AppStateModel& model, RebuildEvents* rebuildEvents, QWidget* parent = nullptr);
  SettingsGrid* grid() const { return _grid; }

 protected:
  void rebuild() override;

 private:
  AppStateModel& _model;
  SettingsGrid* _grid;
};

// "Сделано 🤓 Zelmora for HoReCa." as a link to the product's site.
QLabel* makeMadeByLine(QWidget* context, Qt::Alignment alignment);

// Puts the built-in pages (customization, cloud choice) into the page table.
void installBuiltInSettingsPages();

}  // namespace zelmora::ui
