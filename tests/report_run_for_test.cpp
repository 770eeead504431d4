// The report program as the whole-program tests install it in place of help/mirvex002: the real
// program with its catalogue, whose print dialog is answered with the PDF file "printed.pdf" in
// the root folder. What the run ended with goes beside it into "printed.run": the exit code on the
// first line, then each message the run showed on a line of its own.

#include <QApplication>

#include <fstream>
#include <string>

#include "platform/gui/application.h"
#include "platform/gui/scripted_host.h"
#include "platform/paths/paths.h"
#include "report/app/catalog.h"
#include "report/shell/mirvex_app.h"

int main(int argc, char** argv) {
    const std::unique_ptr<QApplication> qt = gui::MakeApplication(argc, argv);
    gui::ScriptedHost host;
    gui::ScopedHost scoped(host);
    host.QueuePrint({gui::ScriptedHost::PrintAnswer::Kind::Pdf, RootFolder() + "/printed.pdf"});
    CMirvexApp app(argc > 0 ? argv[0] : "mirvex", MirvexCatalog());
    const int exitCode = app.Run();
    // Written whole under another name first: the test waits for the file to appear.
    const std::string result = RootFolder() + "/printed.run";
    {
        std::ofstream out(result + ".new");
        out << exitCode << "\n";
        for (const std::string& text : host.Texts()) {
            out << text << "\n";
        }
    }
    std::rename((result + ".new").c_str(), result.c_str());
    return exitCode;
}
