/*
 * Builds the response maintenance window on the shared list dialog, bound to dm->dsresp, with one
 * grid column and one editor over RResp; no sort and no Enter handler are set here. The menu's New
 * and Delete get their own handlers, which insert and delete as the navigator's insert does, and
 * each show moves to the first row. The explicit template argument is needed because nullptr
 * cannot be deduced as a member pointer.
 */
#include "uresp.h"

#include "udm.h"

Tfmresp* fmresp = nullptr;

Tfmresp::Tfmresp(QWidget* parent)
    : ListDialog("fmresp", {"Response Maintenance", "New Response", "Delete Response"}, {382, 503},
                 &dm->dsresp, parent) {
  mnuNew->setObjectName("NewRegardingDescription1");
  mnuDelete->setObjectName("DeleteDescription1");
  mnuAbout->setObjectName("About1_OLD_OLD");
  setColumns({{"Responses", "RResp", 100}});
  eResponse = addField("Response:", "eResponse", "RResp", 280);
  setTabChain(usualTabChain());

  // The navigator's delete keeps its own action, which asks "Delete record?".
  bindHandlers<Tfmresp>(this, &Tfmresp::btnCloseClick, &Tfmresp::NewRegardingDescription1Click,
                        &Tfmresp::DeleteDescription1Click, &Tfmresp::DBAdvNavigator1BtnInsert, nullptr,
                        &Tfmresp::Help2Click, &Tfmresp::About1_OLD_OLDClick);
  bindShow(this, &Tfmresp::FormShow);
}

void Tfmresp::btnCloseClick() { closePostingChanges(); }
void Tfmresp::NewRegardingDescription1Click() { insertRow(); }
void Tfmresp::DBAdvNavigator1BtnInsert() { insertRow(); }
void Tfmresp::DeleteDescription1Click() { deleteRow(); }
void Tfmresp::Help2Click() { showHelp(); }
void Tfmresp::About1_OLD_OLDClick() { showAbout(); }
void Tfmresp::FormShow() { moveToFirstRow(); }
