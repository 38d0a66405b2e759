#pragma once
// The EGAIS write-offs page the settings card "СПИСАНИЯ ЕГАИС" opens: the
// title bar with the plus that starts a new act, the list, the date bar over
// it and, only while a staff token is stored, the bottom bar with the
// organization choice.

#include "screens/egais/egais_list_page.h"

namespace zelmora::ui {

class EgaisWriteoffsList;

class EgaisWriteoffsPage final : public EgaisListPage {
  Q_OBJECT

 public:
  explicit EgaisWriteoffsPage(AppStateModel& model, QWidget* parent = nullptr);
  ~EgaisWriteoffsPage() override;
  EgaisWriteoffsList* list() const;
  QWidget* addButton() const { return _add; }
  // The plus: the act setup page, which reloads the list once an act is filed.
  void openSetup();

 protected:
  QString title() const override;
  void reloadList() override;

 private:
  QPointer<EgaisWriteoffsList> _list;
  QWidget* _add = nullptr;
};

}  // namespace zelmora::ui
