/*
 * Keeps a trace file of time-stamped lines that can be switched on and off while the program runs.
 * TraceStart sets the file aside as the previous trace and writes a header; TraceWrite appends
 * lines until TraceEnd writes a footer and clears both flags. Lines are dropped unless tracing is
 * on and a header was written. One shared control holds the file name, the flags and the lock that
 * keeps writes from different threads apart.
 */
#include "common/trace.h"

#include <unistd.h>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "common/month_log.h"
#include "common/text.h"
#include "platform/paths/paths.h"
#include "platform/process/clock.h"
#include "platform/sql/session.h"

namespace {

struct TraceControl {
    std::mutex lock;  // the file is shared by every thread that traces
    std::string fileName;
    std::atomic<int> started{0};
    // Atomic because TraceOn and the first test in TraceWrite read it without the lock.
    std::atomic<int> on{0};
};

TraceControl& Control() {
    static TraceControl control;
    return control;
}

// "%b %d in %H:%M:%S " with English month names whatever the locale.
std::string HeaderDateText(const LocalTime& t) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* month = (t.month >= 1 && t.month <= 12) ? kMonths[t.month - 1] : "???";
    char text[48];
    std::snprintf(text, sizeof text, "%s %02d in %02d:%02d:%02d ", month, t.day, t.hour, t.minute, t.second);
    return text;
}

// The database server's notices go to the trace, its warnings (a collation whose version changed
// with the server's ICU among them) also to the month's log, which is always written.
void ServerNotice(sql::ServerNoticeLevel level, std::string_view line) {
    const std::string text = "SQL server " + std::string(line);
    // The text goes through "%s" because a percent sign in a server message would otherwise be
    // read as a format.
    TraceWrite("%s", text.c_str());
    if (level == sql::ServerNoticeLevel::Warning)
        MonthLog(text.c_str());
}

}  // namespace

void TraceStart(int traceOn) {
    // Set before the on/off test, so server warnings reach the month's log even with tracing off.
    sql::SetServerNoticeSink(ServerNotice);
    TraceControl& control = Control();
    std::lock_guard<std::mutex> lock(control.lock);
    control.on = traceOn != 0 ? 1 : 0;
    if (!control.on)
        return;

    std::string header = "\n\t TRACE start on " + HeaderDateText(LocalNow()) + "\n\n";
    control.fileName = MapPath(std::string(kRootFolderName) + "\\TRACE_MKOLMAR.INI");
    std::string previous = MapPath(std::string(kRootFolderName) + "\\TRCPREV.INI");
    EnsurePrivateFolder(RootFolder(), nullptr);
    unlink(previous.c_str());
    rename(control.fileName.c_str(), previous.c_str());
    // If the rename failed, the old file is still here and the header would be appended to it.
    unlink(control.fileName.c_str());
    if (AppendToPrivateFile(control.fileName, header) == 1)
        control.started = 1;
}

void TraceEnd() {
    TraceControl& control = Control();
    std::lock_guard<std::mutex> lock(control.lock);
    if (control.started) {
        AppendToPrivateFile(control.fileName, "\n\t TRACE end on " + HeaderDateText(LocalNow()) + "\n\n");
    }
    control.started = 0;
    control.on = 0;
}

bool TraceOn() {
    return Control().on != 0;
}

void TraceWrite(const char* format, ...) {
    TraceControl& control = Control();
    if (!control.on || !control.started)
        return;

    va_list args;
    va_start(args, format);
    std::string text = StrVPrintf(format, args);
    va_end(args);
    // One line feed is added below, so "abc" and "abc\n" both give a single line.
    if (!text.empty() && text.back() == '\n')
        text.pop_back();

    LocalTime now = LocalNow();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d : ", now.hour, now.minute, now.second,
                  now.millisecond);
    std::lock_guard<std::mutex> lock(control.lock);
    // Tested again under the lock, since TraceEnd may have written its footer after the first
    // test.
    if (!control.started)
        return;
    AppendToPrivateFile(control.fileName, stamp + text + "\n");
}
