// A small program that the process tests start detached: it writes its process id into the file
// named by its first argument and then waits, up to the seconds of its second argument, to be ended.
#include <unistd.h>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    FILE* out = std::fopen(argv[1], "w");
    if (!out)
        return 3;
    std::fprintf(out, "%d %s\n", static_cast<int>(getpid()), argc > 3 ? argv[3] : "");
    std::fclose(out);
    sleep(static_cast<unsigned>(std::atoi(argv[2])));
    return 0;
}
