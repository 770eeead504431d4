/*
 * Keeps a program's settings in an INI file under the user's configuration folder and serves them
 * from a parsed copy in memory. The public getters and setters take lock_, and the methods ending
 * in Locked expect it held. A getter compares the file's stamp with that of the last load and
 * parses again when they differ, so it picks up changes by other programs. A setter takes a lock
 * file, loads the latest state, changes one value and replaces the file by a rename. Damaged lines
 * are skipped on reading, and the next write keeps the damaged file under another name.
 */
#include "platform/settings/settings_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/paths/paths.h"

namespace {

// The result is a view into the caller's text and lives no longer than that text.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// A section or value name must survive the file format unchanged.
bool IsValidName(std::string_view name) {
    // The loader trims blanks around a name and takes a leading ';' or '#' for a comment, so such
    // a name would not come back as written.
    if (name.empty() || name != TrimBlanks(name) || name[0] == ';' || name[0] == '#')
        return false;
    for (char c : name) {
        // The cast keeps bytes from 0x80 up, as in UTF-8 names, from counting as negative and
        // being refused as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '[' || c == ']' || c == '=')
            return false;
    }
    return true;
}

// Root and program each become one component of the path: a '/' or ".." would lead to another
// folder, and a NUL would cut the path short in the system calls.
bool IsFileNamePart(std::string_view part) {
    return !part.empty() && part != "." && part != ".." && part.find('/') == std::string_view::npos &&
           part.find('\0') == std::string_view::npos;
}

// Puts a text on one line in the form Unquote reads back: a tab becomes \t, the byte 0x1b becomes
// \x1b, and bytes from 0x80 up stay as they are. A NUL would come out as \x00, which Unquote
// refuses, so SetLocked turns such a text away beforehand.
std::string Quote(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (u < 0x20 || u == 0x7f) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02x", u);
                    out += hex;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The quoted text must be the whole of s.
bool Unquote(std::string_view s, std::string* out) {
    // The length test comes first because a lone quote is both the front and the back of the text.
    if (s.size() < 2 || s.front() != '"' || s.back() != '"')
        return false;
    // On failure out holds the part decoded so far; the loader then drops the value.
    out->clear();
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        char c = s[i];
        // A raw NUL would be lost at the next write: damage, like any other.
        if (c == '"' || c == '\0')
            return false;
        if (c != '\\') {
            *out += c;
            continue;
        }
        // Steps to the escape letter, which must lie before the closing quote. In "a\" (4
        // characters) the backslash is at 2, i becomes 3 and 3 + 1 reaches the size: the last
        // quote was escaped and nothing closes the text.
        if (++i + 1 >= s.size())
            return false;
        switch (s[i]) {
            case '\\':
                *out += '\\';
                break;
            case '"':
                *out += '"';
                break;
            case 'n':
                *out += '\n';
                break;
            case 'r':
                *out += '\r';
                break;
            case 't':
                *out += '\t';
                break;
            case 'x': {
                // Two digits and the closing quote must follow the x. In "\x1b" (6 characters) the
                // x is at 2, 2 + 3 is still inside, and the digits give 1 * 16 + 11 = 27.
                if (i + 3 >= s.size())
                    return false;
                int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
                if (hi < 0 || lo < 0 || (hi == 0 && lo == 0))
                    return false;
                *out += static_cast<char>(hi * 16 + lo);
                i += 2;
                break;
            }
            default:
                return false;
        }
    }
    return true;
}

enum class IntText { Number, OutOfRange, NotANumber };

// Sorts an unquoted value: -15 is a Number, 99999999999 is OutOfRange, and 12abc, or +5 with a
// sign from_chars does not take, is NotANumber and stays a text.
IntText ParseInt(std::string_view s, int32_t* value) {
    if (s.empty())
        return IntText::NotANumber;
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, *value);
    // Tested before the range, since from_chars stops behind the digits even when they overflow:
    // 99999999999x is a text, not a number too large.
    if (ptr != end)
        return IntText::NotANumber;
    if (ec == std::errc::result_out_of_range)
        return IntText::OutOfRange;
    return ec == std::errc() ? IntText::Number : IntText::NotANumber;
}

// Appends until read returns 0, the end of the file; a call broken off by a signal is repeated.
bool ReadWholeFile(int fd, std::string* content) {
    char buffer[8192];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        content->append(buffer, static_cast<size_t>(n));
    }
}

