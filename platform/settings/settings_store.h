#pragma once
// The profile store in place of the registry: typed text and integer values by section and name, one
// INI-style file per profile root and program:
//     <config home>/<root>/<program>.ini
// Config home: $BROVAN_CONFIG_HOME when set, else $XDG_CONFIG_HOME, else ~/.config.
//
// The file holds connection passwords, so it is the user's alone (0600 in a 0700 folder) and every
// write replaces it whole and atomically (a new file, then rename) under a lock, after reading the
// values other programs wrote meanwhile. Texts are written in double quotes with C escapes, integers
// bare:  [Params]  Blagajna="01"  BarCut=1
// On reading, a bare value that is not a whole number is a text (engine=postgresql).
//
// A damaged file is read as far as it can be: its good values count, the damage is reported by
// Problem(), and before the first write replaces it the old file is kept beside it as
// "<program>.ini.damaged" (or .damaged.2, ...). A file that cannot be read at all is never
// replaced: writes fail until it can be read again.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class SettingsStore {
  public:
    SettingsStore(std::string root, std::string program);
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    static std::string ConfigHome();

    const std::string& FilePath() const { return path_; }

    // A missing value, or one of the other type, gives the default. Section and value names ignore
    // ASCII case, as the registry's did.
    std::string GetString(std::string_view section, std::string_view name,
                          std::string_view defaultValue = {});
    int32_t GetInt(std::string_view section, std::string_view name, int32_t defaultValue);
    // The text value; nothing when the value is missing or is a number.
    std::optional<std::string> FindString(std::string_view section, std::string_view name);

    // 1 when the value is on disk; 0 with the reason in error.
    int SetString(std::string_view section, std::string_view name, std::string_view value,
                  std::string* error = nullptr);
    int SetInt(std::string_view section, std::string_view name, int32_t value, std::string* error = nullptr);

    // What was wrong with the file when it was last read; empty when nothing.
    std::string Problem();

  private:
    struct Value {
        std::string name;
        bool isInt = false;
        int32_t number = 0;
        std::string text;
    };
    struct Section {
        std::string name;
        std::vector<Value> values;
    };
    struct FileStamp {
        bool exists = false;
        uint64_t device = 0, inode = 0, size = 0;
        int64_t modifiedNs = 0;
        bool operator==(const FileStamp&) const = default;
    };

    const Value* Find(std::string_view section, std::string_view name) const;
    // The section or value of that name (ignoring case), added at the end when there is none.
    Section& SectionNamed(std::string_view name);
    static Value& ValueNamed(Section& section, std::string_view name);
    void RefreshLocked();
    void LoadLocked();
    int SetLocked(std::string_view section, std::string_view name, const Value& value, std::string* error);
    FileStamp StampOf() const;

    std::mutex lock_;
    std::string path_;
    std::string pathProblem_;  // the store cannot have a file at all
    std::vector<Section> sections_;
    FileStamp stamp_;
    bool loaded_ = false;
    bool damaged_ = false;
    bool unreadable_ = false;
    std::string problem_;
};
