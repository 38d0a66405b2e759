#pragma once
// Names of the cloud's default reference records (payment methods, units,
// categories) shown in the interface language, whatever language they were
// stored in; any other name is shown as it is.

#include <QString>
#include <QStringView>

#include <optional>

class QObject;

namespace zelmora::l10n {

class AppLocalizations;

// `kind`: "paymentMethod", "measurementItem", "ingredientCategory",
// "transactionCategory", "shipmentCategory" or "writeoffCategory". An absent
// name gives "". The context's catalog is reached only when a default name is found.
QString localizeDefaultName(const QObject* context, const std::optional<QString>& name, QStringView kind);
QString localizeDefaultName(const AppLocalizations& catalog, const std::optional<QString>& name,
                            QStringView kind);

// The catalog key of the default entry (kind, name), or a null QString.
QString defaultNameKey(QStringView kind, QStringView name);
int defaultNameRowCount(QStringView kind);

}  // namespace zelmora::l10n
