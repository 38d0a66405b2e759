#pragma once
// The stack of layers inside the main window. Everything on screen is an entry
// of one host: pages lie at the bottom, dialogs and sheets above them, the
// on-screen keyboard above everything. Entries are child widgets of the host,
// kept in layer order (within a layer, later entries lie above earlier ones).
//
// Usage:
//   auto* host = new OverlayHost(mainWindow);       // fills its parent
//   host->insert(panel, OverlayLayer::Keyboard, OverlayPlacement::Manual);
//   ...                                             // the owner moves/animates `panel`
//   host->remove(panel);                            // or just delete it
// `insert` re-parents the entry to the host; the host never deletes entries:
// whoever inserted one deletes it (a deleted entry leaves the host by itself).
// Placement::Fill keeps the entry at the host's full size, Bottom keeps it at
// full width on the bottom edge at its sizeHint height, Manual leaves the
// geometry to the owner. OverlayHost::of(widget) finds a widget's host.

#include <QList>
#include <QWidget>

namespace zelmora::ui {

enum class OverlayLayer { Pages = 0, Modal = 1, Keyboard = 2 };
enum class OverlayPlacement { Fill, Bottom, Manual };

class OverlayHost final : public QWidget {
  Q_OBJECT

 public:
  // Fills `parent` (when given) and follows its size.
  explicit OverlayHost(QWidget* parent = nullptr);
  ~OverlayHost() override;

  void insert(QWidget* entry, OverlayLayer layer, OverlayPlacement placement = OverlayPlacement::Fill);
  // Takes the entry out (it stays a hidden child of the host until its owner deletes or re-parents it).
  void remove(QWidget* entry);
  bool contains(const QWidget* entry) const;
  QList<QWidget*> entries(OverlayLayer layer) const;
  // Entries from bottom to top.
  QList<QWidget*> allEntries() const;
  // Re-applies the placement of an entry (say after its size hint changed).
  void relayout(QWidget* entry);

  // The nearest host above `widget` (the widget itself when it is a host); the
  // first host created when `widget` is null or sits in none.
  static OverlayHost* of(const QWidget* widget);
  // The first host created that still exists (the main window's).
  static OverlayHost* primary();

 Q_SIGNALS:
  void entriesChanged();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Entry {
    QWidget* widget;
    OverlayLayer layer;
    OverlayPlacement placement;
  };
  void restack();
  void place(const Entry& entry);
  void forget(QObject* object);
  QList<Entry> _entries;  // bottom to top
};

}  // namespace zelmora::ui
