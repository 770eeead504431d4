#pragma once

// What the view needs of the run it serves: whether it ended, and the one way to end it. The
// application implements it, so the view does not depend on the application.
class RunControl {
public:
    virtual bool Ended() const = 0;
    virtual void EndRun(int exitCode) = 0;

protected:
    ~RunControl() = default;
};
