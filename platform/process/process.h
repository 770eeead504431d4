#pragma once
// Processes of this user: listing by executable name, termination, detached starts (an argument
// vector, never a shell), the computer name and sleeps.

#include <sys/types.h>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct ProcessEntry {
    pid_t pid;
    std::string name;  // file name of the executable
};

// The running processes of this user whose executable is named name, ignoring case; a name ending in
// ".exe" also matches the executable without it. Oldest first, so the first entry is the instance
// that was there before the others.
std::vector<ProcessEntry> ListProcessesByName(std::string_view name);

// Asks the process to end (force: ends it at once). Only processes of this user are touched.
// 1 on success, else 0 with the reason in error.
int TerminateProcess(pid_t pid, bool force, std::string* error = nullptr);

// Starts argv[0] with the arguments argv[1..], detached: it runs on without this process waiting
// for it, in its own session, with the caller's environment and current folder. argv[0] without a
// '/' is looked up in PATH. Returns the new process id, or -1 with the reason in error (a program
// that is missing or cannot be run is reported here, not lost).
pid_t StartDetached(const std::vector<std::string>& argv, std::string* error = nullptr);

// Runs argv as StartDetached finds it, with input as its standard input, and waits for it to end.
// Returns its exit code (0..255), or -1 with the reason in error when it could not be started or
// was ended by a signal. A program run here and by RunAndWait is killed when this process dies, so
// none of its work goes on unseen; what it starts in turn is its own.
int RunWithInput(const std::vector<std::string>& argv, std::string_view input, std::string* error = nullptr);

// How RunAndWait runs a program: its working folder (empty: ours), variables added to its
// environment ("NAME=value"; a password travels here, never in argv), and what to do while waiting
// (a dialog keeps painting), called about every 20 ms.
struct RunOptions {
    std::string folder;
    std::vector<std::string> addedEnvironment;
    std::function<void()> whileWaiting;
};

// Runs argv (no shell, found as StartDetached finds it) with no input, its standard output and
// error kept in output, and waits for it. Exit code (0..255), or -1 with the reason in error.
int RunAndWait(const std::vector<std::string>& argv, const RunOptions& options, std::string* output = nullptr,
               std::string* error = nullptr);

// The name of this computer as the system knows it (not upper-cased).
std::string ComputerName();

void SleepMs(int milliseconds);
// Tests put a function in place of the real wait (it receives the milliseconds asked for);
// nullptr goes back to sleeping.
using SleepFn = void (*)(int milliseconds);
void SleepSetHook(SleepFn hook);
SleepFn SleepHook();

// Keeps the heap a program frees (up to 64 MB) for its next allocations instead of handing it back
// to the system at once: a list of thousands of rows read again would otherwise fault in fresh
// pages for every record each time. Called once at start-up.
void KeepFreedHeap();
