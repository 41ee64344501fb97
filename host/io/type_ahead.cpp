// Keys that were typed during a shell command which did not read them.
#include <deque>

#include "korvex/terminal.h"

namespace {

std::deque<char> keys;

}  // namespace

std::size_t ioGetTypeAheadCount() noexcept {
    return keys.size();
}

char ioGetTypeAheadChar() {
    const char key = keys.at(0);
    keys.pop_front();
    return key;
}

void ioAddTypeAheadChar(char key) {
    keys.push_back(key);
}
