// The main program's start, from exec to its login window shown, on an installed database (made as
// a first start makes it, the settings naming it), against a Qt Widgets program that shows one line
// of text in its window, on the same platform (offscreen), in turn round after round. Both programs
// end when their first window is shown (BROVAN_FIRST_WINDOW) and print its title, which tells the
// login window from a message box of a failed start. Goal: the start takes at most 1.1 times the
// window with one line of text, the least a first window with text costs (fonts read and a font
// engine made). Judged on paired rounds: the median of the per-round ratios (login against the
// window of the same round), printed with their middle half and how sure the verdict is. The same
// program's empty window is printed beside it for information. The exit code is not zero when a
// goal is missed or a run did not show its window.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_database.h"
#include "common/registry_settings.h"
#include "common/testing/pg_server.h"
#include "platform/gui/first_window.h"
#include "platform/paths/paths.h"
#include "platform/settings/settings_store.h"

namespace {

constexpr double kGoal = 1.1;
constexpr int kRounds = 21;
constexpr char kLoginTitle[] = "Operater !!";
constexpr char kEmptyTitle[] = "Prazan prozor";
constexpr char kTextTitle[] = "Prozor s tekstom";

// A program's run until its first window: the milliseconds from the fork to the title read, and
// the title; negative milliseconds when it did not end well.
struct Run {
    double ms = -1;
    std::string title;
};

Run RunToFirstWindow(const char* program, const char* argument = nullptr) {
    Run run;
    int out[2];
    if (pipe(out) != 0) {
        return run;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(program, program, argument, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[256];
    ssize_t n = 0;
    while (pid > 0 && text.find('\n') == std::string::npos && (n = read(out[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    close(out[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return run;
    }
    run.title = text.substr(0, text.find('\n'));
    run.ms = ms;
    return run;
}

class ProgramRoot {
  public:
    ProgramRoot() {
        char pattern[] = "/tmp/brovan-startup-XXXXXX";
        root_ = mkdtemp(pattern) != nullptr ? pattern : "";
        setenv("BROVAN_ROOT", root_.c_str(), 1);
        setenv("BROVAN_CONFIG_HOME", (root_ + "/config").c_str(), 1);
        PathsSetRoot(root_);
        std::filesystem::create_directories(DataFolder());
        // As a desktop session gives it; without it Qt warns on every start of both programs.
        const std::string runtime = root_ + "/runtime";
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    ~ProgramRoot() {
        CloseProgramSettings();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ProgramRoot(const ProgramRoot&) = delete;
    ProgramRoot& operator=(const ProgramRoot&) = delete;
    static std::string DataFolder() { return MapPath("C:\\1ORBELAN\\DATA_ZUK"); }

  private:
    std::string root_;
};

// The settings of an installed program: the database the first start made and the server it is on.
bool WriteSettings(const bench::Database& db) {
    CloseProgramSettings();
    std::filesystem::remove_all(std::getenv("BROVAN_CONFIG_HOME"));
    SettingsStore& store = ProgramSettings();
    const bool postgres = db.engine() == sql::Engine::Postgres;
    DbConnection server{};
    if (postgres) {
        PostgresServer(&server);
    }
    const bool stored = store.SetString("Params", "engine", postgres ? "postgresql" : "sqlite") != 0 &&
                        store.SetString("Params", "database", db.ProgramName()) != 0 &&
                        store.SetString("Params", "ConnectSuffix", "") != 0 &&
                        store.SetString("Params", "host", server.host) != 0 &&
                        store.SetInt("Params", "port", server.port) != 0 &&
                        store.SetString("Params", "user", postgres ? server.user : "sa") != 0 &&
                        store.SetString("Params", "password", server.password) != 0;
    CloseProgramSettings();
    return stored;
}

bool RunEngine(bench::Database& db) {
    if (!WriteSettings(db)) {
        std::fprintf(stderr, "%s: the settings cannot be written\n", db.name());
        return false;
    }
    // A first run of each as the user's second start: the defaults the settings lack are written
    // back, and the programs are read once from disk.
    struct Side {
        const char* program;
        const char* argument;
        const char* title;
    };
    const Side sides[3] = {{KELMO_PROGRAM, nullptr, kLoginTitle},
                           {EMPTY_WINDOW_PROGRAM, nullptr, kEmptyTitle},
                           {EMPTY_WINDOW_PROGRAM, "--text", kTextTitle}};
    for (const Side& side : sides) {
        const Run first = RunToFirstWindow(side.program, side.argument);
        if (first.title != side.title) {
            std::fprintf(stderr, "%s: first window \"%s\", not \"%s\"\n", db.name(), first.title.c_str(),
                         side.title);
            return false;
        }
    }
    std::vector<Run> runs[3];
    const auto runSide = [&](int i) {
        runs[i].push_back(RunToFirstWindow(sides[i].program, sides[i].argument));
    };
    bench::InterleavedMedians(kRounds, {[&] { runSide(0); }, [&] { runSide(1); }, [&] { runSide(2); }});
    double medians[3] = {};
    std::vector<double> ms[3];
    bool shown = true;
    for (int i = 0; i < 3; ++i) {
        for (const Run& run : runs[i]) {
            shown = shown && run.ms >= 0 && run.title == sides[i].title;
            ms[i].push_back(run.ms);
        }
        medians[i] = bench::Median(ms[i]);
    }
    // Judged on the rounds' pairs: the login against the window of the same round.
    const bench::PairedRatio paired = bench::PairedRatios(ms[0], ms[2]);
    std::printf(
        "%s start to the login window %6.1f ms, window with one line of text %6.1f ms, %s%s; empty window "
        "%6.1f ms (the login %.2f of it, the line of text %.2f)\n",
        db.name(), medians[0], medians[2], bench::Judged(paired, kGoal).c_str(),
        shown ? "" : "  A RUN DID NOT SHOW ITS WINDOW", medians[1], medians[1] > 0 ? medians[0] / medians[1] : 0,
        medians[1] > 0 ? medians[2] / medians[1] : 0);
    std::fflush(stdout);
    return shown && bench::Meets(paired, kGoal);
}

}  // namespace

int main() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv(gui::kFirstWindowVariable, "1", 1);
    if (const std::string left = bench::LeaveOutSlowProcessors(); !left.empty()) {
        std::printf("startup_bench: processors left out as slower than the rest: %s\n", left.c_str());
    }
    const ProgramRoot root;
    int rc = 0;
    for (sql::Engine engine : {sql::Engine::Sqlite, sql::Engine::Postgres}) {
        std::string error;
        std::unique_ptr<bench::Database> db =
            bench::Database::OpenProgramDatabase(engine, ProgramRoot::DataFolder(), &error);
        if (!db) {
            std::printf("startup_bench: %s skipped (%s)\n", engine == sql::Engine::Postgres ? "PostgreSQL" : "SQLite",
                        error.c_str());
            rc |= engine == sql::Engine::Postgres && error == bench::kNoPostgres ? 0 : 1;
            continue;
        }
        rc |= RunEngine(*db) ? 0 : 1;
    }
    return rc;
}
