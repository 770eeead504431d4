/*
 * Runs one piece of work in two child processes and turns what they wrote into a single list of
 * lines. Each child writes to the descriptor that RunChildren gives it; afterwards the parent
 * splits each run's output at the newlines, in the order of the runs, and puts the failure lines
 * after all the text.
 */
#include "schema/testing/two_clients.h"

#include <unistd.h>

#include "schema/testing/kill_test.h"

namespace schema::testing {

std::vector<std::string> RunTwoClients(const std::function<std::shared_ptr<sql::Session>()>& open,
                                       const std::function<void(int client, DbConnection* conn, const EmitLine& emit)>& work) {
    const std::vector<ChildRun> runs = RunChildren(2, open, [&](int client, DbConnection* conn, int out) {
        work(client, conn, [out](const std::string& line) {
            const std::string text = line + "\n";
            // A failed or partial write ends the child at once with status 1, which the parent
            // turns into a failure line.
            if (write(out, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
                _exit(1);
            }
        });
    });
    std::vector<std::string> lines;
    for (const ChildRun& run : runs) {
        const std::string& text = run.output;
        // Text after the last newline is dropped: "a\nb" yields only "a".
        for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            lines.push_back(text.substr(start, end - start));
        }
    }
    for (const ChildRun& run : runs) {
        if (run.exitStatus != 0) {
            lines.emplace_back("child failed");
        }
    }
    // A missing run leaves no exit status to look at, so it is told here, with one line however
    // many are missing.
    if (runs.size() < 2) {
        lines.emplace_back("child failed");
    }
    return lines;
}

}  // namespace schema::testing
