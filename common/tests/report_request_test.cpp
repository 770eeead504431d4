#include "common/number.h"
#include "common/report_request.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/paths/paths.h"
#include "platform/process/process.h"
#include "common/text.h"

namespace fs = std::filesystem;

namespace {

// A file that does not exist gives an empty text, which the waiting loops below use to mean that
// the program has not written yet.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The length is deduced from the array, so the text is cut to the field and terminated. A plain
// pointer does not compile here.
template <size_t N>
void Set(char (&field)[N], const char* text) {
    std::snprintf(field, N, "%s", text);
}

// 5 March 2024, 09:07:05, which appears in file names as 20240305090705.
const LocalTime kFixed{2024, 3, 5, 9, 7, 5, 0};

class ReportRequestTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/brovan_request_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // The folder itself is not created here, so a test can check whether the code under test
        // made it, and with which rights.
        root = dir / "root";
        PathsSetRoot(root.string());
        ClockSetFixed(&kFixed);
        std::memset(&connection, 0, sizeof connection);
        Set(connection.host, "SRV01");
        Set(connection.database, "DKOLMAR2024");
        Set(connection.user, "kasa");
        Set(connection.password, "Lozinka1");
        std::memset(&request, 0, sizeof request);
    }
    void TearDown() override {
        ClockSetFixed(nullptr);
        PathsSetRoot("");
        fs::remove_all(dir);
    }
    void WriteReply(const std::string& name, const std::string& content) {
        // Created on demand, because reading a reply does not need the folder to exist beforehand.
        fs::create_directories(root);
        std::ofstream(root / name, std::ios::binary) << content;
    }
    // Both ends are included, and the text names its own line number, which shows at once when a
    // field was taken from the wrong line.
    static std::string Lines(int from, int to) {
        std::string text;
        for (int i = from; i <= to; ++i)
            text += StrPrintf("L%d\r\n", i);
        return text;
    }
    fs::path dir, root;
    DbConnection connection;
    ReportRequest request;
};

TEST_F(ReportRequestTest, FilledRequestGivesThe31LinesOfTheFile) {
    Set(request.programCode, "002");
    Set(request.reportCode, "250");
    Set(request.filePath, "/root/MIRVEX002250.PRN");
    Set(request.dateFrom, "01.01.2024");
    Set(request.dateTo, "05.03.2024");
    Set(request.key1, "DKP2400000012");
    Set(request.key2, "7");
    Set(request.title, "ISPIS NORMATIVA");
    // param[i] belongs on line i + 11 of the file, and its text says so: param[0] is "p11" and
    // param[10] is "p21".
    for (int i = 0; i < 11; ++i)
        std::snprintf(request.param[i], sizeof request.param[i], "p%d", i + 11);
    Set(request.param[4], "");
    Set(request.operatorName, "Ana Šimić");
    Set(request.operatorId, "47");
    Set(request.serverDate, "05.03.2024");
    Set(request.costCentre, "MT1");
    Set(request.costCentreName, "Pekara\nCentar");  // a line end inside a field must not add a line
    Set(request.firmCode, "F1");
    Set(request.firmName, "Pekarna Čokolino d.o.o.");
    Set(request.firmLine2, "Ilica 1, Zagreb");
    Set(request.finalFlag, "T");
    Set(request.printMode, "A");

    EXPECT_EQ(ReportRequestText(request, connection),
              "002\r\n250\r\n/root/MIRVEX002250.PRN\r\nSRV01\r\nDKOLMAR2024\r\n"
              "01.01.2024\r\n05.03.2024\r\nDKP2400000012\r\n7\r\nISPIS NORMATIVA\r\n"
              "p11\r\np12\r\np13\r\np14\r\n\r\np16\r\np17\r\np18\r\np19\r\np20\r\np21\r\n"
              "Ana Šimić\r\n47\r\n05.03.2024\r\nMT1\r\nPekara\r\nF1\r\nPekarna Čokolino d.o.o.\r\n"
              "Ilica 1, Zagreb\r\nT\r\nA\r\n");

    // An empty request has the same shape: three empty lines, the host, the database, and 26 more
    // empty lines for 6 to 31.
    ReportRequest empty{};
    std::string expected = "\r\n\r\n\r\nSRV01\r\nDKOLMAR2024\r\n";
    for (int line = 6; line <= 31; ++line)
        expected += "\r\n";
    EXPECT_EQ(ReportRequestText(empty, connection), expected);
}

