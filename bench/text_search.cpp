/*
 * Times two text searches, for a regular expression and for a fixed word, against loops in C++.
 * The base class holds text and pattern as library arrays, runs the builtin on them and hands the
 * same UTF-16 characters to a baseline that each derived class supplies. Both sides yield
 * one-based start positions as doubles.
 */
#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

// Must precede the include: it makes the unsuffixed PCRE2 names mean the 16-bit functions, which
// suit char16_t text.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include "workload.h"

namespace korvex::bench {
namespace {

/// A builtin that reports where a pattern occurs in a text.
class Search : public Workload {
public:
    Search(const char* builtin, std::string_view text, std::string_view pattern)
        : builtin_(builtin), text_(textArray(text)), pattern_(textArray(pattern)) {}

    void run() override { starts_ = builtin_({text_, pattern_}); }

    void runBaseline() override { expected_ = baseline(kaGetChars(text_), kaGetChars(pattern_)); }

    bool agrees() override {
        // Two empty results would be equal without either search having worked, so finding nothing
        // counts as disagreement.
        return !expected_.empty() && std::ranges::equal(kaElements<double>(starts_), expected_);
    }

    void discardResults() override {
        starts_.reset();
        // Unlike clear(), this releases the storage, which the timed assignment in `runBaseline`
        // would otherwise have to free.
        expected_ = std::vector<double>();
    }

private:
    virtual std::vector<double> baseline(std::u16string_view text, std::u16string_view pattern) = 0;

    Builtin builtin_;
    ArrayPtr text_;
    ArrayPtr pattern_;
    ArrayPtr starts_;
    std::vector<double> expected_;
};

/// The starts of regexp, against a loop on PCRE2's fastest entry point.
class Regexp final : public Search {
public:
    explicit Regexp(std::size_t matches) : Search("regexp", pairs(matches), R"((\d+),(\d+)\.)") {}

private:
    static std::string pairs(std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            // For i = 12345 the line is "2345,381.25", of which the pattern takes "2345,381.". No
            // comma follows the 25 left over, so each line gives one match.
            text += std::to_string(i % 10'000) + "," + std::to_string(i % 997) + ".25\n";
        }
        return text;
    }

    std::vector<double> baseline(std::u16string_view text, std::u16string_view pattern) override {
        int error = 0;
        std::size_t place = 0;
        const std::shared_ptr<pcre2_code> code(
            pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0, &error,
                          &place, nullptr),
            pcre2_code_free);
        pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);
        const std::shared_ptr<pcre2_match_data> data(
            pcre2_match_data_create_from_pattern(code.get(), nullptr), pcre2_match_data_free);
        const std::size_t* offsets = pcre2_get_ovector_pointer(data.get());

        std::vector<double> starts;
        // A match has at least four characters, so resuming at its end always moves forward. The
        // result is negative once no match is left.
        for (place = 0; pcre2_jit_match(code.get(), reinterpret_cast<PCRE2_SPTR>(text.data()),
                                        text.size(), place, 0, data.get(), nullptr) > 0;
             place = offsets[1]) {
            starts.push_back(static_cast<double>(offsets[0] + 1));
        }
        return starts;
    }
};

/// strfind of a word in prose, against the standard library's search.
class Strfind final : public Search {
public:
    explicit Strfind(std::size_t length) : Search("strfind", prose(length), "needle") {}

private:
    static std::string prose(std::size_t length) {
        constexpr const char* words[] = {"in ",    "the ",  "barn ", "nobody ",
                                         "needs ", "more ", "hay "};
        std::mt19937 random(1);
        std::string text;
        while (text.size() < length) {
            // About one word in 100 is a hit, while "needs " shares its first four letters and
            // makes near misses.
            text += random() % 100 == 0 ? "needle " : words[random() % std::size(words)];
        }
        return text;
    }

    std::vector<double> baseline(std::u16string_view text, std::u16string_view word) override {
        std::vector<double> starts;
        // Resuming one past the start also finds overlapping places: "aa" in "aaa" would give 1
        // and 2.
        for (auto place = text.find(word); place != text.npos; place = text.find(word, place + 1)) {
            starts.push_back(static_cast<double>(place + 1));
        }
        return starts;
    }
};

const Registered<Regexp> regexp({"regexp", "PCRE2 JIT loop", 1'000'000, 1.4});
// The size counts characters here, but lines for regexp. A limit of 0.5 asks the library to take
// at most half the loop's time.
const Registered<Strfind> strfind({"strfind", "u16string::find loop", 10'000'000, 0.5});

}  // namespace
}  // namespace korvex::bench
