#pragma once
// A shared library opened at its first use rather than at the program's start, so that a program
// that never uses it, and every program until it does, starts without it and what it pulls in.
// Each function the program calls is found by its name into a pointer of its own type.

#include <initializer_list>
#include <string>

// One function to find: its name in the library and the pointer that receives it.
struct LibraryFunction {
    template <typename Function>
    LibraryFunction(const char* functionName, Function*& target)
        : name(functionName), slot(static_cast<void*>(&target)) {
        static_assert(sizeof target == sizeof(void*), "a function pointer is stored as an address");
    }
    const char* name;
    void* slot;
};

// For a list macro of the functions called, LIST(X) expanding X(name) for each: LIST(
// BROVAN_LIBRARY_POINTER) declares a null pointer of each function's own name and type, which
// calls in its scope then go through; {LIST(BROVAN_LIBRARY_FUNCTION)} is the list to find.
#define BROVAN_LIBRARY_POINTER(name) decltype(&::name) name = nullptr;
#define BROVAN_LIBRARY_FUNCTION(name) {#name, name},

// Opens the library of the file name (as the dynamic loader looks it up) and finds every function.
// "" when the library and all the functions are there, else why not, naming the library.
std::string OpenLibraryFunctions(const char* file, std::initializer_list<LibraryFunction> functions);
