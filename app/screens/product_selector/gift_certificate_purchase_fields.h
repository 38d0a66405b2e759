#pragma once
// The buyer form of a gift certificate sold as a check line: who gives it
// (phone and name, required), who receives it (phone required, name
// optional) and a wish. Every edit hands the current record to the caller;
// while a phone is typed the cloud's loyalty guests are offered, and choosing
// one fills that side's phone and name.
//
// The caller keys the form by its line: another line gets a fresh form.

#include "keyboard/keyboard_fwd.h"
#include "records/gift_certificate_purchase.h"
#include "state/app_state_model_fwd.h"

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QBoxLayout;
class QLabel;

namespace zelmora::guests {
class GuestsRepository;
}

namespace zelmora::ui {

class GiftCertificatePurchaseFields final : public QWidget {
  Q_OBJECT

 public:
  // Field indexes.
  enum Field { senderPhone = 0, senderName = 1, recipientPhone = 2, message = 3, recipientName = 4 };
  static constexpr int fieldCount = 5;
  static constexpr int lookupDelayMs = 500;
  static constexpr int lookupMinLength = 3;
  // Below this width each side's name field goes under its phone field.
  static constexpr int narrowWidth = 560;

  using OnChanged = std::function<void(const sales::GiftCertificatePurchase&)>;

  GiftCertificatePurchaseFields(AppStateModel& model, const sales::GiftCertificatePurchase& purchase,
                                OnChanged onChanged, QWidget* parent = nullptr);
  ~GiftCertificatePurchaseFields() override;

  // The record as typed.
  sales::GiftCertificatePurchase value() const;

  keyboard::VirtualKeyboardTextField* field(Field index) const { return _fields[index]; }
  // Sets a field's text as typing does: the edit rules, the callback and, for
  // a phone, a lookup.
  void editField(Field index, const QString& text);
  // One phone field's lookup state.
  struct Lookup {
    std::vector<std::pair<QString, QString>> suggestions;  // phone, name
    bool loading = false;
    bool failed = false;
  };
  const Lookup& lookupState(Field phoneField) const;
  // A tap on a suggested guest of a phone field.
  void selectSuggestion(Field phoneField, int row);
  // The retry button after a failed lookup.
  void retryLookup(Field phoneField) { _lookup(phoneField); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct PhoneSide;
  PhoneSide& _side(Field phoneField);
  const PhoneSide& _side(Field phoneField) const;
  keyboard::VirtualKeyboardTextField* _makeField(Field index, const QString& placeholder, int iconKind,
                                                 QWidget* suffix, int maxLines);
  QWidget* _makePhoneColumn(Field phoneField);
  void _onEdited(Field index);
  void _lookup(Field phoneField);
  void _ask(Field phoneField, quint64 generation, QString text);
  void _repaint();
  void _rebuildSuggestions(Field phoneField);
  void _notify();

  AppStateModel& _model;
  OnChanged _onChanged;
  std::array<keyboard::KeyboardTextController*, fieldCount> _controllers{};
  std::array<keyboard::VirtualKeyboardTextField*, fieldCount> _fields{};
  std::unique_ptr<PhoneSide> _sender;
  std::unique_ptr<PhoneSide> _recipient;
  bool _senderFromSuggestion = false;
  bool _recipientFromSuggestion = false;
  // Made on first use; shared with the lookups in flight, which may end after the form.
  std::shared_ptr<guests::GuestsRepository> _guests;
  std::array<QBoxLayout*, 2> _rows{};
  QLabel* _fromLabel = nullptr;
  QLabel* _toLabel = nullptr;
  QLabel* _messageLimit = nullptr;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace zelmora::ui
