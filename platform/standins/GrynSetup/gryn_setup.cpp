// A stand-in install program of a model: records that it ran, with its working directory, its
// arguments and the files it got open from its parent, as one line of "install-programs.log" in
// the machine root (GRYN_MACHINE), then ends with the code it was built for, or never ends.
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// The open files beyond standard input, output and error (the listing's own one left out).
int InheritedFiles() {
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) {
        return -1;
    }
    int count = 0;
    const int own = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        if (entry->d_name[0] != '.' && fd > 2 && fd != own) {
            ++count;
        }
    }
    ::closedir(dir);
    return count;
}

} // namespace

int main(int argc, char** argv) {
    const int inherited = InheritedFiles();
    const char* root = std::getenv("GRYN_MACHINE");
    if (!root) {
        return 2;
    }
    char cwd[4096] = {};
    if (!::getcwd(cwd, sizeof cwd)) {
        cwd[0] = 0;
    }
    std::string line = std::string("ran ") + (argc > 0 ? argv[0] : "") + " in " + cwd + " args";
    for (int i = 1; i < argc; ++i) {
        line += std::string(" [") + argv[i] + "]";
    }
    line += " inherited " + std::to_string(inherited) + "\n";
    const std::string log = std::string(root) + "/install-programs.log";
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        return 2;
    }
    ::close(fd);
#ifdef GRYN_SETUP_HANG
    for (;;) {
        ::pause();
    }
#endif
    return GRYN_SETUP_EXIT;
}
