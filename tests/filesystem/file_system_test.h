// The fixture for builtins that create and destroy files.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "korvex/folder.h"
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

    ~FileSystemTest() override { ioSetFolderChangeHook({}); }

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

    /// Makes the folder `top` with a chain of `levels` folders `a` below it, each made in the one
    /// above, so that the chain may be deeper than any name that the system takes.
    void makeChain(const std::string& top, int levels) const {
        fs::create_directory(folder() / top);
        FileDescriptor above(open((folder() / top).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        for (int level = 0; level < levels; ++level) {
            ASSERT_EQ(mkdirat(above.get(), "a", 0755), 0) << level;
            above = FileDescriptor(openat(above.get(), "a", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        }
    }

    /// Moves the part of such a chain that lies `levels` below `top` to `to`.
    void cutChain(const std::string& top, int levels, const std::string& to) const {
        FileDescriptor above(open((folder() / top).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        for (int level = 1; level < levels; ++level) {
            above = FileDescriptor(openat(above.get(), "a", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        }
        ASSERT_EQ(renameat(above.get(), "a", AT_FDCWD, (folder() / to).c_str()), 0);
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

    /// Runs `command` in the shell as an ordinary user who owns the test's folder, as another
    /// user who writes there would. A test that is not run as root already is that user.
    /// Returns false, with the reason in `skipped_`, where the user can't be switched.
    bool runAsOrdinaryUser(const std::string& command) {
        if (geteuid() != 0) return std::system(command.c_str()) == 0;
        const std::string switched =
            "setpriv --reuid 65534 --regid 65534 --clear-groups sh -c '" + command + "'";
        if (std::system(switched.c_str()) == 0) return true;
        skipped_ = "setpriv could not run a command as the user nobody.";
        return false;
    }

    /// Gives the ordinary user of `runAsOrdinaryUser` the test's folder and `names` in it.
    void handOver(const Names& names) const {
        setMode(".", 0777);
        if (geteuid() != 0) return;
        for (const std::string& name : names) {
            for (const auto& entry : fs::recursive_directory_iterator(folder() / name)) {
                lchown(entry.path().c_str(), 65534, 65534);
            }
            lchown((folder() / name).c_str(), 65534, 65534);
        }
    }

    /// Runs `command` of the ordinary user just before the first change of `entry` in any
    /// folder, as if it had come in between the listing and the change.
    void beforeChangeOf(const std::string& entry, const std::string& command) {
        ioSetFolderChangeHook(
            [this, entry, command, done = false](std::string_view changed) mutable {
                if (done || changed != entry) return;
                done = true;
                ranBetween_ = runAsOrdinaryUser("cd '" + folder().string() + "' && " + command);
            });
    }

    /// Whether the command of `beforeChangeOf` ran. The hook is taken away.
    bool ranBetween() {
        ioSetFolderChangeHook({});
        return std::exchange(ranBetween_, false);
    }

    /// Runs `body` in a child process, with a tmpfs of `kibibytes` mounted on the new folder
    /// `name` in a mount namespace of the child's own. Returns false, with the reason in
    /// `skipped_`, where the system makes no such namespace; else the child's failures count.
    bool onSmallDisk(const std::string& name, int kibibytes, const std::function<void()>& body) {
        constexpr int refused = 77;
        fs::create_directory(folder() / name);
        const std::string size = "size=" + std::to_string(kibibytes) + "k";
        const pid_t child = fork();
        if (child == 0) {
            if (unshare(CLONE_NEWNS) != 0 ||
                mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("tmpfs", (folder() / name).c_str(), "tmpfs", 0, size.c_str()) != 0) {
                std::_Exit(refused);
            }
            try {
                body();
            } catch (const std::exception& error) {
                ADD_FAILURE() << error.what();
            }
            std::_Exit(HasFailure() ? 1 : 0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == refused) {
            skipped_ = "The system makes no mount namespace for this user.";
            return false;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "in the small disk";
        return true;
    }

    std::string skipped_;

    std::string fullName(const std::string& name) const { return fs::canonical(folder()) / name; }

    /// Sets a variable to any bytes, also to those that a K literal cannot hold.
    static void assign(std::string_view variable, std::string_view text) {
        inAssignInWS(inGetCurrentWS(), variable, ArrayPtr(kaCreateString(text)));
    }

private:
    bool ranBetween_ = false;
};

}  // namespace korvex::test
