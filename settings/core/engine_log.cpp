// The engine's log of the lines written since the process started, kept in memory (the last
// kEngineLogLines).
#include "settings/core/public/engine_log.h"

#include <deque>
#include <mutex>

namespace {

struct EngineLog {
    std::mutex lock;
    std::deque<std::string> lines;
};

EngineLog& Log() {
    static EngineLog* log = new EngineLog; // lives as long as the process
    return *log;
}

} // namespace

void WriteEngineLog(const char* line) {
    if (!line) {
        return;
    }
    EngineLog& log = Log();
    std::lock_guard guard(log.lock);
    if (log.lines.size() >= kEngineLogLines) {
        log.lines.pop_front();
    }
    log.lines.emplace_back(line);
}

std::vector<std::string> EngineLogLines() {
    EngineLog& log = Log();
    std::lock_guard guard(log.lock);
    return {log.lines.begin(), log.lines.end()};
}

void ClearEngineLog() {
    EngineLog& log = Log();
    std::lock_guard guard(log.lock);
    log.lines.clear();
}
