/*
 * Builds a small venue in memory, shows a real selector widget in a window and lets a test drive
 * it by object names. SetUp fills the state and the window, but the selector appears only after
 * show() or showCurrent(), which has to come before any tap or lookup. Each tap clicks the widget
 * and then settles the view, so that the next lookup sees the rebuilt rows. Results the selector
 * passes to the recorder's callback collect in handed, in the order they arrive.
 */
#pragma once
// The check-editing venue with a staff member who may change prices, a menu
// of a steak sold by parts (a required and an optional modifier group, a
// manual discount) and a gift certificate, and a selector shown in a window.

#include "state/check_editing_fixture.h"

#include "records/discount.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/staff_member.h"
#include "screens/product_selector/product_details_selection_widget.h"
#include "support/screenshot.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace zelmora::testing {

class SelectorFixture : public CheckEditingFixture {
 protected:
  void SetUp() override {
    // The base goes first because everything below works on its state.
    CheckEditingFixture::SetUp();
    signInKassaAdmin(*state, Json{{"kassa", true}, {"kassaAdmin", true}, {"kassaDangerous", true}});

    // Roast requires exactly one choice and starts with none, so a fresh steak is not valid until
    // a roast is tapped; sauces may be left out.
    state->setModifiers({group("roast", "Прожарка", 1, 1, 0, {{"Medium", 0}, {"Well done", 0}}),
                         group("sauce", "Соусы", 0, 2, 1, {{"Перечный", 50}, {"Сырный", 60}, {"Грибной", 70}})});
    tenOff = discountOf("d10", "Скидка дня", "percentage", 10);
    // A negative percentage is a surcharge: this one adds 5%.
    surcharge = discountOf("s5", "Банкет", "percentage", -5);
    state->setDiscounts({tenOff, surcharge});

    steak = catalogProduct("steak", "Стейк рибай", 1200);
    steak->sellByParts = true;
    // These ids must match the groups set above, since the line finds its groups through them.
    steak->modifiersAvailable = {QStringLiteral("roast"), QStringLiteral("sauce")};
    steak->discountsAvailable = {tenOff, surcharge};
    certificate = catalogProduct("gift", "Подарочный сертификат", 3000);
    certificate->giftCertificate = true;
    state->setProducts({steak, certificate});

    window = std::make_unique<QWidget>();
    window->resize(1280, 800);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
  }
  void TearDown() override {
    // The window owns the selector, which refers to the state, so both go before the base tears
    // its part down.
    window.reset();
    CheckEditingFixture::TearDown();
  }

  static std::shared_ptr<sales::Product> catalogProduct(const char* id, const char* name, double price) {
    auto p = std::make_shared<sales::Product>();
    p->id = QString::fromLatin1(id);
    p->realId = p->id;
    p->name = QString::fromUtf8(name);
    p->price = sales::quantityNumber(price);
    p->businessUnitId = QStringLiteral("bu1");
    p->availableMap = std::make_shared<Json>(Json{{"org1", true}});
    return p;
  }

  struct OptionShape {
    const char* name;
    double price;
  };
  static std::shared_ptr<sales::Modifier> group(const char* id, const char* name, double minGroup, double maxGroup,
                                                double order, std::vector<OptionShape> options) {
    auto g = std::make_shared<sales::Modifier>();
    g->realId = QString::fromLatin1(id);
    g->name = QString::fromUtf8(name);
    g->minGroupAllowed = sales::quantityNumber(minGroup);
    g->maxGroupAllowed = sales::quantityNumber(maxGroup);
    g->order = sales::quantityNumber(order);
    for (const auto& shape : options) {
      auto o = std::make_shared<sales::ModifierOption>();
      o->name = QString::fromUtf8(shape.name);
      o->addPrice = sales::quantityNumber(shape.price);
      // These limits hold for each option by itself, from 0 to 2, apart from the limits of the
      // group.
      o->minAllowed = sales::Number(0);
      o->maxAllowed = sales::Number(2);
      o->availableMap = std::make_shared<Json>(Json{{"org1", true}});
      g->options.push_back(o);
    }
    return g;
  }

  static std::shared_ptr<sales::Discount> discountOf(const char* id, const char* name, const char* type, double amount) {
    auto d = std::make_shared<sales::Discount>();
    d->id = QString::fromLatin1(id);
    d->name = QString::fromUtf8(name);
    d->type = QString::fromLatin1(type);
    d->amount = sales::quantityNumber(amount);
    d->available = true;
    return d;
  }

  // What the selector handed over.
  struct Handed {
    QString action;
    std::optional<Json> diff;
    std::shared_ptr<sales::Product> product;
  };

  ui::ProductSelectionCallback recorder() {
    // Nothing is awaited inside and QCoro tasks start at once, so the entry is in handed by the
    // time the call returns.
    return [this](ui::ProductSelectionAction result) -> QCoro::Task<void> {
      Handed h{result.action, std::nullopt, result.newProduct};
      if (result.diff) h.diff = *result.diff;
      handed.push_back(h);
      co_return;
    };
  }

  ui::ProductDetailsSelectionWidget* show(ui::ProductDetailsSelectionWidget* made) {
    // One selector at a time: a second one left in the window would make lookups by name
    // ambiguous. Deleting the initial null is harmless, and Qt takes a deleted widget out of its
    // layout.
    delete selector;
    selector = made;
    window->layout()->addWidget(selector);
    window->show();
    settle();
    return selector;
  }
  ui::ProductDetailsSelectionWidget* showCurrent(const std::shared_ptr<sales::Product>& product) {
    return show(new ui::ProductDetailsSelectionWidget(*state, product, recorder(), window.get()));
  }
  void settle() {
    // The order matters: pending events run first, then the refresh rebuilds the view, then its
    // own events run.
    pumpEvents(std::chrono::milliseconds(10));
    selector->refreshNow();
    pumpEvents();
    // Deferred deletes are sent explicitly because ordinary event processing may leave them
    // waiting, and findChild would still find an old row under the same name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the rows replaced go
  }
  template <typename T = QWidget>
  T* find(const QString& name) const {
    return selector->findChild<T*>(name);
  }
  // Taps a control by its object name and lets the view repaint.
  void tap(const QString& name) {
    QWidget* w = find(name);
    // A failed assert leaves only this method; the calling test goes on.
    ASSERT_NE(w, nullptr) << name.toStdString();
    ASSERT_TRUE(w->isVisible()) << name.toStdString();
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    settle();
  }
  bool enabled(const QString& name) const {
    // False for a control that does not exist as well as for a disabled one, so a mistyped name
    // looks like a disabled button.
    QWidget* w = find(name);
    return w && w->isEnabled();
  }
  QString text(const QString& name) const {
    auto* l = find<QLabel>(name);
    // Likewise empty both for an empty label and for no label of that name.
    return l ? l->text() : QString();
  }
  void shot(const char* name) { saveScreenshot(window.get(), QString::fromLatin1(name)); }

  std::shared_ptr<sales::Discount> tenOff;
  std::shared_ptr<sales::Discount> surcharge;
  std::shared_ptr<sales::Product> steak;
  std::shared_ptr<sales::Product> certificate;
  std::unique_ptr<QWidget> window;
  ui::ProductDetailsSelectionWidget* selector = nullptr;
  std::vector<Handed> handed;
};

}  // namespace zelmora::testing
