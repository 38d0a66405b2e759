#pragma once
// The write-offs page's parts: the strip of item cards (one card per item of
// every write-off, 140 pixels wide, built as the strip scrolls to them), and
// the green statistics card with the losses per name and their total.

#include "records/writeoff.h"
#include "state/app_state_model_fwd.h"
#include "utils/json.h"

#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;

namespace zelmora::ui {

class LoadingWidget;

using WriteoffPtr = std::shared_ptr<stock::Writeoff>;
using OpenWriteoff = std::function<void(const WriteoffPtr&)>;

// The speech-bubble button that opens a write-off's detail sheet.
class WriteoffCommentButton final : public QPushButton {
  Q_OBJECT

 public:
  WriteoffCommentButton(const QColor& color, bool shadow, QWidget* parent = nullptr);
  const QColor& color() const { return _color; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor _color;
  bool _shadow;
};

class WriteoffItemCard final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int width = 140;
  static constexpr int height = 280;
  static constexpr int photoSide = 140;

  WriteoffItemCard(AppStateModel& model, WriteoffPtr writeoff, const Json& item, OpenWriteoff open,
                   QWidget* parent = nullptr);

  const WriteoffPtr& writeoff() const { return _writeoff; }
  const QString& nameText() const { return _name; }
  const QString& quantityText() const { return _quantity; }
  const QString& dateText() const { return _date; }
  // The photo layout: the write-off has an image link (maybe empty).
  bool photoLayout() const { return _photoLayout; }
  WriteoffCommentButton* commentButton() const { return _comment; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void paintPhoto(QPainter& p, const QRectF& box);

  WriteoffPtr _writeoff;
  QString _name;
  QString _quantity;
  QString _date;
  QString _url;
  bool _photoLayout = false;
  WriteoffCommentButton* _comment = nullptr;
  QMetaObject::Connection _photoReady;
};

// A horizontal strip of the cards; cards are made as they come within reach.
class WriteoffsStrip final : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr int areaHeight = 300;
  static constexpr int spacing = 10;
  static constexpr int margin = 12;
  static constexpr int buildAheadPx = 600;

  WriteoffsStrip(AppStateModel& model, OpenWriteoff open, QWidget* parent = nullptr);

  // Replaces the cards: one per item of every write-off, in order.
  void setWriteoffs(const stock::WriteoffList& writeoffs);
  void setLoading(bool loading);
  int cardCount() const { return int(_entries.size()); }
  // The cards made so far, in strip order.
  std::vector<WriteoffItemCard*> builtCards() const;
  QLabel* emptyLabel() const { return _empty; }
  LoadingWidget* loadingIndicator() const { return _loading; }
  void buildVisible();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Entry {
    WriteoffPtr writeoff;
    const Json* item;
    QPointer<WriteoffItemCard> card;
  };
  void place();

  AppStateModel& _model;
  OpenWriteoff _open;
  QWidget* _content = nullptr;
  QLabel* _empty = nullptr;
  LoadingWidget* _loading = nullptr;
  stock::WriteoffList _writeoffs;  // keeps the items the entries point at
  std::vector<Entry> _entries;
  std::size_t _built = 0;
  bool _isLoading = false;
};

// The statistics card: "Название | Кол-во | Потери" in 3 : 1 : 1, one row per
// grouped name, "Итого" with the total in bold; or the empty text.
class WriteoffsStatsCard final : public QWidget {
  Q_OBJECT

 public:
  struct Row {
    QString name;
    QString count;
    QString losses;
  };

  explicit WriteoffsStatsCard(QWidget* parent = nullptr);

  // `grouped` in its order; losses by `retailPrices`; the total in `currencyCode`.
  void setStatistics(const Json& grouped, bool retailPrices, const QString& currencyCode);
  bool isEmptyCard() const { return _rows.empty(); }
  const std::vector<Row>& rows() const { return _rows; }
  const QString& totalText() const { return _total; }
  QString emptyText() const;
  // Header captions as shown.
  QStringList headerTexts() const;
  // Where a cell is drawn at the card's width: row 0 the header, then the entries, then the total.
  QRectF cell(std::size_t row, int column) const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override { return {400, heightForWidth(400)}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Laid {
    std::vector<QRectF> cells;  // three per row: the header, the rows, the total
    int height = 0;
  };
  Laid layOut(int width) const;

  std::vector<Row> _rows;
  QString _total;
  mutable int _laidWidth = -1;
  mutable Laid _laid;
};

}  // namespace zelmora::ui
