// A library of the tests' own, opened at run time: one that no program loads at its start.
extern "C" int brovan_probe_answer() {
    return 42;
}
