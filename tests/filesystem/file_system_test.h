// The fixture for builtins that create and destroy files.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "korvex/interpreter.h"

#include "support/k_test.h"

namespace korvex::test {

namespace fs = std::filesystem;

/// Names that a shell, a format or a careless conversion would take for something else.
inline const std::string hostileNames[] = {
    "a b", "it's", "\"q\"", "$(touch pwned)", "`touch pwned`", "x;touch pwned", "line\nend",
    "-rf", "!%s&", "[a]?",  "{a,b}",          "größe",         "latin\xe9",
};
/// These mean something when the user types them, and nothing when they are read from a folder.
inline const std::string patternLikeNames[] = {"*", "..\\outside", "back\\slash", "~"};

class FileSystemTest : public KTest {
protected:
    using Names = std::set<std::string>;

    /// Each file holds its own name. A name that ends in a slash is a folder.
    void create(const Names& names) const {
        for (const std::string& name : names) {
            if (name.ends_with('/')) {
                fs::create_directories(folder() / name);
            } else {
                writeFile(name, name);
            }
        }
    }

    void link(const std::string& name, const std::string& target) const {
        fs::create_symlink(target, folder() / name);
    }

    /// The files, links and empty folders below `root`, written as for `create`.
    Names tree(const std::string& root = ".") const {
        Names names;
        for (const auto& entry : fs::recursive_directory_iterator(folder() / root)) {
            const std::string name = entry.path().lexically_relative(folder() / root);
            if (!is_directory(entry.symlink_status())) {
                names.insert(name);
            } else if (fs::is_empty(entry)) {
                names.insert(name + '/');
            }
        }
        return names;
    }

    unsigned modeOf(const std::string& name) const {
        return static_cast<unsigned>(fs::status(folder() / name).permissions());
    }
    void setMode(const std::string& name, unsigned mode) const {
        fs::permissions(folder() / name, static_cast<fs::perms>(mode));
    }

    /// Runs the cases as somebody whom permissions bind, even when the tests run as root.
    void expectCasesUnprivileged(const std::vector<Case>& cases) {
        constexpr uid_t nobody = 65534;
        const bool root = geteuid() == 0;
        setMode(".", 0777);
        ASSERT_TRUE(!root || setresuid(nobody, nobody, 0) == 0);
        expectCases(cases);
        ASSERT_TRUE(!root || setresuid(0, 0, 0) == 0);
    }

    std::string fullName(const std::string& name) const { return fs::canonical(folder()) / name; }

    /// Sets a variable to any bytes, also to those that a K literal cannot hold.
    static void assign(std::string_view variable, std::string_view text) {
        inAssignInWS(inGetCurrentWS(), variable, ArrayPtr(kaCreateString(text)));
    }
};

}  // namespace korvex::test
