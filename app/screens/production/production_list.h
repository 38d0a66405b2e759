#pragma once
// The production documents of the top bar's period, one stock-document card
// each, filtered by the organization chosen in the bottom bar under a staff
// token. A card whose organization has a label printer offers the stickers
// sheet and a reprint of the document's stickers.

#include "components/screen.h"
#include "components/stock/stock_document_card.h"
#include "components/stock/stock_documents_list.h"
#include "records/production.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QColor>
#include <QPointer>

#include <memory>
#include <optional>

class QPushButton;

namespace zelmora::labels {
class StickerPrinterConnection;
}

namespace zelmora::ui {

class StockDocumentCard;

// The organization's `color` without its first "#" when six hexadecimal
// digits remain, opaque; else the brand green.
QColor productionAccentColor(const std::optional<QString>& color);

class ProductionListItem final : public Screen {
  Q_OBJECT

 public:
  ProductionListItem(AppStateModel& model, std::shared_ptr<stock::Production> production, QWidget* parent = nullptr);
  ~ProductionListItem() override;

  const std::shared_ptr<stock::Production>& production() const { return _production; }
  bool expanded() const { return _expanded; }
  bool printing() const { return _printing; }
  StockDocumentCard* card() const { return _card; }
  QPushButton* sheetButton() const;
  QPushButton* reprintButton() const;
  const std::optional<QString>& stickerNote() const { return _stickerNote; }
  void toggle();
  // Prints the document's stickers again.
  QCoro::Task<void> printStickers();
  void openStickersSheet();
  // Builds the card again whatever it showed (the document changed in place).
  void repaintNow() {
    _shown.reset();
    rebuild();
  }
  // Cards made since the item was (tests count them).
  int cardBuilds() const { return _cardBuilds; }

 protected:
  void rebuild() override;

 private:
  // What the card shows of the state beside the document: a notice that changes none of it
  // leaves the card, its buttons and a finger on them as they are.
  struct Shown {
    const void* texts = nullptr;
    bool dark = false;
    QRgb accent = 0;
    std::optional<QString> spot;
    std::optional<std::optional<QString>> warehouse;  // set while the organization has several
    bool finance = false;
    bool printers = false;
    bool narrow = false;
    bool expanded = false;
    bool printing = false;
    std::vector<StockLineState> lines;
    bool operator==(const Shown&) const = default;
  };
  AppStateModel& _model;
  std::shared_ptr<stock::Production> _production;
  bool _expanded = false;
  bool _printing = false;
  std::optional<QString> _stickerNote;
  std::shared_ptr<labels::StickerPrinterConnection> _connection;
  StockDocumentCard* _card = nullptr;
  QPointer<QPushButton> _sheetButton;
  QPointer<QPushButton> _reprintButton;
  std::optional<Shown> _shown;
  int _cardBuilds = 0;
};

class ProductionList final : public StockDocumentsList {
  Q_OBJECT

 public:
  explicit ProductionList(AppStateModel& model, QWidget* parent = nullptr);
  QCoro::Task<void> loadProductions(bool showReload = false);
  const stock::ProductionList& productions() const { return _productions; }

 protected:
  QCoro::Task<bool> _loadDocuments() override;
  std::vector<std::shared_ptr<void>> _documents() const override;
  std::optional<QString> _targetWarehouseId(const std::shared_ptr<void>& document) const override;
  std::optional<QString> _documentOrganizationId(const std::shared_ptr<void>& document) const override;
  QWidget* _makeCard(const std::shared_ptr<void>& document) override;
  QString _emptyText() const override;

 private:
  stock::ProductionList _productions;
};

}  // namespace zelmora::ui