TEST_F(ReportRequestTest, FileNamesPadShortCodesAndKeepLongOnes) {
    // A report code is padded on the left to three characters, so "2" becomes two blanks and a 2.
    // A longer one such as "50081" is kept whole, so the time does not begin at a fixed position
    // in the name.
    const struct {
        const char* program;
        const char* report;
        const char* expected;
    } cases[] = {
        {"zuk", "2", "MIRVEXzuk  220240305090705.PRN"},
        {"002", "504", "MIRVEX00250420240305090705.PRN"},
        {"002", "50081", "MIRVEX0025008120240305090705.PRN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReportRequestFileName(c.program, c.report, kFixed), c.expected);
}

// The names the report program reads back: the time that orders requests, the counter of a second
// request of one second, and the claim of a run, which must be told apart from the names kept aside.
TEST(ReportRequestNames, TimeCounterAndClaimAreReadBackFromTheNamesWritten) {
    const std::string name = ReportRequestFileName("002", "504", kFixed);
    // The counter is written as an underscore and three digits before the extension.
    const std::string second = ReportRequestNameWithCounter(name, 1);
    EXPECT_EQ(second, "MIRVEX00250420240305090705_001.PRN");
    EXPECT_EQ(ReportRequestNameWithCounter(second, 12), "MIRVEX00250420240305090705_012.PRN") << "one counter";
    // Counter 0 stands for the first request and leaves the name as it is.
    EXPECT_EQ(ReportRequestNameWithCounter(name, 0), name);
    struct TimeCase {
        std::string name;
        const char* time;
    };
    // The first three names carry fourteen digits of time, whatever padding or counter surrounds
    // them. The last two give an empty text: one has no time at all, the other has a letter in
    // place of the last digit.
    const TimeCase times[] = {
        {name, "20240305090705"},
        {second, "20240305090705"},
        {ReportRequestFileName("zuk", "2", kFixed), "20240305090705"},
        {"MIRVEX002504.PRN", ""},
        {"MIRVEX0025042024030509070x.PRN", ""},
    };
    for (const TimeCase& c : times)
        EXPECT_EQ(ReportRequestNameTime(c.name), c.time) << c.name;

    // The suffix joins the first argument with the second, and pads the third to nine digits:
    // 1733130000 and 5 give 1733130000000000005.
    const std::string claim = ReportRequestClaimSuffix(4321, 1733130000, 5);
    EXPECT_EQ(claim, ".run4321-1733130000000000005");
    struct ClaimCase {
        std::string claimed;
        bool parsed;
        std::string name;
        long pid;
    };
    // The number after the dash needs more than nine digits, because the last nine are the part
    // below a second: 1000000001 is second 1, while 123456789 has no seconds left and is refused.
    // The process number must be digits and not 0. The name before the suffix must end in .PRN in
    // either case, so the .DAT name is refused.
    const ClaimCase claims[] = {
        {name + claim, true, name, 4321},
        {second + claim, true, second, 4321},
        {"/folder/" + name + ".run7-1000000001", true, "/folder/" + name, 7},
        {"MIRVEX002504.prn.run7-1000000001", true, "MIRVEX002504.prn", 7},
        {name + ".run7-123456789", false, "", 0},
        {name, false, "", 0},
        {name + ".damaged", false, "", 0},
        {name + ".failed.2", false, "", 0},
        {name + ".run", false, "", 0},
        {name + ".run7-", false, "", 0},
        {name + ".run-1", false, "", 0},
        {name + ".run0-1000000001", false, "", 0},
        {name + ".runx7-1000000001", false, "", 0},
        {"MIRVEX002504.DAT.run7-1000000001", false, "", 0},
    };
    for (const ClaimCase& c : claims) {
        std::string original;
        long pid = 0;
        long long seconds = 0;
        EXPECT_EQ(ParseReportRequestClaim(c.claimed, &original, &pid, &seconds), c.parsed) << c.claimed;
        if (c.parsed) {
            EXPECT_EQ(original, c.name) << c.claimed;
            EXPECT_EQ(pid, c.pid) << c.claimed;
            // Names built with claim carry 1733130000 seconds; the other accepted ones end in
            // 1000000001, which is second 1.
            EXPECT_EQ(seconds, c.claimed.ends_with(claim) ? 1733130000 : 1) << c.claimed;
        }
    }
}

TEST_F(ReportRequestTest, WritesThePrivateFileAndStartsTheProgramWithoutArguments) {
    fs::path programs = dir / "bin";
    fs::create_directories(programs);
    fs::path marker = dir / "started";
    // The script writes the number of its arguments to the marker, so "0" proves that it was
    // started without any.
    std::ofstream(programs / "mirvexzuk") << "#!/bin/sh\necho \"$#\" > '" << marker.string() << "'\n";
    fs::permissions(programs / "mirvexzuk", fs::perms::owner_all);
    Set(request.programCode, "zuk");
    Set(request.reportCode, "2");
    Set(request.title, "CJENIK");

    std::string message;
    ASSERT_EQ(WriteReportRequest(request, connection, programs.string(), &message), 1) << message;
    fs::path file = root / "MIRVEXzuk  220240305090705.PRN";
    EXPECT_STREQ(request.filePath, file.c_str());
    EXPECT_EQ(ReadAll(file), ReportRequestText(request, connection));
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // The owner alone may read the file and, as checked below, enter the folder that was created
    // for it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(root.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The program runs as a process of its own and may finish after the call returns. The loop
    // waits at most 500 times 10 ms, about five seconds, and stops as soon as the marker has
    // content.
    for (int i = 0; i < 500 && ReadAll(marker).empty(); ++i)
        SleepMs(10);
    EXPECT_EQ(ReadAll(marker), "0\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);  // no temporary file
}

TEST_F(ReportRequestTest, MissingProgramIsReportedAndTheRequestStays) {
    Set(request.programCode, "002");
    Set(request.reportCode, "350");
    std::string message;
    // The request is written before the program is started. A failed start therefore returns 0
    // with the full path of the program in the message, and the file remains.
    EXPECT_EQ(WriteReportRequest(request, connection, (dir / "nowhere").string(), &message), 0);
    EXPECT_NE(message.find((dir / "nowhere" / "mirvex002").string()), std::string::npos) << message;
    EXPECT_TRUE(fs::exists(root / "MIRVEX00235020240305090705.PRN"));
}

TEST_F(ReportRequestTest, CodesThatCouldNameAnotherFileAreRefused) {
    // The codes become part of a file name and of a program name. Path characters, blanks, an
    // empty code and a program code of four characters are refused.
    const std::pair<const char*, const char*> cases[] = {{"../", "2"}, {"zuk", "../x"}, {"", "2"},
                                                         {"zuk", ""},  {"a b", "1"},    {"0021", "1"}};
    for (const auto& [program, report] : cases) {
        std::memset(&request, 0, sizeof request);
        Set(request.programCode, program);
        Set(request.reportCode, report);
        std::string message;
        EXPECT_EQ(WriteReportRequest(request, connection, dir.string(), &message), 0)
            << program << "|" << report;
        EXPECT_NE(message, "");
    }
    // The folder was not even created, so the codes are checked before anything touches the disk.
    EXPECT_FALSE(fs::exists(root));
}

TEST_F(ReportRequestTest, ReplyFillsTheRecordButNeverTheLogin) {
    std::string lines =
        "zuk\r\n2\r\nC:\\elsewhere\\x.DAT\r\nNEWHOST\r\n\r\n01.02.2024\r\n\r\nK1\r\n\r\nNASLOV\r\n" +
        Lines(11, 30) + "1\r\nL32\r\n";
    WriteReply("DATAzuk0001.DAT", lines);
    // Filled with junk, so a field expected to be empty must really have been cleared by the read.
    std::memset(&request, 0x5a, sizeof request);

    ASSERT_EQ(ReadReportFile("DATA", "zuk", ".DAT", request, connection), 1);
    // The path is that of the file actually read, not the one written on its third line.
    EXPECT_STREQ(request.filePath, (root / "DATAzuk0001.DAT").c_str());
    EXPECT_STREQ(request.programCode, "zuk");
    EXPECT_STREQ(request.reportCode, "2");
    EXPECT_STREQ(connection.host, "NEWHOST");
    EXPECT_STREQ(connection.database, "DKOLMAR2024");  // an empty line 5 changes nothing
    // The format has no line for the user or the password, so both keep the values from SetUp.
    EXPECT_STREQ(connection.user, "kasa");
    EXPECT_STREQ(connection.password, "Lozinka1");
    EXPECT_STREQ(request.dateFrom, "01.02.2024");
    EXPECT_STREQ(request.dateTo, "");
    EXPECT_STREQ(request.key1, "K1");
    EXPECT_STREQ(request.key2, "");
    EXPECT_STREQ(request.title, "NASLOV");
    EXPECT_STREQ(request.param[0], "L11");
    EXPECT_STREQ(request.param[10], "L21");
    EXPECT_STREQ(request.firmLine2, "L29");
    EXPECT_STREQ(request.finalFlag, "L30");
    EXPECT_STREQ(request.printMode, "1");
}

TEST_F(ReportRequestTest, LongLinesAreCutToTheirFieldWithoutShiftingTheRest) {
    std::string longKey = std::string(61, 'k') + "čć" + std::string(300, 'z');  // byte 63 is inside ć
    std::string lines = "zuk\n2\n\n\n\n\n\n" + longKey + "\nkey2\rignored\ntitle\n";
    WriteReply("DATAzuk1.DAT", lines);
    ASSERT_EQ(ReadReportFile("DATA", "zuk", ".DAT", request, connection), 1);
    // 61 letters and the two bytes of č make 63, which fills the 64-byte field together with its
    // terminator. The rest of the long line is skipped, and key2 still gets its own line.
    EXPECT_EQ(std::string(request.key1), std::string(61, 'k') + "č");
    EXPECT_STREQ(request.key2, "key2");
    EXPECT_STREQ(request.title, "title");
}

TEST_F(ReportRequestTest, AFileThatIsNotUtf8IsRefusedWholeWithItsNameAndLine) {
    using namespace std::string_literals;
    struct Case {
        const char* prefix;
        std::string damage;
        int line;
    };
    // Damage is placed on first, middle and last lines, in fields of the record as well as of the
    // connection. The number is the line the message must name.
    const Case cases[] = {
        {"DATA", "NEW\xC3HOST", 4},             // a sequence cut short, in the host
        {"DATA", "DKOLMAR\xFF", 5},             // a byte that never starts one, in the database
        {"MIRVEX", "\xC0\xAF", 10},            // an overlong '/'
        {"MIRVEX", "\xED\xA0\x80", 27},        // a surrogate
        {"DATA", "zu\0k"s, 1},                  // a NUL
        {"DATA", "Firma \xE2\x82", 31},         // cut at the end of the last line read
    };
    for (const Case& c : cases) {
        std::string lines;
        for (int i = 1; i <= 31; ++i)
            lines += (i == c.line ? c.damage : (i == 1 ? "zuk"s : StrPrintf("L%d", i))) + "\r\n";
        const std::string name = std::string(c.prefix) + "zuk0001.DAT";
        WriteReply(name, lines);
        std::memset(&request, 0x5a, sizeof request);
        std::string message;
        // The result is 1 because a matching file was found. That it was not used shows in the
        // message and in the emptied record.
        ASSERT_EQ(ReadReportFile(c.prefix, "zuk", ".DAT", request, connection, &message), 1) << c.line;
        EXPECT_EQ(message, "Datoteka " + (root / name).string() + " je oštećena (redak " + NumberText(c.line) +
                               ") i nije upotrijebljena !!!");
        EXPECT_STREQ(connection.host, "SRV01") << c.line;
        EXPECT_STREQ(connection.database, "DKOLMAR2024") << c.line;
        EXPECT_STREQ(request.programCode, "") << c.line;
        EXPECT_STREQ(request.key1, "") << c.line;
        EXPECT_STREQ(request.firmCode, "") << c.line;
        fs::remove(root / name);
    }
    // Croatian letters and a long line are no damage.
    WriteReply("DATAzuk0001.DAT", "zuk\r\n2\r\n\r\nšđčćž.local\r\nDKOLMAR2024\r\n" + std::string(400, 'x') + "\r\n");
    std::string message = "stale";
    ASSERT_EQ(ReadReplyFile("zuk", &message), 1);
    EXPECT_EQ(message, "stale");
}

// Lines 4 and 5 reach the connection whole or the file is not used: the host within its field and
// without control characters (a socket folder is a path), the database a plain name of the data
// folder within its field.
TEST_F(ReportRequestTest, TheConnectionLinesAreTakenWholeAndTheDatabaseOnlyAsAPlainName) {
    struct Case {
        int line;
        std::string value;
        bool damaged;
    };
    // The lengths test both sides of each limit: 127 characters fit the database field and 128 do
    // not; for the host the limit lies between 63 and 64. Slashes are accepted in a host, where
    // they name a socket folder, but not in a database name.
    const Case cases[] = {
        {5, "DKOLMAR2026", false},
        {5, std::string(127, 'D'), false},
        {5, "../DKOLMAR2026", true},
        {5, "/tmp/DKOLMAR2026", true},
        {5, "DATA_ZUK/DKOLMAR2026", true},
        {5, "C:\\1ORBELAN\\DKOLMAR2026", true},
        {5, "..", true},
        {5, ".DKOLMAR2026", true},
        {5, "DKOLMAR\t2026", true},
        {5, std::string(128, 'D'), true},
        {5, std::string(5000, 'D'), true},
        {4, "/var/run/postgresql", false},
        {4, std::string(63, 'h'), false},
        {4, std::string(64, 'h'), true},
        {4, "SRV\x01", true},
    };
    for (const Case& c : cases) {
        std::string lines;
        for (int i = 1; i <= 31; ++i)
            lines += (i == c.line ? c.value : i == 1 ? std::string("zuk") : StrPrintf("L%d", i)) + "\r\n";
        WriteReply("DATAzuk0001.DAT", lines);
        std::string message;
        ASSERT_EQ(ReadReportFile("DATA", "zuk", ".DAT", request, connection, &message), 1) << c.value;
        if (c.damaged) {
            EXPECT_EQ(message, "Datoteka " + (root / "DATAzuk0001.DAT").string() + " je oštećena (redak " +
                                   NumberText(c.line) + ") i nije upotrijebljena !!!")
                << c.value;
            EXPECT_STREQ(connection.host, "SRV01") << c.value;
            EXPECT_STREQ(connection.database, "DKOLMAR2024") << c.value;
        } else {
            EXPECT_EQ(message, "") << c.value;
            // The two arrays differ in length. The conditional turns them into pointers, and
            // comparing with a std::string then compares the contents.
            EXPECT_EQ(c.line == 4 ? connection.host : connection.database, c.value);
            // A file that was accepted replaced both values: the line not under test brought in
            // "L4" or "L5". Both are reset because the damaged cases expect the starting values.
            Set(connection.host, "SRV01");
            Set(connection.database, "DKOLMAR2024");
        }
        fs::remove(root / "DATAzuk0001.DAT");
    }
}

TEST_F(ReportRequestTest, OnlyTheFirstMatchingFileIsReadAndTheOthersStay) {
    // The root folder does not exist yet at this point; that counts as no file found.
    EXPECT_EQ(ReadReplyFile("zuk"), 0);

    // The second file is created first, so the order of creation cannot be what selects 0001.
    WriteReply("DATAzuk0002.DAT", "zuk\n2\n");
    WriteReply("DATAzuk0001.DAT", "zuk\n1\n");
    WriteReply("DATAstr0000.DAT", "str\n9\n");
    // The name does not end in .DAT, so it must not match although it would sort before 0001.
    WriteReply("DATAzuk0000.DAT.bak", "zuk\n8\n");
    // A folder whose name fits the pattern. Since '.' sorts before '0' it would come first if the
    // name alone decided.
    fs::create_directory(root / "DATAzuk.DAT");
    fs::create_symlink(root / "DATAzuk0001.DAT", root / "DATAzuk0000.DAT");
    std::memset(&request, 0x5a, sizeof request);

    ASSERT_EQ(ReadReportFile("DATA", "zuk", ".DAT", request, connection), 1);
    EXPECT_STREQ(request.reportCode, "1");
    EXPECT_TRUE(fs::exists(root / "DATAzuk0002.DAT"));

    // A call that finds nothing still clears the record, so data from an earlier file cannot be
    // taken for a new reply.
    EXPECT_EQ(ReadReportFile("DATA", "xyz", ".DAT", request, connection), 0);
    EXPECT_STREQ(request.reportCode, "");  // zeroed even when nothing is found
    EXPECT_STREQ(request.filePath, "");
}

}  // namespace

TEST_F(ReportRequestTest, TwoRequestsOfTheSameCodesInOneSecondAreBothKeptAndServedInOrder) {
    fs::path programs = dir / "bin";
    fs::create_directories(programs);
    // Does nothing and exits with success; this test is about the files, and the program just has
    // to be startable.
    std::ofstream(programs / "mirvex002") << "#!/bin/sh\nexit 0\n";
    fs::permissions(programs / "mirvex002", fs::perms::owner_all);
    std::string message;
    std::vector<std::string> written;
    for (const char* title : {"PRVI", "DRUGI", "TRECI"}) {
        // Clears filePath as well, so each path recorded below comes from its own call.
        std::memset(&request, 0, sizeof request);
        Set(request.programCode, "002");
        Set(request.reportCode, "603");
        Set(request.title, title);
        ASSERT_EQ(WriteReportRequest(request, connection, programs.string(), &message), 1) << message;
        written.push_back(request.filePath);
    }
    // The clock stands still, so all three names have the same time. The first stays plain, and
    // the next ones get counters 1 and 2 instead of overwriting it.
    EXPECT_EQ(written[0], (root / "MIRVEX00260320240305090705.PRN").string());
    EXPECT_EQ(written[1], (root / "MIRVEX00260320240305090705_001.PRN").string());
    EXPECT_EQ(written[2], (root / "MIRVEX00260320240305090705_002.PRN").string());
    // A request of the next second sorts after all three.
    const LocalTime later{2024, 3, 5, 9, 7, 6, 0};
    // One second later the name is new again, so this request needs no counter. The program and
    // report codes are still those of the last loop pass.
    ClockSetFixed(&later);
    Set(request.title, "KASNIJI");
    ASSERT_EQ(WriteReportRequest(request, connection, programs.string(), &message), 1) << message;

    std::vector<std::string> titles;
    ReportRequest read{};
    while (ReadReportFile("MIRVEX", "002", ".PRN", read, connection) == 1) {
        titles.push_back(read.title);
        // Reading leaves the file in place. Without this removal the same request would be found
        // again and the loop would not end.
        fs::remove(read.filePath);
    }
    // Plain text order of the names gives the same sequence: '.' sorts before '_', so the name
    // without a counter comes ahead of _001, and a later second follows both.
    EXPECT_EQ(titles, (std::vector<std::string>{"PRVI", "DRUGI", "TRECI", "KASNIJI"}));
}

TEST_F(ReportRequestTest, TheProgramIsStartedFromTheHelpFolderOfTheProgramFolder) {
    fs::path programFolder = dir / "program";
    fs::create_directories(programFolder / "help");
    // The overload used below takes no folder for the programs, so the place to look is set
    // through the paths module.
    PathsSetProgramFolder(programFolder.string());
    fs::path marker = dir / "started";
    std::ofstream(programFolder / "help" / "mirvex002") << "#!/bin/sh\necho started > '" << marker.string() << "'\n";
    fs::permissions(programFolder / "help" / "mirvex002", fs::perms::owner_all);
    // This overload works on the global request, which other tests in the process may have filled.
    std::memset(&g_reportRequest, 0, sizeof g_reportRequest);
    Set(g_reportRequest.programCode, "002");
    Set(g_reportRequest.reportCode, "603");
    std::string message;
    EXPECT_EQ(WriteReportRequest(&message), 1) << message;
    // The script runs on its own, so its output is awaited for about five seconds at most.
    for (int i = 0; i < 500 && ReadAll(marker).empty(); ++i)
        SleepMs(10);
    EXPECT_EQ(ReadAll(marker), "started\n");

    // help has no program for code 003. The message must name the full path that was tried, which
    // also confirms the folder.
    Set(g_reportRequest.programCode, "003");
    EXPECT_EQ(WriteReportRequest(&message), 0);
    EXPECT_NE(message.find((programFolder / "help" / "mirvex003").string()), std::string::npos) << message;
    // TearDown resets the root and the clock but not this folder, so the test puts it back itself.
    PathsSetProgramFolder("");
}
