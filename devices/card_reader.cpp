/*
 * Cuts operator codes out of the text that a card or i-Button reader sends over a serial line.
 * OpenPort sets the line up from the global reader settings; the receive handler then calls
 * ParseLogin or ParseSetup, and both pass the event to Cut. A code may arrive in pieces, so Cut
 * collects them in ReaderRxBuffer, which outlives the single call and is emptied on construction,
 * after a code, on release of a key and when it grows too long.
 */
#include "devices/card_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/number.h"
#include "common/params.h"
#include "common/reader_settings.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "devices/reader_text.h"

namespace {

// Buffer lengths above which text without a complete code is thrown away; the setup dialog allows
// more, so that longer raw text can be seen.
constexpr size_t kLoginDropAbove = 25;
constexpr size_t kSetupDropAbove = 64;
constexpr int kIButtonDigits = 8;

int HexValue(char c) {
    // Drops the eighth bit, so a digit that arrives with a parity bit set is still recognised. A
    // character that is no hexadecimal digit counts as 0.
    c = static_cast<char>(c & 0x7f);
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

}  // namespace

int32_t ReaderCommSettings(const CardReaderParams& params, std::string* settings) {
    const char* parity = params.device.parity == 1 ? "O" : params.device.parity == 2 ? "E" : "N";
    // stopBits is a selector, not a count: 1 means 1.5, 2 means 2 and other values mean 1.
    const char* stop = params.device.stopBits == 1 ? "1.5" : params.device.stopBits == 2 ? "2" : "1";
    char text[64];
    std::snprintf(text, sizeof text, "%d,%s,%d,%s", params.device.speed, parity, params.device.dataBits, stop);
    *settings = text;
    // strnlen because the port field may be filled to its end without a terminator. COM12 has
    // length 5, and the text from the fourth character gives 12.
    const size_t length = ::strnlen(params.device.port, sizeof params.device.port);
    return length > 3 ? LeadingInt(std::string(params.device.port + 3, length - 3)) : 0;
}

CCardReaderComm::CCardReaderComm(QWidget* owner) : line_(owner) {
    ReaderRxBuffer.clear();
}

CCardReaderComm::~CCardReaderComm() = default;

int32_t CCardReaderComm::OpenPort(int32_t open) {
    if (StrIsSpaces(qparams.CardReaderName) != 0 || g_settingsFlags.Tip >= 5)
        return 1;
    if (open == 0) {
        line_.Close();
        return 1;
    }
    std::string settings;
    int32_t number = ReaderCommSettings(g_cardReaderParams, &settings);
    // A device path in the settings is used as it stands; a COM name goes by its number.
    const std::string name(g_cardReaderParams.device.port,
                           ::strnlen(g_cardReaderParams.device.port, sizeof g_cardReaderParams.device.port));
    line_.Open(name.find('/') != std::string::npos ? name : "COM" + std::to_string(number), settings);
    return 1;
}

int32_t CCardReaderComm::ParseLogin(char* code, size_t codeSize) {
    if (g_settingsFlags.Tip > 4)
        return 1;
    if (!line_.IsReceiveEvent())
        return 0;
    return Cut(code, codeSize, kLoginDropAbove);
}

// Received() is read here and again in Cut, so it must return the same text twice within one
// event.
int32_t CCardReaderComm::ParseSetup(char* code, size_t codeSize, char* raw, size_t rawSize) {
    if (!line_.IsReceiveEvent())
        return 0;
    // The buffer as this event leaves it, before a cut empties it.
    StrCopyBounded(raw, rawSize, ReaderRxBuffer + line_.Received());
    return Cut(code, codeSize, kSetupDropAbove);
}

void CCardReaderComm::ParseIButton(const char* text, int32_t length, char* code, size_t codeSize) {
    uint32_t number = 0;
    const size_t available = std::strlen(text);
    // Only full pairs are read, so a short text leaves the upper bytes 0. The digits 01020000 give
    // bytes 1, 2, 0, 0, hence 1 + 2 * 256 = 513.
    for (size_t i = 0; i < 4 && 2 * i + 1 < available; ++i) {
        uint32_t byte = static_cast<uint32_t>(HexValue(text[2 * i]) * 16 + HexValue(text[2 * i + 1]));
        number |= byte << (8 * i);
    }
    char digits[16];
    std::snprintf(digits, sizeof digits, "%010u", number);
    const size_t total = std::strlen(digits);
    // 513 prints as 0000000513, and length 4 keeps 0513. A negative length keeps nothing, one
    // above ten keeps all ten digits.
    const size_t keep = std::min(total, static_cast<size_t>(std::max(length, 0)));
    StrCopyBounded(code, codeSize, std::string_view(digits + total - keep, keep));
}

int32_t CCardReaderComm::Cut(char* code, size_t codeSize, size_t dropAbove) {
    const CardReaderParams& p = g_cardReaderParams;
    // Markers that the branch below does not look for stay at -1, so the release test cannot see
    // those of an earlier event.
    positions_ = {};
    ReaderRxBuffer += line_.Received();
    const std::string& buffer = ReaderRxBuffer;
    const int type = g_settingsFlags.Tip;
    bool complete = false;
    std::string found;

    auto iButton = [&](int start) {
        char number[16];
        ParseIButton(MidText(buffer, start, kIButtonDigits).c_str(), p.iLen1, number, sizeof number);
        found = number;
        complete = true;
    };
    if (type == 0 || type == 2) {
        positions_.p1 = FindText(buffer, p.szPref1, 0);
        // The search for the end marker starts behind the code, so the same character inside it
        // does not count. With iBeg1 1 and iLen1 8, the text ;12345678? has markers ; at 0 and ?
        // at 9 and gives 12345678.
        positions_.d1 = FindText(buffer, p.szDeli1, p.iBeg1 + p.iLen1);
        if (positions_.p1 >= 0 && positions_.d1 >= 0) {
            found = MidText(buffer, positions_.p1 + p.iBeg1, p.iLen1);
            complete = true;
        }
    } else if (type == 1 && g_settingsFlags.iModelCR == 1) {
        positions_.p1 = FindText(buffer, p.szPref1, 0);
        positions_.d1 = FindText(buffer, p.szDeli1, p.iBeg1 + p.iLen1);
        positions_.p2 = FindText(buffer, p.szPref2, 0);
        positions_.d2 = FindText(buffer, p.szDeli2, p.iBeg2 + p.iLen2);
        if (positions_.p1 >= 0 && positions_.d1 >= 0)
            iButton(positions_.p1 + 6);
    } else if (type == 1) {
        positions_.p5 = FindText(buffer, p.szPost1, 0);
        positions_.p6 = FindText(buffer, p.szPost2, 0);
        if (positions_.p5 >= 0 && buffer.size() > 18)
            iButton(positions_.p5 - 10);
    }

    if (complete) {
        StrCopyBounded(code, codeSize, found);
        lastCode_ = found;
        ReaderRxBuffer.clear();
        return 2;
    }
    if (codeSize > 0)
        code[0] = '\0';
    // The key was taken away: the release markers, or the end marker alone in a short buffer.
    const bool released = (positions_.p2 >= 0 && positions_.d2 >= 0) ||
                          (positions_.p6 >= 0 && buffer.size() < 6);
    if (type == 1 && released) {
        ReaderRxBuffer.clear();
        return 1;
    }
    // Text that has outgrown the limit without giving a code is dropped, so noise cannot block
    // later reads; the result is still 4.
    if (buffer.size() > dropAbove)
        ReaderRxBuffer.clear();
    return 4;
}