// write may take part of the bytes, so it goes on from done. A result of 0 counts as failure,
// otherwise the loop could spin without progress.
bool WriteWhole(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// Works out the path without touching the file. An empty path_ marks a store that cannot be used:
// getters then give their defaults and setters fail with pathProblem_. With HOME=/home/pos and no
// other variable set, the file is /home/pos/.config/<root>/<program>.ini.
SettingsStore::SettingsStore(std::string root, std::string program) {
    if (!IsFileNamePart(root) || !IsFileNamePart(program)) {
        pathProblem_ = "invalid settings name \"" + root + "\\" + program + "\"";
        return;
    }
    std::string home = ConfigHome();
    if (home.empty()) {
        pathProblem_ = "no folder for the settings (HOME is not set)";
        return;
    }
    path_ = home + "/" + root + "/" + program + ".ini";
}

std::string SettingsStore::ConfigHome() {
    for (const char* name : {"BROVAN_CONFIG_HOME", "XDG_CONFIG_HOME"}) {
        const char* value = std::getenv(name);
        // A relative or empty value is passed over and the next variable tried, so the path does
        // not depend on the working folder.
        if (value && *value == '/')
            return value;
    }
    const char* home = std::getenv("HOME");
    return (home && *home == '/') ? std::string(home) + "/.config" : std::string();
}

// Device and inode stand beside size and time because a rename puts a different file under the
// same path. A missing file gives the default stamp.
SettingsStore::FileStamp SettingsStore::StampOf() const {
    FileStamp stamp;
    struct stat st {};
    if (path_.empty() || stat(path_.c_str(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = static_cast<uint64_t>(st.st_size);
    stamp.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

// Costs one stat per call and parses again when the stamp differs. loaded_ is cleared by a failed
// SetLocked, whose change is in memory but not in the file.
void SettingsStore::RefreshLocked() {
    if (!loaded_ || !(StampOf() == stamp_))
        LoadLocked();
}

void SettingsStore::LoadLocked() {
    loaded_ = true;
    sections_.clear();
    damaged_ = unreadable_ = false;
    problem_ = pathProblem_;
    // Taken before the file is read: if another program writes in between, the stamp kept here is
    // the older one and the next refresh loads again.
    stamp_ = StampOf();
    if (path_.empty())
        return;

    int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        // A missing file is an empty store, not a problem; the first successful set creates it.
        if (errno != ENOENT) {
            unreadable_ = true;
            problem_ = "cannot read " + path_ + ": " + std::strerror(errno);
        }
    } else {
        std::string content;
        struct stat st {};
        // Opening a folder for reading succeeds, so the type is checked before the content is
        // read.
        bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ReadWholeFile(fd, &content);
        // The file holds passwords: a copy with wider rights is narrowed at once.
        if (ok && st.st_uid == geteuid() && (st.st_mode & 077) != 0)
            fchmod(fd, 0600);
        close(fd);
        if (!ok) {
            unreadable_ = true;
            problem_ = "cannot read " + path_;
        } else {
            std::string_view rest = content;
            // A UTF-8 byte order mark would hide the '[' of the first header.
            if (rest.substr(0, 3) == "\xEF\xBB\xBF")
                rest.remove_prefix(3);
            Section* current = nullptr;
            int lineNumber = 0;
            while (!rest.empty()) {
                size_t end = rest.find('\n');
                std::string_view line = rest.substr(0, end);
                rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
                ++lineNumber;
                if (!line.empty() && line.back() == '\r')
                    line.remove_suffix(1);
                line = TrimBlanks(line);
                if (line.empty() || line[0] == ';' || line[0] == '#')
                    continue;

                // Stays false for a line that is neither header nor value, a value before the
                // first header, an invalid name, or a text that does not decode.
                bool good = false;
                if (line.front() == '[' && line.back() == ']') {
                    std::string_view name = TrimBlanks(line.substr(1, line.size() - 2));
                    if (IsValidName(name)) {
                        good = true;
                        current = &SectionNamed(name);
                    }
                } else if (size_t eq = line.find('='); current && eq != std::string_view::npos) {
                    Value value;
                    std::string_view name = TrimBlanks(line.substr(0, eq));
                    std::string_view text = TrimBlanks(line.substr(eq + 1));
                    value.name = std::string(name);
                    if (IsValidName(name)) {
                        // The quotes carry the type: Port=42 is a number and Port="42" a text, and
                        // both are written back in the same form. An empty value is an empty text.
                        const IntText number =
                            text.empty() || text.front() == '"' ? IntText::NotANumber : ParseInt(text, &value.number);
                        if (!text.empty() && text.front() == '"') {
                            good = Unquote(text, &value.text);
                        } else if (number == IntText::Number) {
                            value.isInt = true;
                            good = true;
                        } else if (number == IntText::OutOfRange) {
                            // A whole number too large for its value is damage, not a text.
                            good = false;
                        } else {
                            // Hand-written INI files leave texts unquoted.
                            value.text = std::string(text);
                            good = value.text.find('\0') == std::string::npos;
                        }
                    }
                    // A repeated name replaces the earlier value, so the last line in the file
                    // counts.
                    if (good)
                        ValueNamed(*current, name) = std::move(value);
                }
                // The first damaged line is the one reported; reading goes on, so the good lines
                // around it still serve.
                if (!good && !damaged_) {
                    damaged_ = true;
                    problem_ = "damaged settings file " + path_ + " at line " + std::to_string(lineNumber);
                }
            }
        }
    }
    // Printed per load, so reads of an unchanged damaged file do not repeat it.
    if (!problem_.empty())
        std::fprintf(stderr, "%s\n", problem_.c_str());
}

// Finds the section or adds it, so a header repeated in another case continues the first one and
// keeps its spelling. The loader takes its current pointer afresh from this call and does not hold
// an old one across an addition.
SettingsStore::Section& SettingsStore::SectionNamed(std::string_view name) {
    for (Section& s : sections_) {
        if (NamesEqualIgnoringCase(s.name, name))
            return s;
    }
    return sections_.emplace_back(Section{std::string(name), {}});
}

SettingsStore::Value& SettingsStore::ValueNamed(Section& section, std::string_view name) {
    for (Value& v : section.values) {
        if (NamesEqualIgnoringCase(v.name, name))
            return v;
    }
    // A new entry starts as an empty text; the caller fills in type and value.
    return section.values.emplace_back(Value{std::string(name), false, 0, {}});
}

// The pointer leads into sections_, which the next load clears, so the getters copy the value
// before they release lock_.
const SettingsStore::Value* SettingsStore::Find(std::string_view section, std::string_view name) const {
    for (const Section& s : sections_) {
        if (!NamesEqualIgnoringCase(s.name, section))
            continue;
        for (const Value& v : s.values) {
            if (NamesEqualIgnoringCase(v.name, name))
                return &v;
        }
    }
    return nullptr;
}

std::string SettingsStore::GetString(std::string_view section, std::string_view name,
                                     std::string_view defaultValue) {
    std::lock_guard<std::mutex> guard(lock_);
    RefreshLocked();
    const Value* v = Find(section, name);
    // The stored type must match: a bare 42 is a number, and asking for it as a text gives the
    // default.
    return (v && !v->isInt) ? v->text : std::string(defaultValue);
}

std::optional<std::string> SettingsStore::FindString(std::string_view section, std::string_view name) {
    std::lock_guard<std::mutex> guard(lock_);
    RefreshLocked();
    const Value* v = Find(section, name);
    // Unlike GetString, the caller can tell an absent text from an empty one; a number counts as
    // absent.
    if (v == nullptr || v->isInt)
        return std::nullopt;
    return v->text;
}

int32_t SettingsStore::GetInt(std::string_view section, std::string_view name, int32_t defaultValue) {
    std::lock_guard<std::mutex> guard(lock_);
    RefreshLocked();
    const Value* v = Find(section, name);
    return (v && v->isInt) ? v->number : defaultValue;
}

// Refreshes first, so the answer describes the file as it is now; empty when there is nothing to
// report.
std::string SettingsStore::Problem() {
    std::lock_guard<std::mutex> guard(lock_);
    RefreshLocked();
    return problem_;
}

int SettingsStore::SetString(std::string_view section, std::string_view name, std::string_view value,
                             std::string* error) {
    Value v;
    v.text = std::string(value);
    std::lock_guard<std::mutex> guard(lock_);
    return SetLocked(section, name, v, error);
}

int SettingsStore::SetInt(std::string_view section, std::string_view name, int32_t value,
                          std::string* error) {
    Value v;
    v.isInt = true;
    v.number = value;
    std::lock_guard<std::mutex> guard(lock_);
    return SetLocked(section, name, v, error);
}

// Returns 1 when the new file is in place, or 0 with the reason in error, which may be null. Path,
// names and text are checked before the folder or a file is touched.
int SettingsStore::SetLocked(std::string_view section, std::string_view name, const Value& value,
                             std::string* error) {
    auto fail = [&](std::string reason) {
        if (error)
            *error = std::move(reason);
        return 0;
    };
    if (path_.empty())
        return fail(pathProblem_);
    if (!IsValidName(section) || !IsValidName(name)) {
        return fail("invalid settings name \"" + std::string(section) + "\\" + std::string(name) + "\"");
    }
    if (!value.isInt && value.text.find('\0') != std::string::npos)
        return fail("a text setting holds a NUL");

    std::string folder = path_.substr(0, path_.rfind('/'));
    std::string reason;
    if (!EnsurePrivateFolder(folder, &reason))
        return fail(reason);

    // Another program may write the same file: read its latest state under the lock, then replace it.
    int lockFd = open((path_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // The lock sits on a file of its own because the rename below replaces the settings file: a
    // lock on the old one would not stop a program that opens the new one.
    if (lockFd < 0)
        return fail("cannot lock " + path_ + ": " + std::strerror(errno));
    while (flock(lockFd, LOCK_EX) != 0 && errno == EINTR) {
    }
    // Closing the descriptor releases the flock on each return below. The lock file itself stays
    // for the next writer.
    struct LockRelease {
        int fd;
        ~LockRelease() { close(fd); }
    } release{lockFd};

    // Loads whatever the stamp says, so that the rewrite starts from the latest values of other
    // programs.
    LoadLocked();
    // After a failed read sections_ is empty, and writing it out would wipe the settings that
    // could not be read.
    if (unreadable_)
        return fail(problem_ + "; the file is left as it is");

    // The value keeps the spelling of its name already in the file.
    Value& target = ValueNamed(SectionNamed(section), name);
    target.isInt = value.isInt;
    target.number = value.number;
    target.text = value.text;

    // The file is built anew from sections_, with an empty line between sections; comment lines of
    // a hand-edited file are not carried over.
    std::string content;
    for (const Section& s : sections_) {
        if (!content.empty())
            content += '\n';
        content += "[" + s.name + "]\n";
        for (const Value& v : s.values) {
            content += v.name + "=" + (v.isInt ? std::to_string(v.number) : Quote(v.text)) + "\n";
        }
    }

    std::string temp = path_ + ".new";
    // A file left by an interrupted write would make O_EXCL fail. The temporary file lies in the
    // same folder because rename works within one file system.
    unlink(temp.c_str());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return fail("cannot write " + temp + ": " + std::strerror(errno));
    // fsync comes before the rename, so that after a power cut the name does not lead to content
    // that never reached the disk.
    bool written = fchmod(fd, 0600) == 0 && WriteWhole(fd, content) && fsync(fd) == 0;
    // close stands first in the condition so that it runs after a failed write too.
    written = (close(fd) == 0) && written;
    if (!written) {
        unlink(temp.c_str());
        // sections_ already holds the new value although the file does not; the next getter has to
        // load again.
        loaded_ = false;
        return fail("cannot write " + temp);
    }
    if (damaged_) {
        // The damaged file is kept for whoever repairs it; never overwrite an older copy.
        bool kept = false;
        // link does not overwrite an existing name, so the loop tries .damaged, .damaged.2 and so
        // on to .damaged.99; an error other than EEXIST ends it. The original name stays in place
        // until the rename, and the old content lives on under the new one.
        for (int n = 1; n <= 99 && !kept; ++n) {
            std::string keep = path_ + ".damaged" + (n == 1 ? std::string() : "." + std::to_string(n));
            if (link(path_.c_str(), keep.c_str()) == 0)
                kept = true;
            else if (errno != EEXIST)
                break;
        }
        if (!kept) {
            unlink(temp.c_str());
            loaded_ = false;
            return fail("cannot keep the damaged file " + path_ + "; it is left as it is");
        }
    }
    if (rename(temp.c_str(), path_.c_str()) != 0) {
        // Saved first, because unlink may change errno.
        int code = errno;
        unlink(temp.c_str());
        loaded_ = false;
        return fail("cannot replace " + path_ + ": " + std::strerror(code));
    }
    damaged_ = false;
    problem_.clear();
    // Memory and file agree now; with the new stamp the next getter does not load this store's own
    // write again.
    stamp_ = StampOf();
    return 1;
}
