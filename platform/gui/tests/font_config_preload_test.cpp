/*
 * Checks the program's own reading of the font configuration against fontconfig's, its refusal of
 * configurations it cannot use, the waiting of a window for a reading that still runs, and the
 * choice of processors for a thread. The current configuration and FONTCONFIG_FILE belong to the
 * whole process, so the test that changes the variable puts it back and loads again before it
 * ends.
 */
#include "platform/gui/font_config_preload.h"

#include <fontconfig/fontconfig.h>

#include <gtest/gtest.h>

#include "platform/gui/dialog.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

namespace gui {
namespace {

// What a configuration makes of a family asked for: the file, its hinting and antialiasing.
std::string MatchOf(FcConfig* config, const char* family) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    // Both substitutions come before the match, as FcFontMatch expects a pattern already edited by
    // the configuration's rules and filled with defaults.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::string text = "none";
    if (match != nullptr) {
        // These values stand for properties the match lacks, giving "? hint -1 aa 0". The file
        // name belongs to the match, so the text is built before the match is destroyed.
        FcChar8* file = nullptr;
        int hintStyle = -1;
        FcBool antialias = FcFalse;
        FcPatternGetString(match, FC_FILE, 0, &file);
        FcPatternGetInteger(match, FC_HINT_STYLE, 0, &hintStyle);
        FcPatternGetBool(match, FC_ANTIALIAS, 0, &antialias);
        text = std::string(file != nullptr ? reinterpret_cast<const char*>(file) : "?") + " hint " +
               std::to_string(hintStyle) + " aa " + std::to_string(antialias);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return text;
}

// Lists with an empty pattern, which excludes no font, and asks for the file alone, so faces
// sharing one file count once. A failed listing gives -1, apart from 0 for no fonts.
int FontCount(FcConfig* config) {
    FcPattern* all = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, static_cast<char*>(nullptr));
    FcFontSet* fonts = FcFontList(config, all, objects);
    const int count = fonts != nullptr ? fonts->nfont : -1;
    if (fonts != nullptr) {
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(all);
    return count;
}

TEST(FontConfigurationTest, GivesWhatFontconfigsOwnReadGives) {
    ASSERT_TRUE(LoadFontConfiguration());
    FcConfig* own = FcConfigGetCurrent();
    // A separate configuration that does not become the current one. The caller owns it and
    // destroys it below, while the one from FcConfigGetCurrent is left alone.
    FcConfig* reference = FcInitLoadConfigAndFonts();
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(FontCount(own), FontCount(reference));
    for (const char* family :
         {"Sans Serif", "MS Sans Serif", "Arial", "Monospace", "serif:bold", "Courier New"}) {
        EXPECT_EQ(MatchOf(own, family), MatchOf(reference, family)) << family;
    }
    FcConfigDestroy(reference);
}

TEST(FontConfigurationTest, AConfigurationItCannotUseIsLeftToFontconfig) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("brovan-fontconfig-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const char* saved = std::getenv("FONTCONFIG_FILE");
    // Copied because setenv may invalidate the text getenv returned; afterwards saved just tells
    // whether the variable was set.
    const std::string before = saved != nullptr ? saved : "";
    // The first case breaks off inside its elements; the second is well formed but names no cache
    // directory.
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"damaged.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>/usr/share/fonts"},
        {"no-cache.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>/usr/share/fonts</dir></fontconfig>\n"},
    };
    for (const auto& c : cases) {
        const std::filesystem::path file = folder / c.name;
        std::ofstream(file) << c.text;
        setenv("FONTCONFIG_FILE", file.c_str(), 1);
        EXPECT_FALSE(LoadFontConfiguration()) << c.name;
    }
    if (saved != nullptr) {
        setenv("FONTCONFIG_FILE", before.c_str(), 1);
    } else {
        unsetenv("FONTCONFIG_FILE");
    }
    std::filesystem::remove_all(folder);
    // The system's configuration stands again for the tests after this one.
    EXPECT_TRUE(LoadFontConfiguration());
}

// Qt reads the configuration itself for a window's first text when none is current yet: a window
// made while the program's own reading runs waits for it rather than read it a second time.
TEST(FontConfigurationTest, AWindowMadeWhileTheConfigurationIsReadWaitsForIt) {
    AwaitFontConfiguration();  // none runs: returns at once
    {
        // The reading starts here and the window is made while it may still run, so Done being
        // true right after shows that the constructor waited.
        FontConfigPreload preload;
        const Dialog window(0);
        EXPECT_TRUE(preload.Done());
    }
    // An ended reading is not waited for again.
    AwaitFontConfiguration();
    FontConfigPreload next;
    AwaitFontConfiguration();
    EXPECT_TRUE(next.Done());
}

TEST(FontConfigurationTest, TheReadingThreadIsKeptOffTheStartingProcessorWhereAnotherIsAllowed) {
    cpu_set_t mine;
    ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof mine, &mine), 0);
    int first = -1;
    int second = -1;
    for (int processor = 0; processor < CPU_SETSIZE && second < 0; ++processor) {
        if (CPU_ISSET(processor, &mine)) {
            (first < 0 ? first : second) = processor;
        }
    }
    if (second < 0) {
        GTEST_SKIP() << "one processor only";
    }
    std::promise<void> end;
    // Blocks until the promise is kept, so the thread stays alive while its processors are set and
    // read. set_value must come before join, or join would wait for ever.
    std::thread thread([ended = end.get_future()] { ended.wait(); });
    const auto allow = [&](std::initializer_list<int> processors) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int p : processors) {
            CPU_SET(p, &set);
        }
        return pthread_setaffinity_np(thread.native_handle(), sizeof set, &set) == 0;
    };
    const auto allowed = [&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        pthread_getaffinity_np(thread.native_handle(), sizeof set, &set);
        std::string text;
        for (int p : {first, second}) {
            text += CPU_ISSET(p, &set) ? '1' : '0';
        }
        return text;
    };
    // The after text has one digit for first and one for second, so "01" means that of these two
    // the thread may use second alone. Removal succeeds in the first case; taking away the sole
    // processor allowed, one not allowed or an unknown -1 returns false and changes nothing.
    const struct {
        const char* name;
        std::initializer_list<int> before;
        int processor;
        bool kept;
        const char* after;
    } cases[] = {
        {"another remains", {first, second}, first, true, "01"},
        {"none would remain", {second}, second, false, "01"},
        {"not among the allowed", {second}, first, false, "01"},
        {"processor unknown", {first, second}, -1, false, "11"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(allow(c.before)) << c.name;
        EXPECT_EQ(KeepOffProcessor(thread.native_handle(), c.processor), c.kept) << c.name;
        EXPECT_EQ(allowed(), c.after) << c.name;
    }
    end.set_value();
    thread.join();
}

}  // namespace
}  // namespace gui
