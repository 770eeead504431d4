#include "platform/gui/font_config_preload.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace gui {

// Qt's font database starts from the same FcInit. fontconfig keeps the configuration read first
// and drops a second one read at the same time, so Qt finds it ready, or at worst reads its own.
FontConfigPreload::FontConfigPreload() {
    try {
        reader_ = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // Without a thread Qt reads the configuration itself when it first needs a font.
    }
}

FontConfigPreload::~FontConfigPreload() {
    if (reader_.joinable()) {
        reader_.join();
    }
}

}  // namespace gui
