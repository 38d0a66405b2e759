/*
 * Works out which recognition pills a shipment line deserves and draws them as small coloured
 * labels. The static pills() reads the line's JSON and decides kinds, order and texts without
 * making a widget, so the rules can be used apart from the drawing. The constructor turns its
 * result into labels in a wrapping flow and records their texts. A missing or mistyped JSON member
 * counts as absent, so an odd line yields fewer pills rather than an error.
 */
#include "screens/shipments/shipment_recognition_hints.h"

#include "components/flow_layout.h"
#include "components/stock/stock_document_card.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "records/ingredient.h"
#include "state/app_state_model.h"

#include <nlohmann/json.hpp>

#include <QLabel>

namespace zelmora::ui {

namespace {

const Json* hintMember(const Json& line, const char* key) {
  return line.is_object() ? json::member(line, key) : nullptr;
}

// Missing, null and non-string members all come back as an empty string, so the callers need just
// one emptiness test.
QString hintText(const Json& line, const char* key) {
  const Json* v = hintMember(line, key);
  return v && v->is_string() ? qs(v->get<std::string>()) : QString();
}

// Accepts whole JSON numbers alone: 2 passes, while 2.0 and "2" do not.
bool hintIsInteger(const Json& line, const char* key) {
  const Json* v = hintMember(line, key);
  return v && v->is_number_integer();
}

QString hintCss(const QColor& c) { return c.name(QColor::HexArgb); }

}  // namespace

std::vector<ShipmentRecognitionHints::Pill> ShipmentRecognitionHints::pills(
    const AppStateModel& model, const QObject* context, const Json& line,
    const std::optional<QString>& recognitionOperationId) {
  std::vector<Pill> out;
  const auto& t = l10n::l10n(context);
  const QString originalName = hintText(line, "originalName");
  const QString ingredientId = hintText(line, "ingredientId");
  if (!originalName.isEmpty()) {
    // A line with a source index and no ingredient yet was merely read from the document. Once
    // ingredientId is filled, the same originalName is shown as what the ingredient was matched
    // from.
    const QString label = hintIsInteger(line, "recognitionSourceIndex") && ingredientId.isEmpty()
                              ? t.terminalada9e7e250()   // "распознано"
                              : t.terminal7336b2311f();  // "сопоставлено из"
    out.push_back({PillKind::Source, label + QStringLiteral(": ") + originalName});
  }
  if (const Json* synonym = hintMember(line, "recognitionSynonym"); synonym && synonym->is_object()) {
    const Json* added = json::member(*synonym, "added");
    const QString addedText = added && added->is_boolean() && added->get<bool>()
                                  ? t.terminal61ba329caa()   // "добавлен"
                                  : t.terminalfb09086e3c();  // "уже был добавлен"
    out.push_back({PillKind::Alias, t.terminalefbc80d759(hintText(*synonym, "ingredientName"), addedText,  // "К {0} {1} синоним: {2}"
                                                         hintText(*synonym, "synonym"))});
  }
  const QString matchingName = hintText(line, "matchingName").trimmed();
  // The alias is still to come only if the chosen ingredient differs from the recognised one. With
  // ingredientId "a" and recognizedIngredientId "b" the pill appears; with "a" in both it does
  // not. A missing recognizedIngredientId reads as empty, which differs from any chosen id, so the
  // pill appears then too.
  if (recognitionOperationId && !recognitionOperationId->isEmpty() &&
      (hintIsInteger(line, "recognitionIngredientIndex") || hintIsInteger(line, "recognitionSourceIndex")) &&
      !originalName.trimmed().isEmpty() && !matchingName.isEmpty() && !ingredientId.isEmpty() &&
      ingredientId != hintText(line, "recognizedIngredientId")) {
    QString name = hintText(line, "ingredientName");
    if (name.isEmpty()) {
      // The line's own name wins; the model is asked just when the line carries none.
      if (const auto ingredient = model.getIngredientById(ingredientId)) name = ingredient->name;
    }
    out.push_back({PillKind::PendingAlias, t.terminale5a0086ef5(name, matchingName)});  // "К {0} будет добавлен синоним: {1}"
  }
  return out;
}

ShipmentRecognitionHints::ShipmentRecognitionHints(const AppStateModel& model, const Json& line,
                                                   const std::optional<QString>& recognitionOperationId,
                                                   QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("shipmentRecognitionHints"));
  const bool dark = theme::isDarkMode();
  auto* flow = new FlowLayout(this, 4, 4, FlowLayout::ItemHeight::ForWidth);
  namespace p = shipment_pills;
  for (const Pill& pill : pills(model, parentWidget() ? static_cast<const QObject*>(parentWidget()) : this, line,
                                recognitionOperationId)) {
    const bool neutral = pill.kind == PillKind::Source;
    const QColor fill = neutral ? (dark ? p::neutralFillDark : p::neutralFill) : (dark ? p::aliasFillDark : p::aliasFill);
    const QColor border =
        neutral ? (dark ? p::neutralBorderDark : p::neutralBorder) : (dark ? p::aliasBorderDark : p::aliasBorder);
    const QColor ink = neutral ? (dark ? p::neutralTextDark : p::neutralText) : (dark ? p::aliasTextDark : p::aliasText);
    auto* label = new QLabel(pill.text, this);
    label->setObjectName(neutral ? QStringLiteral("shipmentSourcePill") : QStringLiteral("shipmentAliasPill"));
    label->setFont(theme::font(11, QFont::Medium));
    label->setWordWrap(false);  // one line each: the flow wraps the pills, not their words
    label->setStyleSheet(QStringLiteral("QLabel{background:%1;border:1px solid %2;border-radius:9px;color:%3;"
                                        "padding:3px 9px;}")
                             .arg(hintCss(fill), hintCss(border), hintCss(ink)));
    flow->addWidget(label);
    _texts << pill.text;
  }
  // Without pills the widget takes no height, so a line typed by hand shows no gap.
  if (_texts.isEmpty()) {
    setFixedHeight(0);
    hide();
  }
}

}  // namespace zelmora::ui
