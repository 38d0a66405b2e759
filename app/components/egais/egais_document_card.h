#pragma once
// The expandable card of an EGAIS document (an incoming waybill or a
// write-off act): the status header, the amount strip, the facts, the error
// and, expanded, the document's rows. It keeps no state: the list item that
// shows it owns the expanded mark and builds the card anew.

#include "components/stock/stock_document_card.h"
#include "state/app_state_model_fwd.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace zelmora::ui {

// A label in small grey type over its value in semi-bold.
class EgaisFact final : public QWidget {
  Q_OBJECT

 public:
  EgaisFact(QString label, QString value, QWidget* parent = nullptr);
  QString label() const { return _label; }
  QString value() const { return _value; }

 private:
  QString _label;
  QString _value;
};

// One document line: an optional bottle glyph, the name with its quantity,
// a note, the price line and rows under it.
class EgaisDocumentItem final : public QWidget {
  Q_OBJECT

 public:
  struct Fields {
    QString name;
    QString quantity;
    std::optional<QString> note;
    std::optional<double> price;
    std::optional<double> total;
    QWidget* bottle = nullptr;              // taken over
    std::vector<QWidget*> children;         // taken over
  };
  EgaisDocumentItem(const AppStateModel& model, Fields fields, QWidget* parent = nullptr);
  QLabel* nameLabel() const { return _name; }
  QLabel* priceLabel() const { return _price; }
  QLabel* totalLabel() const { return _total; }
  QLabel* noteLabel() const { return _note; }

 private:
  QLabel* _name = nullptr;
  QLabel* _price = nullptr;
  QLabel* _total = nullptr;
  QLabel* _note = nullptr;
};

class EgaisDocumentCard final : public StockCardShell {
  Q_OBJECT

 public:
  struct Fields {
    QString title;
    QString statusLabel;  // in the interface language
    QString status;       // the cloud's code: tone and icon
    std::optional<QString> marker;
    StockGlyph markerIcon = StockGlyph::Document;
    std::optional<QString> error;
    std::optional<double> amount;
    bool expanded = false;
    std::function<void()> onToggle;
    std::vector<EgaisFact*> facts;  // taken over
    std::vector<QWidget*> items;    // taken over; shown only when expanded
  };
  EgaisDocumentCard(const AppStateModel& model, Fields fields, QWidget* parent = nullptr);

  StockDocumentHeader* header() const { return _header; }
  QLabel* statusLabel() const { return _status; }
  QLabel* markerLabel() const { return _marker; }
  QLabel* amountLabel() const { return _amount; }
  QLabel* errorLabel() const { return _error; }
  const std::vector<EgaisFact*>& facts() const { return _facts; }
  bool hasItems() const { return _itemsShown; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  StockDocumentHeader* _header = nullptr;
  QLabel* _status = nullptr;
  QLabel* _marker = nullptr;
  QLabel* _amount = nullptr;
  QLabel* _error = nullptr;
  std::vector<EgaisFact*> _facts;
  std::function<void()> _onToggle;
  bool _itemsShown = false;
  bool _headerPressed = false;
};

// Puts a card made of `fields` in `item`'s layout in place of `old` (none at
// first), which goes once the event loop turns; returns the new card.
EgaisDocumentCard* replaceEgaisDocumentCard(EgaisDocumentCard* old, const AppStateModel& model,
                                            EgaisDocumentCard::Fields fields, QWidget* item);

}  // namespace zelmora::ui
