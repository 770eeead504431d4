#pragma once
// The system names its files with Windows paths ("C:\1ORBELAN\DATA_ZUK", "%s\QP%02d.PRN", the help
// folder of the program folder). They are mapped here, in one place, onto folders of this machine.
//
// Root folder, the mapping of "C:\1ORBELAN": $BROVAN_ROOT when set, else $XDG_DATA_HOME/brovan,
// else ~/.local/share/brovan. Tests point it at a temporary folder with PathsSetRoot.
// Program folder: the folder of the running executable; PathsSetProgramFolder overrides it.

#include <string>
#include <string_view>

// Names of files, sections and programs compare as Windows compared them: ignoring ASCII case.
inline bool NamesEqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x + ('a' - 'A'));
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y + ('a' - 'A'));
        if (x != y)
            return false;
    }
    return true;
}

// The root folder as the system names it.
inline constexpr std::string_view kRootFolderName = "C:\\1ORBELAN";

std::string RootFolder();
// An empty folder goes back to the environment.
void PathsSetRoot(std::string folder);
// The folder PathsSetRoot put in place; empty while the environment decides.
std::string PathsRootOverride();

// The folder of the running executable (no trailing '/'); empty when it cannot be found.
std::string ExecutableFolder();
void PathsSetProgramFolder(std::string folder);
std::string PathsProgramFolderOverride();

// The help folder below the program folder, where the manuals and helper programs lie.
std::string HelpFolder();

// True when a name from the settings or a request can stand as one file name, or inside one, in its
// folder: not empty nor only blanks, at most maxLength bytes, no '/', '\\' or "..", no control
// character, not beginning with '.' (a hidden file that the folder's listings and rotations pass
// over) nor with '-' (an option to a program that gets the name).
bool IsPlainName(std::string_view name, size_t maxLength = 255);

// Maps a path as the system names it onto this machine. Separators become '/', names keep their
// case. "C:\1ORBELAN\HELP\..." is the help folder; the rest of "C:\1ORBELAN\..." lies below the root;
// any other drive "X:\..." lies below "<root>/drive_x"; a relative name lies below the root; a path
// that already starts with '/' stays where it is. A mapped path may not climb out with "..": the
// result is then empty and the caller's open fails.
std::string MapPath(std::string_view path);

// The folder of the request and reply files (the root itself), which only the user may use.
std::string RequestFolder();

// Creates the folder (and missing parents) with mode 0700; an existing folder must be a real folder
// of this user and loses any group and other rights. 1 on success, else 0 with the reason in error.
int EnsurePrivateFolder(const std::string& folder, std::string* error);
