#include "components/kitchen_item/kitchen_item_widget.h"

#include "records/check.h"

namespace zelmora::ui {

class KitchenItemWidgetState {
 public:
  explicit KitchenItemWidgetState(KitchenItemWidget& card) : _card(card) {}

 private:
  KitchenItemWidget& _card;
};

KitchenItemWidget::KitchenItemWidget(AppStateModel& model, std::shared_ptr<sales::Check> check, QWidget* parent)
    : QWidget(parent), _model(model), _check(std::move(check)), _key(_check ? _check->checkTechnicalName : QString()),
      _state(std::make_unique<KitchenItemWidgetState>(*this)) {}

KitchenItemWidget::~KitchenItemWidget() = default;

void KitchenItemWidget::setCheck(std::shared_ptr<sales::Check> check) {
  if (!check) return;
  _check = std::move(check);
  update();
}

int KitchenItemWidget::heightForWidth(int) const { return 200; }

QSize KitchenItemWidget::sizeHint() const { return {320, heightForWidth(320)}; }

}  // namespace zelmora::ui
