/*
 * Loads a library and writes each named function's address into the caller's pointer, stopping at
 * the first failure, returned as text.
 */
#include "platform/process/shared_library.h"

#include <dlfcn.h>

#include <cstring>

std::string OpenLibraryFunctions(const char* file, std::initializer_list<LibraryFunction> functions) {
    // Never closed: the pointers found stay valid for the rest of the process.
    void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        return why != nullptr ? std::string(why) : std::string(file) + " cannot be loaded";
    }
    for (const LibraryFunction& function : functions) {
        void* address = dlsym(library, function.name);
        if (address == nullptr) {
            // Slots filled earlier keep their addresses, so one non-null pointer does not prove
            // the whole list was found.
            return std::string(file) + " lacks the function " + function.name;
        }
        std::memcpy(function.slot, &address, sizeof address);
    }
    return {};
}
