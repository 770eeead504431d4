#include "schema/testing/two_clients.h"

#include <sys/wait.h>
#include <unistd.h>

#include "common/db_core.h"

namespace schema::testing {

std::vector<std::string> RunTwoClients(const std::function<std::shared_ptr<sql::Session>()>& open,
                                       const std::function<void(int client, DbConnection* conn, const EmitLine& emit)>& work) {
    int pipes[2][2];
    pid_t children[2] = {-1, -1};
    std::vector<std::string> lines;
    for (int c = 0; c < 2; ++c) {
        if (pipe(pipes[c]) != 0) {
            return {"pipe failed"};
        }
        children[c] = fork();
        if (children[c] < 0) {
            return {"fork failed"};
        }
        if (children[c] == 0) {
            close(pipes[c][0]);
            std::shared_ptr<sql::Session> own = open();
            DbConnection mine{};
            if (own) {
                SqlAttachSession(&mine, own);
            }
            const int out = pipes[c][1];
            work(c, &mine, [out](const std::string& line) {
                const std::string text = line + "\n";
                if (write(out, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
                    _exit(1);
                }
            });
            _exit(0);
        }
        close(pipes[c][1]);
    }
    for (auto& p : pipes) {
        std::string text;
        char buf[256];
        for (ssize_t n; (n = read(p[0], buf, sizeof buf)) > 0;) {
            text.append(buf, static_cast<size_t>(n));
        }
        close(p[0]);
        for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            lines.push_back(text.substr(start, end - start));
        }
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            lines.emplace_back("child failed");
        }
    }
    return lines;
}

}  // namespace schema::testing
