#pragma once
// The local wall clock as the logs and file names read it, with a fixed time for tests.

struct LocalTime {
    int year;
    int month;  // 1..12
    int day;    // 1..31
    int hour;
    int minute;
    int second;
    int millisecond;
};

LocalTime LocalNow();

// Tests freeze the clock at a given time; nullptr goes back to the real clock.
void ClockSetFixed(const LocalTime* fixed);
// True with the time while the clock is frozen.
bool ClockFixed(LocalTime* fixed);
