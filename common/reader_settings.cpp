/*
 * Fills a card reader block from the Reader section of a settings store. The two loaders that take
 * no store pass ProgramSettings() and the shared g_cardReaderParams to the three-argument
 * QGetSrdParams. That one clears the block, has QGetSrdDevice read the port and line settings,
 * then adds the framing of both tracks.
 */
#include "common/reader_settings.h"

#include <cstring>
#include <string>

#include "common/number.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "common/trace.h"
#include "platform/settings/settings_store.h"

CardReaderParams g_cardReaderParams = {};

namespace {

constexpr char kReader[] = "Reader";

// A settings text that holds a decimal number ("9600"); 0 when it does not start with one.
int32_t TextNumber(SettingsStore& store, const char* name) {
    return LeadingInt(store.GetString(kReader, name));
}

}  // namespace

void QGetSrdCmd(const char* text, char* dest, size_t destSize) {
    TraceWrite("QGetSrdCmd()");
    ParseByteList(text, reinterpret_cast<unsigned char*>(dest), destSize, true);
}

int QGetSrdDevice(SettingsStore& store, CardReaderParams* params) {
    StrCopyBounded(params->naziv, store.GetString(kReader, "Name"));
    std::string port = store.GetString(kReader, "port");
    // A blank port is only traced; loading goes on and the result is still 1.
    if (StrIsSpaces(port.c_str()) != 0) {
        TraceWrite("Srd params ??");
    }
    StrCopyBounded(params->device.port, sizeof params->device.port, port);
    params->device.speed = TextNumber(store, "speed");
    params->device.parity = ParityCode(store.GetString(kReader, "parity").c_str());
    params->device.dataBits = TextNumber(store, "databits");
    params->device.stopBits = store.GetInt(kReader, "stopbits", 0);
    params->device.flowControl = FlowControlCode(store.GetString(kReader, "flowcontrol").c_str());
    // Case-sensitive test of the first four characters: "OposMsr" gives 1, "OPOS" gives 0.
    params->opos = std::strncmp(params->naziv, "Opos", 4) == 0 ? 1 : 0;
    return 1;
}

int QGetSrdParams(SettingsStore& store, const char* readerName, CardReaderParams* params) {
    TraceWrite("QGetSrdParams():");
    // Must come before QGetSrdDevice, whose values it would wipe. It also resets oposClaimed,
    // which no setting restores.
    std::memset(params, 0, sizeof *params);
    // The name only decides whether to load and takes no part in the lookup: any two non-blank
    // names read the same section.
    if (StrIsSpaces(readerName) != 0) {
        return 0;
    }
    QGetSrdDevice(store, params);
    // A start marker that begins with a backslash is a byte list; the delimiters always are.
    struct Marker {
        const char* name;
        char* field;
        bool alwaysBytes;
    };
    const Marker markers[] = {
        {"szPref1", params->szPref1, false}, {"szPref2", params->szPref2, false},
        {"szDeli1", params->szDeli1, true},  {"szDeli2", params->szDeli2, true},
    };
    for (const Marker& m : markers) {
        std::string text = store.GetString(kReader, m.name);
        // As szPref1, "\2\51" becomes the bytes 2 and 51, while "%" is copied as it stands.
        if (m.alwaysBytes || (!text.empty() && text[0] == '\\')) {
            // The 64 repeats the declared size of the four fields, which a char pointer no longer
            // carries.
            QGetSrdCmd(text.c_str(), m.field, 64);
        } else {
            StrCopyBounded(m.field, 64, text);
        }
    }
    StrCopyBounded(params->szPost1, store.GetString(kReader, "szPost1"));
    StrCopyBounded(params->szPost2, store.GetString(kReader, "szPost2"));
    params->iBeg1 = store.GetInt(kReader, "iBeg1", 0);
    params->iBeg2 = store.GetInt(kReader, "iBeg2", 0);
    params->iLen1 = store.GetInt(kReader, "iLen1", 0);
    params->iLen2 = store.GetInt(kReader, "iLen2", 0);
    TraceWrite("QGetSrdParams():  ok = %1d", 1);
    return 1;
}

int QGetSrdParams() {
    return QGetSrdParams(ProgramSettings(), qparams.CardReaderName, &g_cardReaderParams);
}

void LoadCardReaderParams(const char* readerName) {
    QGetSrdParams(ProgramSettings(), readerName, &g_cardReaderParams);
}
