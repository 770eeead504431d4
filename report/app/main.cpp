// The report program Mirvex: serves one report request of its program code and ends.

#include <QApplication>

#include "common/db_core.h"
#include "platform/gui/application.h"
#include "report/app/catalog.h"
#include "report/shell/mirvex_app.h"
#include "schema/schema.h"

int main(int argc, char** argv) {
    const std::unique_ptr<QApplication> qt = gui::MakeApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mirvex"));
    SqlSetConnectUpkeep(schema::KeepIndexesCurrent, schema::IndexUpkeepMark(), schema::PlanIndexUpkeep);
    CMirvexApp app(argc > 0 ? argv[0] : "mirvex", MirvexCatalog());
    return app.Run();
}
