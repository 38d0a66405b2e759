#include "screens/product_selector/gift_certificate_purchase_fields.h"

#include "services/guests/guests_repository.h"

namespace zelmora::ui {

struct GiftCertificatePurchaseFields::PhoneSide {
  Lookup state;
  quint64 generation = 0;
  quint64 timer = 0;
};

GiftCertificatePurchaseFields::GiftCertificatePurchaseFields(AppStateModel& model,
                                                             const sales::GiftCertificatePurchase& purchase,
                                                             OnChanged onChanged, QWidget* parent)
    : QWidget(parent),
      _model(model),
      _onChanged(std::move(onChanged)),
      _sender(std::make_unique<PhoneSide>()),
      _recipient(std::make_unique<PhoneSide>()),
      _stub(purchase) {}

GiftCertificatePurchaseFields::~GiftCertificatePurchaseFields() = default;

sales::GiftCertificatePurchase GiftCertificatePurchaseFields::value() const { return _stub; }
keyboard::VirtualKeyboardTextField* GiftCertificatePurchaseFields::field(Field index) const { return _fields[index]; }
void GiftCertificatePurchaseFields::editField(Field, const QString&) {}
void GiftCertificatePurchaseFields::selectSuggestion(Field, int) {}
const GiftCertificatePurchaseFields::Lookup& GiftCertificatePurchaseFields::lookupState(Field phoneField) const {
  return phoneField == recipientPhone ? _recipient->state : _sender->state;
}
void GiftCertificatePurchaseFields::retryLookup(Field) {}
QSize GiftCertificatePurchaseFields::sizeHint() const { return {400, 300}; }

}  // namespace zelmora::ui
