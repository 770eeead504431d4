#pragma once
// What the business areas need of the main program, which they may not link: the rights check with
// its permission prompt, the firm selection (dialog 599) and the program's common end. The program
// installs its own at start-up; tests install a scripted one. With none installed every check is
// refused and the end ends the process.

class ProgramServices {
public:
    virtual ~ProgramServices() = default;

    // 1 when the action may go on (the operator has been asked if need be), else 0.
    virtual int CheckRights(const char* letters, const char* action) = 0;
    // The permission prompt: 1 allowed, 0 refused or cancelled. keep nonzero puts the operator who
    // was current before the prompt back also after a permission.
    virtual int AskPermission(const char* letters, int keep) = 0;
    // The firm picker: nonzero when a firm was chosen; it is then the program's current firm.
    virtual int SelectFirm() = 0;
    // Ends the program through its exit path.
    virtual void TerminateApplication(int exitCode) = 0;
};

// Installs the services (null: none); the caller keeps them alive while installed.
void InstallProgramServices(ProgramServices* services);
ProgramServices& Program();

// Installs services for the lifetime of a scope and puts the previous ones back.
class ScopedProgramServices {
public:
    explicit ScopedProgramServices(ProgramServices& services);
    ~ScopedProgramServices();
    ScopedProgramServices(const ScopedProgramServices&) = delete;
    ScopedProgramServices& operator=(const ScopedProgramServices&) = delete;

private:
    ProgramServices* previous_;
};
