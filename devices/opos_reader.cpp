/*
 * Takes a magnetic-stripe device through open, claim and enable, and cuts a card code out of its
 * tracks. Enable and the destructor share claimed_, mirrored in g_cardReaderParams.oposClaimed, so
 * a device is given back once and only if it was claimed. ReadTracks reads what the device holds
 * at that moment and then arms it for the next card.
 */
#include "devices/opos_reader.h"

#include "common/params.h"
#include "common/reader_settings.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "devices/reader_text.h"
#include "platform/gui/host.h"
#include "platform/process/process.h"

namespace {

constexpr int kClaimTimeoutMs = 2000;
constexpr int kSettleMs = 20;

// Linux has no OPOS service objects: nothing to open.
class NoMsrDevice : public MsrDevice {
public:
    int Open(const std::string&) override { return 1; }
    int Claim(int) override { return 1; }
    void SetDeviceEnabled(bool) override {}
    void SetDataEventEnabled(bool) override {}
    void Release() override {}
    void Close() override {}
    std::string Track(int) const override { return {}; }
};

}  // namespace

std::unique_ptr<MsrDevice> MakePlatformMsrDevice() { return std::make_unique<NoMsrDevice>(); }

COposCardReader::COposCardReader(QWidget* owner, std::unique_ptr<MsrDevice> device)
    : owner_(owner), device_(device ? std::move(device) : MakePlatformMsrDevice()) {}

COposCardReader::~COposCardReader() { Enable(0); }

int32_t COposCardReader::Enable(int32_t enable) {
    if (enable == 0) {
        // A claimed device is always given back, whatever the type has become since.
        if (claimed_) {
            // Undoes the switching on in reverse order, pausing after each step, so the caller is
            // blocked for about 60 ms (3 x 20).
            device_->SetDeviceEnabled(false);
            SleepMs(kSettleMs);
            device_->Release();
            SleepMs(kSettleMs);
            device_->Close();
            SleepMs(kSettleMs);
            claimed_ = false;
            g_cardReaderParams.oposClaimed = 0;
        }
        return 1;
    }
    // A second call while claimed ends here, so the device is not opened twice.
    if (g_settingsFlags.Tip != 6 || StrIsSpaces(qparams.CardReaderName) != 0 || claimed_) {
        return 1;
    }
    if (device_->Open(g_settingsFlags.szDevName) != 0) {
        gui::HostFor(owner_).Message("Error Open() MSR device !");
        return 0;
    }
    if (device_->Claim(kClaimTimeoutMs) != 0) {
        gui::HostFor(owner_).Message("Error ClaimDevice() MSR device !");
        // The device is open but claimed_ is still false, so a later Enable(0) would not close it.
        device_->Close();
        return 0;
    }
    device_->SetDeviceEnabled(true);
    device_->SetDataEventEnabled(true);
    claimed_ = true;
    g_cardReaderParams.oposClaimed = 1;
    return 1;
}

int32_t COposCardReader::ReadTracks(char* code, size_t codeSize, char* display, size_t displaySize) {
    if (g_settingsFlags.Tip != 6) {
        return 1;
    }
    const CardReaderParams& p = g_cardReaderParams;
    // With iBeg1 3 and iLen1 5 this is 7: a track of 7 characters is passed over, one of 8 is
    // used.
    const int minimum = p.iBeg1 + p.iLen1 - 1;
    for (int i = 0; i < 4; ++i) {
        tracks_[i] = device_->Track(i + 1);
    }
    display_ = "T1=" + tracks_[0] + " T2=" + tracks_[1] + " T3=" + tracks_[2] + " T4=" + tracks_[3];
    StrCopyBounded(display, displaySize, display_);
    lastCode_.clear();
    bool cut = false;
    for (int i = 0; i < 4 && !cut; ++i) {
        const std::string& track = tracks_[i];
        if (static_cast<int>(track.size()) <= minimum) {
            continue;
        }
        if (i == 0 && FindText(track, p.szPref1, 0) < 1) {
            continue;
        }
        lastCode_ = MidText(track, p.iBeg1, p.iLen1);
        cut = true;
    }
    StrCopyBounded(code, codeSize, lastCode_);
    // Armed again even when no code was cut, so an unreadable card does not block the next one.
    device_->SetDataEventEnabled(true);
    return cut ? 1 : 0;
}
