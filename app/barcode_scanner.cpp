#include "app/barcode_scanner.h"

#include "common/registry_settings.h"
#include "devices/barcode_reader.h"

std::shared_ptr<void> StartSerialBarcodeScanner(QWidget* owner, std::function<void(const std::string&)> onCode) {
    if (g_settingsFlags.bBarcRS232 == 0) {
        return nullptr;
    }
    auto reader = std::make_shared<CBarcodeReaderComm>(owner);
    CBarcodeReaderComm* raw = reader.get();
    reader->SetReceiveHandler([raw, onCode = std::move(onCode)] {
        // Longer than any field: the edit itself refuses a code that does not fit.
        char code[64] = "";
        if (raw->Parse(code) == 1) {
            onCode(code);
        }
    });
    reader->OpenPort(1);
    return reader;
}
