#pragma once
// The incoming EGAIS waybills page the settings card "НАКЛАДНЫЕ ЕГАИС"
// opens: the title bar, the list, the date bar over it and, only while a
// staff token is stored, the bottom bar with the organization choice.

#include "screens/egais/egais_list_page.h"

namespace zelmora::ui {

class EgaisTTNsList;

class EgaisTTNsPage final : public EgaisListPage {
  Q_OBJECT

 public:
  explicit EgaisTTNsPage(AppStateModel& model, QWidget* parent = nullptr);
  ~EgaisTTNsPage() override;
  EgaisTTNsList* list() const;

 protected:
  QString title() const override;
  void reloadList() override;

 private:
  QPointer<EgaisTTNsList> _list;
};

}  // namespace zelmora::ui
