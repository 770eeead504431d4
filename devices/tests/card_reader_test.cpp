/*
 * Checks how the card and key reader turns serial characters into a login code. Framing settings
 * in global parameters say where a code begins and ends; the tests set them, feed chunks to the
 * reader's line and compare the result of each parse, the code and what is left in the shared
 * buffer. A result of 2 means a code, 4 that more is awaited, 1 an event without a code and 0 that
 * nothing was parsed. Further tests cover key numbers, port settings, a pseudo terminal and ports
 * that don't open.
 */
#include "devices/card_reader.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "common/text.h"
#include "devices/tests/reader_fixture.h"
#include "platform/gui/scripted_host.h"
#include "platform/serial/testing/pty.h"

namespace {

// The framing fields of CardReaderParams in short form: what isn't named in an initializer stays
// empty or 0, so a case states just the parts it uses.
struct Framing {
    const char* pref1 = "";
    const char* deli1 = "";
    int beg1 = 0, len1 = 0;
    const char* pref2 = "";
    const char* deli2 = "";
    int beg2 = 0, len2 = 0;
    const char* post1 = "";
    const char* post2 = "";
};

// The start counts from the prefix, which is index 0: in ";12345678?" four characters from index 1
// give "1234".
const Framing kSingleTrack{";", "?", 1, 4};
// The first track describes a key being put on and the second, "u@", its removal. Start 11 and
// length 4 add up to 15: an end character at index 14 is too early, one at 15 is accepted.
const Framing kUniwell{"a@", "\r", 11, 4, "u@", "\r", 0, 0};
const Framing kColumbus{"", "", 10, 4, "", "", 0, 0, "OUT", "OUT"};

class CardReaderTest : public ReaderSettingsTest {
protected:
    // Writes each framing field, the empty ones too, so nothing is carried over from the previous
    // case. The reader gets a name because a blank one counts as no reader.
    void Use(int type, int model, const Framing& f) {
        g_settingsFlags.Tip = type;
        g_settingsFlags.iModelCR = model;
        StrCopyBounded(qparams.CardReaderName, "CARD");
        CardReaderParams& p = g_cardReaderParams;
        StrCopyBounded(p.szPref1, f.pref1);
        StrCopyBounded(p.szDeli1, f.deli1);
        StrCopyBounded(p.szPref2, f.pref2);
        StrCopyBounded(p.szDeli2, f.deli2);
        StrCopyBounded(p.szPost1, f.post1);
        StrCopyBounded(p.szPost2, f.post2);
        p.iBeg1 = f.beg1;
        p.iLen1 = f.len1;
        p.iBeg2 = f.beg2;
        p.iLen2 = f.len2;
    }
};

// Covers each reader type with whole, split and noisy input. The buffer limit is 25 characters: 26
// characters of garbage are dropped at once, and in the next-track case 10 and 16 characters
// together pass it. The key text "0A000000" is a hexadecimal number with its lowest byte first, so
// it reads as 10 and gives "0010".
TEST_F(CardReaderTest, LoginCutsTheCodeOutOfTheStream) {
    struct Case {
        const char* name;
        int type, model;
        Framing framing;
        std::vector<std::string> chunks;
        std::vector<int> results;
        const char* code;  // after the last chunk
        size_t bufferLeft;
    } cases[] = {
        {"card delivers once the delimiter arrives", 2, 0, kSingleTrack, {";1234", "5678", "?"}, {4, 4, 2}, "1234", 0},
        {"type 0 reads as a single track", 0, 0, kSingleTrack, {";12345678?"}, {2}, "1234", 0},
        {"delimiter before its search start", 2, 0, kSingleTrack, {";12?"}, {4}, "", 4},
        {"noise before the start marker", 2, 0, kSingleTrack, {"xx;98765?"}, {2}, "9876", 0},
        {"garbage past 25 characters is dropped", 2, 0, kSingleTrack,
         {"12345678901234567890123456", ";4321?"}, {4, 2}, "4321", 0},
        {"Uniwell key", 1, 1, kUniwell, {"a@xxxx0A000000y\r"}, {2}, "0010", 0},
        {"Uniwell end too early", 1, 1, kUniwell, {"a@xxxx0A000000\r"}, {4}, "", 15},
        {"Uniwell key released", 1, 1, kUniwell, {"u@\r"}, {1}, "", 0},
        {"Columbus key", 1, 0, kColumbus, {"0A000000abOUT", "123456"}, {4, 2}, "0010", 0},
        {"Columbus key taken away", 1, 0, kColumbus, {"OUT\r"}, {1}, "", 0},
        {"two-track card only collects", 3, 0, kSingleTrack, {";12345678?"}, {4}, "", 10},
        {"next-track card drops past 25", 4, 0, kSingleTrack, {";12345678?", "1234567890123456"}, {4, 4}, "", 0},
        {"OPOS types deliver nothing", 6, 0, kSingleTrack, {";12345678?"}, {1}, "junk", 0},
    };
    for (const Case& c : cases) {
        Use(c.type, c.model, c.framing);
        CCardReaderComm reader;
        // The start value tells a cleared code from an untouched one: waiting leaves an empty
        // string, while the OPOS type leaves "junk" as it was.
        char code[16] = "junk";
        std::vector<int> results = Feed(reader.Line(), c.chunks, [&] { return reader.ParseLogin(code); });
        EXPECT_EQ(results, c.results) << c.name;
        EXPECT_STREQ(code, c.code) << c.name;
        EXPECT_EQ(ReaderRxBuffer.size(), c.bufferLeft) << c.name;
    }
}

TEST_F(CardReaderTest, OnlyReceiveEventsAreParsed) {
    Use(2, 0, kSingleTrack);
    CCardReaderComm reader;
    char code[16];
    int result = -1;
    reader.Line().SetReceiveHandler([&] { result = reader.ParseLogin(code); });
    // A hangup reaches the same handler as received text, so the parser has to look at the kind of
    // event and give 0.
    reader.Line().Deliver(SerialControl::Event::Hangup, "");
    EXPECT_EQ(result, 0);
}

TEST_F(CardReaderTest, ReadersShareOneBufferThatEachNewReaderEmpties) {
    Use(2, 0, kSingleTrack);
    CCardReaderComm first;
    char code[16];
    EXPECT_EQ(Feed(first.Line(), {";12"}, [&] { return first.ParseLogin(code); }), std::vector<int>{4});
    EXPECT_EQ(ReaderRxBuffer, ";12");
    // Creating a second reader while the first still exists throws away the half card ";12" the
    // first had collected. Two readers can't collect side by side.
    CCardReaderComm second;
    EXPECT_TRUE(ReaderRxBuffer.empty());
}

TEST_F(CardReaderTest, SetupShowsTheRawTextAndDropsPast64) {
    Use(2, 0, kSingleTrack);
    CCardReaderComm reader;
    char code[16];
    char raw[128];
    // The setup parser also takes the sizes of both buffers and copies out the raw text, noise
    // included, so that a user can see what the device sends.
    auto parse = [&] { return reader.ParseSetup(code, sizeof code, raw, sizeof raw); };
    const std::string noise(30, 'z');
    // Thirty characters would already be dropped at login, where the limit is 25. Here they stay,
    // and the next ten bring the text to 40, still below 64.
    EXPECT_EQ(Feed(reader.Line(), {noise}, parse), std::vector<int>{4});
    EXPECT_EQ(ReaderRxBuffer, noise);  // kept: the setup limit is 64
    EXPECT_EQ(Feed(reader.Line(), {";55559999?"}, parse), std::vector<int>{2});
    EXPECT_EQ(raw, noise + ";55559999?");
    EXPECT_STREQ(code, "5555");
    EXPECT_EQ(Feed(reader.Line(), {std::string(65, 'q')}, parse), std::vector<int>{4});
    EXPECT_TRUE(ReaderRxBuffer.empty());
    // The setup dialog reads every type, the OPOS ones included.
    g_settingsFlags.Tip = 6;
    EXPECT_EQ(Feed(reader.Line(), {"x"}, parse), std::vector<int>{4});
}

// The hexadecimal bytes run from lowest to highest: "01020304" is 0x04030201, or 67305985, padded
// to "0067305985". A shorter length keeps the last digits, so 4 gives "0010" for 10, and a length
// over ten still gives ten.
TEST(IButtonTest, NumberIsLittleEndianWithTenDigits) {
    struct Case {
        const char* text;
        int length;
        const char* code;
    } cases[] = {
        {"0A000000", 4, "0010"},       {"0a000000", 4, "0010"},     {"FFFFFFFF", 10, "4294967295"},
        {"01020304", 10, "0067305985"}, {"01020304", 12, "0067305985"}, {"0A000000", 0, ""},
        {"\xb0\xc1\xb0\xb0", 4, "0010"},  // top bits cleared: "0A00"
        {"0A", 3, "010"},
    };
    for (const Case& c : cases) {
        char code[16] = "junk";
        CCardReaderComm::ParseIButton(c.text, c.length, code, sizeof code);
        EXPECT_STREQ(code, c.code) << c.text << " " << c.length;
    }
    // Three bytes hold two digits and the terminator, so "4294967295" is cut to its first two
    // digits instead of running past the buffer.
    char small[3];
    CCardReaderComm::ParseIButton("FFFFFFFF", 10, small, sizeof small);
    EXPECT_STREQ(small, "42");
}

// The digits after "COM" give the port, up to the first other character, and 0 when there are
// none. Parity and stop bits are indexes: 1 and 1 give "O" and "1.5", and values out of range,
// such as 5 and 7, fall back to "N" and "1".
TEST(ReaderCommSettingsTest, PortNumberAndSettingsText) {
    struct Case {
        const char* port;
        int speed, parity, dataBits, stopBits;
        int number;
        const char* settings;
    } cases[] = {
        {"COM3", 9600, 0, 8, 0, 3, "9600,N,8,1"},   {"COM10", 19200, 1, 7, 1, 10, "19200,O,7,1.5"},
        {"COM1", 2400, 2, 8, 2, 1, "2400,E,8,2"},    {"COM", 1200, 5, 8, 7, 0, "1200,N,8,1"},
        {"", 9600, 0, 8, 0, 0, "9600,N,8,1"},        {"COMx", 9600, 0, 8, 0, 0, "9600,N,8,1"},
        {"COM04", 9600, 0, 8, 0, 4, "9600,N,8,1"},   {"COM2x", 9600, 0, 8, 0, 2, "9600,N,8,1"},
    };
    for (const Case& c : cases) {
        CardReaderParams p{};
        StrCopyBounded(p.device.port, c.port);
        p.device.speed = c.speed;
        p.device.parity = c.parity;
        p.device.dataBits = c.dataBits;
        p.device.stopBits = c.stopBits;
        std::string settings;
        EXPECT_EQ(ReaderCommSettings(p, &settings), c.number) << c.port;
        EXPECT_EQ(settings, c.settings) << c.port;
    }
}

TEST_F(CardReaderTest, CardOverThePortLogsInThroughTheHandler) {
    TestPty pty;
    ASSERT_TRUE(pty.Ok());
    Use(2, 0, kSingleTrack);
    // The port field takes a device path as well as a COM name, which lets the test open the
    // pseudo terminal directly.
    StrCopyBounded(g_cardReaderParams.device.port, pty.SlavePath());
    g_cardReaderParams.device.speed = 9600;
    g_cardReaderParams.device.dataBits = 8;
    gui::ScriptedHost host;
    gui::ScopedHost scoped(host);

    CCardReaderComm reader;
    std::string delivered;
    // The handler may run on part of a card; the result is then 4 and the text waits in the
    // buffer. The login counts once the result is 2.
    reader.SetReceiveHandler([&] {
        char code[16];
        if (reader.ParseLogin(code) == 2)
            delivered = code;
    });
    EXPECT_EQ(reader.OpenPort(1), 1);
    ASSERT_TRUE(reader.IsPortOpen());
    // The card is sent in two halves, so the code must come out the same whether they arrive
    // together or apart.
    ASSERT_TRUE(pty.Send(";2468"));
    ASSERT_TRUE(pty.Send("1357?"));
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (delivered.empty() && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(delivered, "2468");
    EXPECT_TRUE(host.Texts().empty());

    // The device going away stops the watcher instead of waking the loop for ever.
    pty.CloseMaster();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(reader.OpenPort(0), 1);
    EXPECT_FALSE(reader.IsPortOpen());
}

// OpenPort returns 1 in each of these cases, so a failure shows just in IsPortOpen and the
// message. A blank reader name or an OPOS type keeps the message away, since no serial reader is
// expected there.
TEST_F(CardReaderTest, PortThatDoesNotOpenIsReportedAndOnlyWhenAReaderIsSet) {
    gui::ScriptedHost host;
    gui::ScopedHost scoped(host);
    struct Case {
        const char* name;
        const char* config;
        int type;
        std::vector<std::string> texts;
    } cases[] = {
        {"missing port", "CARD", 2, {"Error port for Reader!!"}},
        {"no reader configured", "  ", 2, {}},
        {"OPOS type", "CARD", 5, {}},
    };
    for (const Case& c : cases) {
        host.Clear();
        Use(c.type, 0, kSingleTrack);
        // Must follow Use, which sets the name to "CARD" itself.
        StrCopyBounded(qparams.CardReaderName, c.config);
        StrCopyBounded(g_cardReaderParams.device.port, "COM97");
        g_cardReaderParams.device.speed = 9600;
        g_cardReaderParams.device.dataBits = 8;
        CCardReaderComm reader;
        EXPECT_EQ(reader.OpenPort(1), 1) << c.name;
        EXPECT_FALSE(reader.IsPortOpen()) << c.name;
        EXPECT_EQ(host.Texts(), c.texts) << c.name;
    }
}

}  // namespace
