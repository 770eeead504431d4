#pragma once
// The magnetic-stripe reader driven through a device service (OPOS): open the device by its
// logical name, claim it, switch it on and arm its data events; on a data event read the four
// tracks and cut the code out of the first usable one. Linux has no such service: the device of the
// platform never opens, so enabling shows "Error Open() MSR device !" and the reader stays off.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QWidget;

// What the reader needs of a magnetic-stripe device. Results of Open and Claim: 0 done, else an
// error code of the service.
class MsrDevice {
public:
    virtual ~MsrDevice() = default;
    virtual int Open(const std::string& deviceName) = 0;
    virtual int Claim(int timeoutMs) = 0;
    virtual void SetDeviceEnabled(bool enabled) = 0;
    virtual void SetDataEventEnabled(bool enabled) = 0;
    virtual void Release() = 0;
    virtual void Close() = 0;
    // Track 1..4 of the last card.
    virtual std::string Track(int track) const = 0;

    // The owner's handler of data events, with the status value of the event.
    void SetDataHandler(std::function<void(int)> handler) { handler_ = std::move(handler); }
    // One data event: the device (or a test) hands it to the handler.
    void DataEvent(int status) {
        if (handler_)
            handler_(status);
    }

private:
    std::function<void(int)> handler_;
};

// The platform's device: on Linux there is no OPOS service, so Open always fails.
std::unique_ptr<MsrDevice> MakePlatformMsrDevice();

class COposCardReader {
public:
    // Messages go through the host of owner's dialog; without a device the platform's is used.
    explicit COposCardReader(QWidget* owner = nullptr, std::unique_ptr<MsrDevice> device = nullptr);
    virtual ~COposCardReader();
    COposCardReader(const COposCardReader&) = delete;
    COposCardReader& operator=(const COposCardReader&) = delete;

    // enable 1 opens, claims (2000 ms) and switches the device on with data events armed; 0 switches
    // it off and releases it. 1 when done or not applicable (reader type other than 6 or no reader
    // configuration), 0 when the device did not open or could not be claimed (message shown).
    int32_t Enable(int32_t enable);
    bool IsClaimed() const { return claimed_; }

    // On a data event: the display text "T1=.. T2=.. T3=.. T4=.." and the code of the first track
    // longer than iBeg1 + iLen1 - 1 (track 1 only when it holds szPref1 after its first character).
    // 1 when a code was cut (also when the reader type is not 6), else 0. Data events are armed again.
    int32_t ReadTracks(char* code, size_t codeSize, char* display, size_t displaySize);

    MsrDevice& Device() { return *device_; }
    const std::string& LastCode() const { return lastCode_; }

private:
    QWidget* owner_;
    std::unique_ptr<MsrDevice> device_;
    bool claimed_ = false;
    std::string tracks_[4];
    std::string display_;
    std::string lastCode_;
};
