#pragma once
// One table tile of the floor plan: the table's texture and name, the total,
// guests and waiter of the open check at it, and the mark of its next
// reservation. A tap selects the table (and its check where the staff member
// may take it); a press of 500 ms lifts the tile, and the drop stores the new
// position and sends it to the cloud.
//
// The tile repaints only when what it shows changes (`setFacts`); its
// texture image comes from the shared texture cache and is fetched again
// only when the asset or the pixel size changes.

#include "records/sales_fwd.h"
#include "screens/orders/table_tile_facts.h"
#include "state/app_state_model_fwd.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

namespace zelmora::ui {

class LongPressDrag;

class GuestTableWidget final : public QWidget {
  Q_OBJECT

 public:
  using TablePtr = std::shared_ptr<sales::GuestTable>;
  struct Callbacks {
    std::function<void()> dragStarted;
    std::function<void()> dragEnded;  // after the position was stored
    std::function<void(const TablePtr&)> tapped;
    std::function<void(const QString& reservationId)> markTapped;
  };

  GuestTableWidget(AppStateModel& model, TablePtr table, TableTileFacts facts, Callbacks callbacks,
                   QWidget* parent = nullptr);
  ~GuestTableWidget() override;

  const TablePtr& table() const { return _table; }
  // A fresh copy of the same table (a reload); moves the tile when its position changed.
  void setTable(TablePtr table);
  // Repaints only when the facts differ from those shown.
  void setFacts(const TableTileFacts& facts);
  const TableTileFacts& facts() const { return _facts; }

  // Where the visible table starts inside the tile.
  QPoint tableOffset() const;
  QRectF tableRect() const;
  // Places the tile in its stack at the table's position.
  void place();
  QRectF markRect() const;
  QString markTooltip() const;
  QRectF badgeRect() const;
  QString badgeLabel() const;
  LongPressDrag* drag() const { return _drag; }
  bool lifted() const { return _lifted; }

  // Repaints asked for (update() calls) and texture fetches from the cache.
  int repaintRequests() const { return _repaintRequests; }
  int textureFetches() const { return _textureFetches; }
  // The picture the drag shows (grey shadow).
  QPixmap feedbackPixmap();
  // Paints the tile into `painter` at its own origin.
  void paintTile(QPainter& painter, bool feedback);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void resizeToFacts();
  const QImage& texture();
  void onTap();
  void onDragEnded(QPoint globalTopLeft);

  AppStateModel& _model;
  TablePtr _table;
  TableTileFacts _facts;
  Callbacks _callbacks;
  LongPressDrag* _drag;
  bool _lifted = false;
  QImage _texture;
  QString _textureAsset;
  QSize _texturePixels;
  int _repaintRequests = 0;
  int _textureFetches = 0;
};

}  // namespace zelmora::ui
