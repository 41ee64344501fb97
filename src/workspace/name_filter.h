// The names, wildcards or regular expressions by which load, save and the listings select.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "korvex/regex.h"
#include "korvex/ut.h"

struct Request {
    std::string text;
    bool regexp;

    bool matches(std::string_view name) const {
        return regexp ? utRegexp(name, text) : utPatternMatch(text, name);
    }
    /// Whether it may stand for more than one name.
    bool isPattern() const { return regexp || text.find('*') != text.npos; }
};

class NameFilter {
public:
    NameFilter() = default;
    NameFilter(const std::vector<std::string>& texts, bool regexp) {
        for (const std::string& text : texts) requests_.push_back({text, regexp});
    }

    const std::vector<Request>& requests() const { return requests_; }

    /// Without requests, every name does.
    bool nameMatches(std::string_view name) const {
        const auto matches = [&](const Request& request) { return request.matches(name); };
        return requests_.empty() || std::ranges::any_of(requests_, matches);
    }

private:
    std::vector<Request> requests_;
};
