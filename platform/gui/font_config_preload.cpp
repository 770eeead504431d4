#include "platform/gui/font_config_preload.h"

#include <fontconfig/fontconfig.h>
#include <pthread.h>
#include <sched.h>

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

bool KeepOffProcessor(pthread_t thread, int processor) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (processor < 0 || processor >= CPU_SETSIZE ||
        pthread_getaffinity_np(thread, sizeof allowed, &allowed) != 0 || !CPU_ISSET(processor, &allowed)) {
        return false;
    }
    CPU_CLR(processor, &allowed);
    return CPU_COUNT(&allowed) > 0 && pthread_setaffinity_np(thread, sizeof allowed, &allowed) == 0;
}

namespace {

FontConfigPreload* g_running = nullptr;

}  // namespace

// Qt's font database starts from the current configuration and reads one itself (FcInit) only
// when none is set yet; the windows wait for this reading (AwaitFontConfiguration) so that it
// does not.
FontConfigPreload::FontConfigPreload() {
    try {
        reader_ = std::thread([] {
            if (!LoadFontConfiguration()) {
                FcInit();
            }
        });
        // A new thread waits on the processor of the thread that made it until the scheduler next
        // spreads the load, milliseconds while the start keeps that processor busy.
        KeepOffProcessor(reader_.native_handle(), sched_getcpu());
        g_running = this;
    } catch (const std::system_error&) {
        // Without a thread Qt reads the configuration itself when it first needs a font.
    }
}

FontConfigPreload::~FontConfigPreload() {
    Wait();
    if (g_running == this) {
        g_running = nullptr;
    }
}

void FontConfigPreload::Wait() {
    if (reader_.joinable()) {
        reader_.join();
    }
}

void AwaitFontConfiguration() {
    if (g_running != nullptr) {
        g_running->Wait();
    }
}

}  // namespace gui
