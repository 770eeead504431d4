#pragma once
// The serial barcode scanner handed to the article edit of the trade price list.

#include <functional>
#include <memory>
#include <string>

class QWidget;

// Opens the scanner's port (nothing when the scanner is switched off) and hands each complete code
// to onCode on the GUI thread; the port closes when the returned handle goes.
std::shared_ptr<void> StartSerialBarcodeScanner(QWidget* owner, std::function<void(const std::string&)> onCode);
