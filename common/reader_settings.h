#pragma once
// Parameters of the card reader of this workstation, from the settings section Reader: the port
// and line settings and the framing of the codes (start markers, offsets, lengths, end markers and
// delimiters of the two tracks). Loaded at start-up by RegInit and after a change by the setup.

#include <cstddef>
#include <cstdint>

#include "common/pos_printer_settings.h"

class SettingsStore;

struct CardReaderParams {
    char naziv[74];  // the reader type's entry text; "Opos..." selects the OPOS reader
    CommDeviceRec device;
    int32_t opos;
    int32_t oposClaimed;  // the OPOS device is open, claimed and enabled
    char szPref1[64];     // start markers (i-Button: press / release markers)
    char szPref2[64];
    int32_t iBeg1;        // offset of the code from the start marker
    int32_t iBeg2;
    int32_t iLen1;        // length of the code
    int32_t iLen2;
    char szPost1[64];     // end markers of the "Columbus" i-Button form
    char szPost2[64];
    char szDeli1[64];     // end delimiters, as bytes
    char szDeli2[64];
};

extern CardReaderParams g_cardReaderParams;

// Clears the block and, unless the reader configuration name is blank, loads it from the Reader
// section of the store. 0 when the name is blank, else 1.
int QGetSrdParams(SettingsStore& store, const char* readerName, CardReaderParams* params);
// The same for CardReaderName of the parameter block, the program's settings and its block.
int QGetSrdParams();
// RegInit's loader: the named reader into the program's block.
void LoadCardReaderParams(const char* readerName);

// Reads Name, port, speed, parity, databits, stopbits and flowcontrol. Always 1.
int QGetSrdDevice(SettingsStore& store, CardReaderParams* params);
// A decimal byte list (runs of digits, anything else separates) as a zero-terminated text that
// ends before its first zero byte.
void QGetSrdCmd(const char* text, char* dest, size_t destSize);
