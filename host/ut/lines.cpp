#include "korvex/ut.h"

bool utFgets(std::FILE* file, HostString& line) {
    line.clear();
    for (int c; (c = getc_unlocked(file)) != EOF;) {
        if (c == '\r') {
            if (const int next = getc_unlocked(file); next != '\n') std::ungetc(next, file);
            c = '\n';
        }
        line += static_cast<char>(c);
        if (c == '\n') break;
    }
    return !line.empty();
}
