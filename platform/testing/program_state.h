#pragma once
// The program-wide state a test may change: the named globals of every layer, the environment, the
// working folder and the C locale. Each layer's test support registers its own globals here; every
// test program takes a copy before each test and puts it back after it, so that tests that run
// whole in one process, in any order, see what they would see one per process.

#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace program_state {

// Puts back what a Save took.
using Restore = std::function<void()>;
// Takes a copy of one piece of state and returns what puts it back.
using Save = std::function<Restore()>;

// Registers a piece of state. Meant for the initialiser of a namespace-scope constant of the
// layer's test support, so that it is registered before the first test runs.
bool RegisterProgramState(Save save);

// A global that is copied by value: a record, a text buffer, an array of them.
template <class T>
    requires(!std::is_function_v<T>)
bool RegisterProgramState(T& global) {
    if constexpr (std::is_array_v<T>) {
        static_assert(std::is_trivially_copyable_v<T>, "an array global is copied as bytes");
        return RegisterProgramState(Save([&global]() -> Restore {
            std::vector<unsigned char> copy(sizeof(T));
            std::memcpy(copy.data(), &global, sizeof(T));
            return [&global, copy] { std::memcpy(&global, copy.data(), sizeof(T)); };
        }));
    } else {
        return RegisterProgramState(
            Save([&global]() -> Restore { return [&global, copy = global] { global = copy; }; }));
    }
}

// State behind a getter and a setter: put back by handing the setter what the getter gave.
template <class Get, class Set>
bool RegisterProgramState(Get get, Set set) {
    return RegisterProgramState(Save([get, set]() -> Restore { return [set, copy = get()] { set(copy); }; }));
}

// State that a scope object puts back as it ends (a host installed for a scope and the like): a scope
// over what is in use at the save lasts until the restore, which ends it.
template <class Scope, class InUse>
bool RegisterScopedProgramState(InUse inUse) {
    return RegisterProgramState(Save([inUse]() -> Restore {
        auto scope = std::make_shared<Scope>(inUse());
        return [scope]() mutable { scope.reset(); };
    }));
}

// Copies of every registered piece, taken at once; put back in the reverse order of the taking.
class Snapshot {
  public:
    Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    void RestoreNow();

  private:
    std::vector<Restore> restores_;
};

}  // namespace program_state
