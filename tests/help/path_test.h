// A fixture for tests that need a tree of files and a search path of their own.
#pragma once

#include <initializer_list>
#include <utility>

#include "korvex/kpath.h"

#include "support/k_test.h"

namespace korvex::test {

class PathTest : public KTest {
protected:
    void writeFiles(std::initializer_list<std::pair<std::string, std::string>> files) const {
        for (const auto& [name, text] : files) writeFile(name, text);
    }

    void setPath(std::initializer_list<std::string_view> folders) const {
        for (const std::string_view name : folders) ASSERT_TRUE(kpAddDir(name, PathEnd::Back));
    }

    /// The text with each `$` replaced by the test's folder.
    std::string rooted(std::string_view text) const {
        std::string result;
        for (const char c : text) result += c == '$' ? root_ : std::string(1, c);
        return result;
    }

private:
    std::string root_ = kpGetCWDName();
};

/// Sets an environment variable while it lives.
class EnvironmentSetting {
public:
    EnvironmentSetting(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    EnvironmentSetting(const EnvironmentSetting&) = delete;
    ~EnvironmentSetting() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace korvex::test
