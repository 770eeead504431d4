#include "platform/gui/font_config_preload.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace gui {

// The configuration as FcInit reads it, less one step: FcInit also parses every sample file of
// fontconfig's template folder, only to describe them to configuration tools, which is near half
// of its time. A configuration that does not load this way, or names no cache folder (FcInit then
// adds its fallback ones), is left to FcInit.
bool LoadFontConfiguration() {
    FcConfig* config = FcConfigCreate();
    if (config == nullptr) {
        return false;
    }
    bool loaded = FcConfigParseAndLoad(config, nullptr, FcTrue) != 0;
    if (loaded) {
        FcStrList* caches = FcConfigGetCacheDirs(config);
        loaded = caches != nullptr && FcStrListNext(caches) != nullptr;
        if (caches != nullptr) {
            FcStrListDone(caches);
        }
    }
    loaded = loaded && FcConfigBuildFonts(config) != 0 && FcConfigSetCurrent(config) != 0;
    // The current configuration holds its own reference.
    FcConfigDestroy(config);
    return loaded;
}

// Qt's font database starts from the current configuration and reads one itself (FcInit) only
// when none is set yet; at worst both are read and the later one stands, the same configuration.
FontConfigPreload::FontConfigPreload() {
    try {
        reader_ = std::thread([] {
            if (!LoadFontConfiguration()) {
                FcInit();
            }
        });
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
