#pragma once
// The setup of an EGAIS write-off act: organization, product type, reason,
// comment and operation date; for unmarked beer also the product and the
// number of pieces, filed at once; marked bottles are collected on the mark
// scanning page, which files the act. An act whose filing got no answer
// keeps the whole form, and goes out again only after the user's yes.

#include "components/page_screen.h"
#include "keyboard/keyboard_fwd.h"
#include "services/egais/egais_repository.h"
#include "services/egais/egais_writeoff_setup.h"
#include "state/app_state_model_fwd.h"
#include "utils/date_time.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zelmora::ui {

class DateTimeWheelPicker;
class LoadingButton;
class LongListSelectorWidget;
class Route;

class EgaisScanWriteoffIntroPage final : public PageScreen {
  Q_OBJECT

 public:
  EgaisScanWriteoffIntroPage(AppStateModel& model, std::function<void()> onFiled, QWidget* parent = nullptr);
  ~EgaisScanWriteoffIntroPage() override;

  const egais::EgaisWriteoffSetup& setup() const { return _setup; }
  const DateTime& wallDate() const { return _date; }
  bool dateChangedByUser() const { return _dateChanged; }
  const std::optional<QString>& errorText() const { return _error; }
  const std::optional<QString>& productName() const { return _productName; }

  QPushButton* organizationField() const { return _organizationField; }
  QPushButton* typeField() const { return _typeField; }
  QPushButton* reasonField() const { return _reasonField; }
  LongListSelectorWidget* productField() const { return _productField; }
  keyboard::VirtualKeyboardTextField* quantityField() const { return _quantityField; }
  keyboard::KeyboardTextController* quantityController() const { return _quantity; }
  keyboard::KeyboardTextController* commentController() const { return _comment; }
  DateTimeWheelPicker* wheel() const { return _wheel; }
  LoadingButton* confirmButton() const { return _confirm; }
  QLabel* errorLabel() const { return _errorLabel; }
  QLabel* successLabel() const { return _successLabel; }

  // The choices the sheets make.
  void chooseOrganization(const QString& id);
  void chooseType(const QString& type);
  void chooseReason(const QString& reason);
  void chooseProduct(const QString& id, const QString& name);
  void clearProduct();
  void setWallDate(const DateTime& wall);
  // The sheets themselves.
  Route* openOrganizationSheet();
  Route* openTypeSheet();
  Route* openReasonSheet();

  QCoro::Task<void> confirm();

 protected:
  void rebuild() override;

 private:
  QString zone() const;
  void resetDateToNow();
  void placeWheel();
  QCoro::Task<void> _scanMarks(DateTime instant);
  QCoro::Task<void> _fileUnmarked(DateTime instant);

  AppStateModel& _model;
  std::function<void()> _onFiled;
  egais::EgaisWriteoffSetup _setup;
  std::optional<QString> _productName;
  DateTime _date;
  bool _dateChanged = false;
  bool _organizationFixed = false;
  std::optional<QString> _error;
  egais::EgaisFilingGuard _guard;
  std::unique_ptr<egais::EgaisRepository> _repository;

  QWidget* _content = nullptr;
  QLabel* _sampleCaption = nullptr;
  QWidget* _sample = nullptr;
  QLabel* _organizationLabel = nullptr;
  QPushButton* _organizationField = nullptr;
  QLabel* _typeLabel = nullptr;
  QPushButton* _typeField = nullptr;
  QWidget* _unmarkedRow = nullptr;
  QVBoxLayout* _productSlot = nullptr;
  LongListSelectorWidget* _productField = nullptr;
  // What the product field was made with: it is made again only when that changes.
  struct ProductFieldShown {
    const void* texts = nullptr;
    Json items;
    std::optional<QString> selectedId;
    std::optional<QString> selectedName;
    bool operator==(const ProductFieldShown&) const = default;
  };
  std::optional<ProductFieldShown> _productFieldShown;
  keyboard::VirtualKeyboardTextField* _quantityField = nullptr;
  QLabel* _reasonLabel = nullptr;
  QPushButton* _reasonField = nullptr;
  QLabel* _commentLabel = nullptr;
  QLabel* _dateLabel = nullptr;
  QVBoxLayout* _wheelSlot = nullptr;
  DateTimeWheelPicker* _wheel = nullptr;
  QLabel* _errorLabel = nullptr;
  QLabel* _successLabel = nullptr;
  LoadingButton* _confirm = nullptr;
  keyboard::KeyboardTextController* _quantity = nullptr;
  keyboard::KeyboardTextController* _comment = nullptr;
};

// The pictures of what is scanned: an excise stamp, or a beer can's barcode.
class EgaisSamplePicture final : public QWidget {
  Q_OBJECT

 public:
  explicit EgaisSamplePicture(bool unmarked, QWidget* parent = nullptr);
  bool unmarked() const { return _unmarked; }
  void setUnmarked(bool unmarked);
  QSize sizeHint() const override { return {300, 150}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  bool _unmarked;
};

}  // namespace zelmora::ui
