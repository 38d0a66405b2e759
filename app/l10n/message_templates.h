#pragma once
// Templates that recognise the Russian form of a parameterised system message
// ("Выплата {0}{1} из кассы") and rebuild it in the interface language with the
// variable parts carried over unchanged.
//
// A template is anchored at both ends of the whole text; each group is lazy and
// takes in line breaks. Matching walks the literal pieces left to right (each
// found at its first occurrence from which the rest still fits), so it costs
// one pass over the text per template, whatever the text holds.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace zelmora::l10n {

class AppLocalizations;

// Templates in the order they are tried: longest literal text first.
int messageTemplateCount();
// The catalog key a template rebuilds, e.g. "terminald4012bbd95".
QString messageTemplateKey(int index);
// The Russian wording the template recognises, each group written as "{N}".
QString messageTemplateSource(int index);

// The groups of `text` under template `index`, or nullopt when it does not fit.
std::optional<QStringList> matchMessageTemplate(int index, QStringView text);

struct TemplateMatch {
  int index = -1;
  QStringList groups;
};
// The first template that fits `text`.
std::optional<TemplateMatch> findMessageTemplate(QStringView text);

// The text rebuilt by the first fitting template in `catalog`, or nullopt.
std::optional<QString> applyMessageTemplates(const AppLocalizations& catalog, QStringView text);

}  // namespace zelmora::l10n
