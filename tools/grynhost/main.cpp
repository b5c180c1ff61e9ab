// grynhost: plays the print subsystem (spooler, graphics engine, calling program) for the
// driver's libraries on a machine root.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        std::printf("usage: grynhost <command> [options]\n");
        return argc < 2 ? 1 : 0;
    }
    std::fprintf(stderr, "grynhost: unknown command '%s'\n", argv[1]);
    return 1;
}
