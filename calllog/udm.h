#pragma once
// The data module: the database connection, the client settings and the table
// components over the eleven tables of the data folder, each with its data source.
// Every window reaches the data through the one instance `dm`.
#include <QObject>
#include <vector>

#include "dataset/connection.h"
#include "dataset/datasource.h"
#include "dataset/settings.h"
#include "dataset/tablecomponent.h"

using velmor::data::DataSource;
using velmor::data::TableComponent;

class Tdm : public QObject {
  Q_OBJECT

 public:
  explicit Tdm(QObject* parent = nullptr);
  ~Tdm() override;  // closes every table, then the connection

  velmor::data::Connection AdsConnection1;
  velmor::data::ClientSettings& AdsSettings;

  TableComponent dbcalls{AdsConnection1, "dbcalls"};
  TableComponent dbwrkfollowups{AdsConnection1, "dbwrkfollowups"};
  TableComponent dbstat{AdsConnection1, "dbstat"};
  TableComponent dbregs{AdsConnection1, "dbregs"};
  TableComponent dbname{AdsConnection1, "dbname"};
  TableComponent dbnamesbyCompany{AdsConnection1, "dbnamesbyCompany"};
  TableComponent dbnamesbyPhone{AdsConnection1, "dbnamesbyPhone"};
  TableComponent dbresp{AdsConnection1, "dbresp"};
  TableComponent dbtask{AdsConnection1, "dbtask"};
  TableComponent dbusers{AdsConnection1, "dbusers"};
  TableComponent dbfolu{AdsConnection1, "dbfolu"};
  TableComponent dbsys{AdsConnection1, "dbsys"};
  TableComponent dbareac{AdsConnection1, "dbareac"};
  TableComponent dbmask{AdsConnection1, "dbmask"};

  DataSource dscalls{&dbcalls};
  DataSource dswrkfollowups{&dbwrkfollowups};
  DataSource dsstat{&dbstat};
  DataSource dsregs{&dbregs};
  DataSource dsname{&dbname};
  DataSource dsnamesbyCompany{&dbnamesbyCompany};
  DataSource dsnamesbyPhone{&dbnamesbyPhone};
  DataSource dsresp{&dbresp};
  DataSource dstask{&dbtask};
  DataSource dsusers{&dbusers};
  DataSource dsfolu{&dbfolu};
  DataSource dssys{&dbsys};
  DataSource dsareac{&dbareac};
  DataSource dsmask{&dbmask};

  // Every table component, in declaration order.
  std::vector<TableComponent*> tables();

  void dbcallsNewRecord(TableComponent& sender);
  void dbnameNewRecord(TableComponent& sender);
  void dscallsUpdateData(DataSource& sender);

 private:
  void defineTables();
  void bindEvents();
};

extern Tdm* dm;

// The open-follow-up label text: the count followed by "  Open Follow Up(s)".
QString openFollowUpsText(int count);
