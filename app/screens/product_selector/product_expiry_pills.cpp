/*
 * Stands in the expiry slot of the selector with nothing to show: the batch lookup yields an empty
 * list for every product, and the widget keeps its model and ids but reports a 0 by 0 size hint.
 */
#include "screens/product_selector/product_expiry_pills.h"

namespace zelmora::ui {

std::vector<ExpiryBatchView> productExpiryBatches(const sales::Product&, const QString&, const DateTime&,
                                                  const std::optional<QString>&, const QObject*) {
  return {};
}

ProductExpiryPills::ProductExpiryPills(AppStateModel& model, QString productRealId, QString organizationId,
                                       QWidget* parent)
    : QWidget(parent),
      _model(model),
      _productRealId(std::move(productRealId)),
      _organizationId(std::move(organizationId)) {}

ProductExpiryPills::~ProductExpiryPills() = default;

QSize ProductExpiryPills::sizeHint() const { return {0, 0}; }

}  // namespace zelmora::ui
