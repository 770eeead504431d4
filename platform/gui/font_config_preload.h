#pragma once
// The system's font configuration (fontconfig) read on a thread of its own while the program
// starts, so that the first text of its first window does not wait for it. For a program whose
// first window shows text: one that shows none would read it for nothing.

#include <thread>

namespace gui {

// Reads the system's font configuration and makes it fontconfig's current one; false when it is
// left to fontconfig's own first read.
bool LoadFontConfiguration();

class FontConfigPreload {
public:
    // Starts the reading; best made before the application object, whose start it overlaps.
    FontConfigPreload();
    // Waits for the reading to end.
    ~FontConfigPreload();
    FontConfigPreload(const FontConfigPreload&) = delete;
    FontConfigPreload& operator=(const FontConfigPreload&) = delete;

private:
    std::thread reader_;
};

}  // namespace gui
