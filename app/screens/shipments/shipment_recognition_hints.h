#pragma once
// The hint pills of a shipment line that came from document recognition:
// where its name came from, the alias the cloud says it learnt, and the alias
// it will learn when the line is saved with another ingredient than the one
// recognised. Nothing at all for a line typed by hand.

#include "state/app_state_model_fwd.h"
#include "utils/json.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace zelmora::ui {

// The pills' colours: neutral (the source) and alias.
namespace shipment_pills {
inline const QColor neutralFill = QColor::fromRgba(0xFFEEF3F0);
inline const QColor neutralBorder = QColor::fromRgba(0xFFC9D6CE);
inline const QColor neutralText = QColor::fromRgba(0xFF4F6358);
inline const QColor neutralFillDark = QColor::fromRgba(0xFF26302B);
inline const QColor neutralBorderDark = QColor::fromRgba(0xFF3F4D45);
inline const QColor neutralTextDark = QColor::fromRgba(0xFFB8C7BE);
inline const QColor aliasFill = QColor::fromRgba(0xFFE8F1FD);
inline const QColor aliasBorder = QColor::fromRgba(0xFFB9D3F7);
inline const QColor aliasText = QColor::fromRgba(0xFF1A4E9C);
inline const QColor aliasFillDark = QColor::fromRgba(0xFF15263D);
inline const QColor aliasBorderDark = QColor::fromRgba(0xFF28466E);
inline const QColor aliasTextDark = QColor::fromRgba(0xFF9CC3F5);
}  // namespace shipment_pills

class ShipmentRecognitionHints final : public QWidget {
  Q_OBJECT

 public:
  enum class PillKind { Source, Alias, PendingAlias };
  struct Pill {
    PillKind kind;
    QString text;
    bool operator==(const Pill&) const = default;
  };

  // The pills of `line` in their order, texts in the interface language of `context`.
  static std::vector<Pill> pills(const AppStateModel& model, const QObject* context, const Json& line,
                                 const std::optional<QString>& recognitionOperationId);

  ShipmentRecognitionHints(const AppStateModel& model, const Json& line,
                           const std::optional<QString>& recognitionOperationId, QWidget* parent = nullptr);
  QStringList texts() const { return _texts; }
  bool isEmpty() const { return _texts.isEmpty(); }

 private:
  QStringList _texts;
};

}  // namespace zelmora::ui
