/*
 * Makes a throwaway PostgreSQL server for a test and steers it. The constructor runs the cluster
 * script and takes the folder and connection string from what it prints; the destructor gives that
 * folder back to the script to stop the server. Restart, Stop and Start run pg_ctl on the same
 * folder through ControlTestCluster.
 */
#include "platform/sql/testing/own_server.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace sql::testing {
namespace {

// The command's output and exit status, run by the shell.
int Run(const std::string& command, std::string* output) {
    output->clear();
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        *output = "cannot run: " + command;
        return -1;
    }
    std::array<char, 512> chunk{};
    while (std::fgets(chunk.data(), static_cast<int>(chunk.size()), pipe) != nullptr) {
        *output += chunk.data();
    }
    // This is the wait status, not the plain exit code, so callers compare it with 0 alone. A
    // command the shell cannot find also ends here, as a status other than 0 with the shell's
    // message in the output.
    return ::pclose(pipe);
}

// pg_ctl of the newest server installed, as the cluster script chooses it.
std::string PgCtl() {
    std::string newest;
    std::error_code ec;
    // With the error code a missing directory gives an empty loop, and so "", instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
        const std::string bin = (entry.path() / "bin" / "pg_ctl").string();
        if (std::filesystem::exists(bin) && bin > newest) {
            newest = bin;
        }
    }
    return newest;
}

}  // namespace

OwnServer::OwnServer() {
    const char* shared = std::getenv("BROVAN_TEST_PG");
    // The variable only tells that PostgreSQL tests are wanted here; its value is not used for the
    // new server.
    if (shared == nullptr || shared[0] == '\0') {
        why_ = "BROVAN_TEST_PG is not set";
        return;
    }
    std::string output;
    if (Run(BROVAN_PG_TEST_CLUSTER, &output) != 0) {
        why_ = "pg-test-cluster: " + output;
        return;
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) {
        output.pop_back();
    }
    const size_t bar = output.rfind('|');
    const size_t line = output.rfind('\n', bar);
    if (bar == std::string::npos) {
        why_ = "pg-test-cluster: " + output;
        return;
    }
    // The folder runs from the start of the bar's line up to the bar, so lines printed earlier do
    // no harm. For "note\n/tmp/pg|host=/tmp/pg" line is 4 and bar 12: 7 characters from position 5
    // give "/tmp/pg", and the rest is the connection string.
    folder_ = output.substr(line == std::string::npos ? 0 : line + 1, bar - (line == std::string::npos ? 0 : line + 1));
    conninfo_ = output.substr(bar + 1);
}

OwnServer::~OwnServer() {
    // Empty when the constructor gave up, and then there is nothing to stop.
    if (!folder_.empty()) {
        std::string output;
        Run(std::string(BROVAN_PG_TEST_CLUSTER) + " stop " + folder_, &output);
    }
}

bool OwnServer::Restart(std::string* why) const {
    return ControlTestCluster(folder_, "restart -m fast", why);
}

bool OwnServer::Stop(std::string* why) const {
    return ControlTestCluster(folder_, "stop -m fast", why);
}

// A restart of a stopped server starts it with the options it last ran with (postmaster.opts).
bool OwnServer::Start(std::string* why) const {
    return ControlTestCluster(folder_, "restart", why);
}

std::string TestClusterFolder(const std::string& conninfo) {
    std::istringstream words(conninfo);
    std::string word;
    while (words >> word) {
        if (word.rfind("host=", 0) == 0) {
            const std::string folder = word.substr(5);
            // The server writes postmaster.opts when it starts and leaves it there when it stops,
            // so a stopped cluster is still recognised.
            return std::filesystem::exists(folder + "/data/postmaster.opts") ? folder : std::string();
        }
    }
    return std::string();
}

bool ControlTestCluster(const std::string& folder, const std::string& action, std::string* why) {
    // The server never runs as root: the cluster script makes it the postgres user's then.
    const std::string owner = ::geteuid() == 0 ? "runuser -u postgres -- " : "";
    std::string output;
    // The log file matters beyond its content: a server started without it would inherit the pipe
    // that Run reads and hold it open, and Run would wait for its end as long as the server lives.
    const int status =
        Run(owner + PgCtl() + " -D " + folder + "/data -l " + folder + "/server.log " + action + " -w", &output);
    if (why != nullptr) {
        *why = output;
    }
    return status == 0;
}

}  // namespace sql::testing
