/*
 * Runs pdftotext as a child process and returns its standard output.
 */
#include "platform/print/testing/pdf_text.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace print_testing {

std::string PdfText(const std::string& path) {
    QProcess run;
    run.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QString::fromStdString(path), QStringLiteral("-")});
    // waitForFinished is also false when the program could not be started.
    if (!run.waitForFinished(30000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
        return {};
    }
    return run.readAllStandardOutput().toStdString();
}

}  // namespace print_testing
