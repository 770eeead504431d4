#pragma once
// The system's font configuration (fontconfig) read on a thread of its own while the program
// starts, so that the first text of its first window does not wait for all of it. For a program
// whose first window shows text: one that shows none would read it for nothing.

#include <pthread.h>

#include <thread>

namespace gui {

// Reads the system's font configuration and makes it fontconfig's current one; false when it is
// left to fontconfig's own first read.
bool LoadFontConfiguration();

// Takes one processor from those a thread may run on, where others remain; false when it could
// not or none would remain.
bool KeepOffProcessor(pthread_t thread, int processor);

// One per program, made and ended on its GUI thread.
class FontConfigPreload {
public:
    // Starts the reading; best made before the application object, whose start it overlaps.
    FontConfigPreload();
    // Waits for the reading to end.
    ~FontConfigPreload();
    FontConfigPreload(const FontConfigPreload&) = delete;
    FontConfigPreload& operator=(const FontConfigPreload&) = delete;

    void Wait();
    bool Done() const { return !reader_.joinable(); }

  private:
    std::thread reader_;
};

// Waits for the program's reading, if one runs. Called before a window with text is made: Qt reads
// the configuration itself when none is current yet, and a second read beside the first doubles
// the work on a start that is waiting for it. GUI thread only.
void AwaitFontConfiguration();

}  // namespace gui
