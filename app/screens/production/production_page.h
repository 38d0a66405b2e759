#pragma once
// The production page the settings card opens: the production list of the
// top bar's period, its add button opening the production form, and a kept
// document that a restart left unsent resolved before anything else.

#include "screens/stock/stock_document_pages.h"

#include <memory>

namespace zelmora::stock {
class ProductionRepository;
}

namespace zelmora::ui {

class ProductionList;

class ProductionPage final : public StockDocumentPage {
  Q_OBJECT

 public:
  explicit ProductionPage(AppStateModel& model, QWidget* parent = nullptr);
  ~ProductionPage() override;
  ProductionList* list() const;

 private:
  QPointer<ProductionList> _list;
  std::shared_ptr<stock::ProductionRepository> _repository;
};

}  // namespace zelmora::ui
