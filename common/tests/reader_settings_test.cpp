/*
 * Card reader settings are written into a SettingsStore in a temporary folder and read back as a
 * CardReaderParams. QGetSrdParams fills the whole block when a reader name is given, and
 * QGetSrdDevice is called alone to check speed and data bits. The environment variable for the
 * settings folder must be changed before the store is created and put back after it is released.
 */
#include "common/number.h"
#include "common/reader_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "platform/settings/settings_store.h"

namespace fs = std::filesystem;

namespace {

class ReaderSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder = fs::temp_directory_path() / ("brovan-reader-" + NumberText(getpid()));
        fs::create_directories(folder);
        const char* old = std::getenv("BROVAN_CONFIG_HOME");
        // An unset variable is remembered as empty text, and TearDown then removes it again.
        oldHome = old != nullptr ? old : "";
        setenv("BROVAN_CONFIG_HOME", folder.c_str(), 1);
        store = std::make_unique<SettingsStore>("BrovanReaderTest", "Brovan");
    }
    void TearDown() override {
        // Released first, while its folder still exists and the variable still points there.
        store.reset();
        if (oldHome.empty()) {
            unsetenv("BROVAN_CONFIG_HOME");
        } else {
            setenv("BROVAN_CONFIG_HOME", oldHome.c_str(), 1);
        }
        std::error_code ignored;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
    std::string oldHome;
    std::unique_ptr<SettingsStore> store;
};

TEST_F(ReaderSettingsTest, ABlankReaderNameLeavesTheBlockCleared) {
    store->SetString("Reader", "port", "COM1");
    CardReaderParams params;
    // The filler shows that the call itself clears the block. A stored port is not enough to fill
    // it when the name is blank.
    std::memset(&params, 0x5a, sizeof params);
    EXPECT_EQ(QGetSrdParams(*store, "  ", &params), 0);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&params);
    for (size_t i = 0; i < sizeof params; ++i) {
        ASSERT_EQ(bytes[i], 0) << "byte " << i;
    }
}

TEST_F(ReaderSettingsTest, TheReaderSectionGivesPortAndFraming) {
    const struct {
        const char* name;
        const char* value;
    } texts[] = {
        {"Name", "Opos Reader"}, {"port", "COM3"},       {"speed", "19200"},       {"parity", "even"},
        {"databits", "7"},       {"flowcontrol", "RTS/CTS"}, {"szPref1", "\\27 27"}, {"szPref2", ";"},
        {"szDeli1", "63"},       {"szDeli2", "13 0 10"}, {"szPost1", "OUT"},
    };
    for (const auto& t : texts) {
        ASSERT_EQ(store->SetString("Reader", t.name, t.value), 1);
    }
    // Stop bits, starts and lengths are stored as integers, whereas speed and data bits are texts.
    store->SetInt("Reader", "stopbits", 2);
    store->SetInt("Reader", "iBeg1", 1);
    store->SetInt("Reader", "iLen1", 4);

    CardReaderParams params{};
    ASSERT_EQ(QGetSrdParams(*store, "1", &params), 1);
    EXPECT_STREQ(params.naziv, "Opos Reader");
    EXPECT_EQ(params.opos, 1);
    EXPECT_STREQ(params.device.port, "COM3");
    EXPECT_EQ(params.device.speed, 19200);
    EXPECT_EQ(params.device.parity, 2);
    EXPECT_EQ(params.device.dataBits, 7);
    EXPECT_EQ(params.device.stopBits, 2);
    EXPECT_EQ(params.device.flowControl, 2);
    EXPECT_STREQ(params.szPref1, "\x1b\x1b") << "a leading backslash makes a byte list";
    EXPECT_STREQ(params.szPref2, ";");
    // Delimiters are byte lists even without a backslash, so "63" is the single character '?'. A
    // prefix needs the backslash, which is why ";" above stays as it is.
    EXPECT_STREQ(params.szDeli1, "?");
    EXPECT_STREQ(params.szDeli2, "\r") << "a list ends at its first zero";
    EXPECT_STREQ(params.szPost1, "OUT");
    EXPECT_STREQ(params.szPost2, "");
    EXPECT_EQ(params.iBeg1, 1);
    EXPECT_EQ(params.iLen1, 4);
    EXPECT_EQ(params.iLen2, 0);
}

// Speed and data bits are texts read as the decimal number they begin with.
TEST_F(ReaderSettingsTest, SpeedAndDataBitsAreTheNumberTheirTextBeginsWith) {
    // Leading blanks and tabs are skipped and a sign is accepted, reading stops at the first other
    // character, and text without a number gives 0. A value too large for 32 bits stops at
    // 2147483647. No range is applied here, so -7 comes through.
    const struct {
        const char* text;
        int32_t number;
    } cases[] = {
        {"9600", 9600}, {"  19200 baud", 19200}, {"\t+8", 8}, {"-7", -7},  {"", 0},
        {"N81", 0},     {"+", 0},                {"00012", 12}, {"99999999999", 2147483647},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(store->SetString("Reader", "speed", c.text), 1);
        ASSERT_EQ(store->SetString("Reader", "databits", c.text), 1);
        CardReaderParams params{};
        ASSERT_EQ(QGetSrdDevice(*store, &params), 1);
        EXPECT_EQ(params.device.speed, c.number) << "'" << c.text << "'";
        EXPECT_EQ(params.device.dataBits, c.number) << "'" << c.text << "'";
    }
}

}  // namespace
