// Patterns and replacements. An input is a byte of options, then the pattern, the replacement and
// the text, separated by NULs, and optionally a byte of the builtins' options and a count. They go
// to the engine, on the first 64 units of the text, and to the regexp builtins, on all of it. No K
// code is run.
#include <string>
#include <vector>

#include "korvex/regex.h"
#include "korvex/unicode.h"

#include "target.h"

namespace korvex::fuzz {
namespace {

/// Answers every expression with its own code, and gives up before a search can take long.
class EchoContext final : public RE_Context {
public:
    explicit EchoContext(int& evaluationsLeft) : evaluationsLeft_(evaluationsLeft) {}

    bool allow_evaluation() const override { return true; }
    std::unique_ptr<RE_Context> clone() override { return std::make_unique<EchoContext>(*this); }
    void set_string(std::u16string_view text) override { text_ = text; }
    void warn(std::size_t position, std::string_view) override { require(position < text_.size()); }
    RE_Evaluation_IO create_unique_var(std::string_view base) override {
        return lcp_to_utf16(base);
    }
    void create_fcn(const RE_Evaluation_IO&, const RE_Evaluation_Inputs&) override {}

    std::optional<RE_Evaluation_IO> evaluate_string(const RE_Evaluation_Inputs& values) override {
        spend();
        return values.empty() ? RE_Evaluation_IO(text_) : values.front();
    }
    bool evaluate_bool(const RE_Evaluation_Inputs&) override { return spend() % 2 == 0; }
    void evaluate_script(const RE_Evaluation_IO&, const RE_Evaluation_Inputs& names,
                         const RE_Evaluation_Inputs& values) override {
        spend();
        require(names.size() == values.size());
    }

private:
    int spend() {
        if (evaluationsLeft_ == 0) throw Vantrel::System::SimpleException("", "Enough.");
        return evaluationsLeft_--;
    }

    int& evaluationsLeft_;
    std::u16string_view text_;
};

void checkMatches(const RE_Tree& pattern, std::u16string_view text) {
    RE_Results results;
    for (std::size_t start = 0; pattern.match(text, start, results);
         start = results.whole().end()) {
        const RE_Token& whole = results.whole();
        require(whole.offset >= start && whole.length > 0 && whole.end() <= text.size());
        require(results.tokens().size() == pattern.tokenCount());
        for (const RE_Token& token : results.tokens()) require(token.end() <= text.size());
    }
}

/// A loop over the matches must find what a search from each end does.
void checkEachMatch(const RE_Tree& pattern, std::u16string_view text) {
    std::vector<RE_Token> each;
    RE_Results skipped(RE_Tokens::Skipped);
    pattern.matchEach(text, skipped, [&](const RE_Token& whole) {
        each.push_back(whole);
        return each.size() < 10'000;
    });
    RE_Results results;
    std::size_t start = 0;
    for (const RE_Token& whole : each) {
        require(pattern.match(text, start, results));
        require(results.whole().offset == whole.offset && results.whole().length == whole.length);
        start = whole.end();
    }
    require(each.size() == 10'000 || start >= text.size() || !pattern.match(text, start, results));
}

/// The builtins would evaluate the dynamic forms as K code, so their braces are taken away.
std::string inert(std::string_view text) {
    std::string plain(text);
    for (std::size_t at = 0; (at = plain.find('{', at)) != std::string::npos; ++at) {
        if (at > 0 && (plain[at - 1] == '?' || plain[at - 1] == '$')) plain[at] = '(';
    }
    return plain;
}

/// The options of regexprep: the count, a case, and the flag words that their bits choose.
std::vector<ArrayPtr> replacingOptions(bool once, unsigned choice, std::size_t count) {
    std::vector<ArrayPtr> options;
    if (once)
        options.push_back(textArray("once"));
    else if (choice & 1)
        options.push_back(numberArray(static_cast<double>(count)));
    constexpr const char* cases[] = {"ignorecase", "matchcase", "preservecase", nullptr};
    if (const char* word = cases[choice >> 1 & 3]) options.push_back(textArray(word));
    constexpr const char* flags[] = {"lineanchors", "dotexceptnewline", "freespacing", "warnings"};
    for (std::size_t bit = 0; bit < std::size(flags); ++bit) {
        if (choice >> (bit + 3) & 1) options.push_back(textArray(flags[bit]));
    }
    return options;
}

void callBuiltins(std::string_view source, std::string_view replacement, std::string_view text,
                  bool once, std::string_view choices) {
    const ArrayPtr pattern = textArray(inert(source));
    const ArrayPtr subject = textArray(text);
    const ArrayPtr options[] = {textArray("match"), textArray("tokens"), textArray("names"),
                                textArray("split"), textArray(once ? "once" : "start")};
    const ArrayPtr all = textArray(once ? "once" : "all");
    const std::vector<ArrayPtr> found = Builtin("regexp").call(
        5, {subject, pattern, options[0], options[1], options[2], options[3], options[4]});
    Builtin("regexpi").call(2, {subject, pattern, options[4]});

    const unsigned choice = choices.empty() ? 0 : static_cast<unsigned char>(choices[0]);
    const std::size_t count = choices.size() > 1 ? static_cast<unsigned char>(choices[1]) % 8 : 2;
    // The starts alone are found without the tokens, and must be those found with them. Over a
    // cell, the search of the second text comes after that of the first.
    ArrayPtr subjects(kaCreateCellMatrix(1, 2));
    kaSetCell(subjects.get(), 0, kaCreateSharedDataCopy(subject.get()));
    kaSetCell(subjects.get(), 1, kaCreateString(text.substr(0, text.size() / 2)));
    const bool inCells = (choice >> 7 & 1) != 0;
    const ArrayPtr& searched = inCells ? subjects : subject;
    const ArrayPtr starts = Builtin("regexp")({searched, pattern, textArray("start"), all});
    require(sameValue(inCells ? kaGetCell(starts.get(), 0) : starts.get(), found[4].get()));
    Builtin("regexp").call(2, {searched, pattern, all, textArray("tokenExtents")});

    const ArrayPtr replacementText = textArray(inert(replacement));
    std::vector<const kaArray*> replacing{subject, pattern, replacementText};
    const std::vector<ArrayPtr> words = replacingOptions(once, choice, count);
    for (const ArrayPtr& word : words) replacing.push_back(word.get());
    Builtin("regexprep").call(1, replacing);
}

}  // namespace

void fuzzOne(std::string_view input) {
    if (input.empty()) return;
    const auto option = [options = input[0]](int bit) { return (options >> bit & 1) != 0; };
    input.remove_prefix(1);
    const std::string_view sourceBytes = takeField(input);
    const std::string_view replacementBytes = takeField(input);
    const std::u16string source = lcp_to_utf16(sourceBytes);
    const std::u16string replacement = lcp_to_utf16(replacementBytes);
    const std::string_view fullText = takeField(input);
    const std::string_view choices = input;
    const std::u16string text = lcp_to_utf16(fullText.substr(0, 64));
    require(text.empty() || RE_Tree(RE_Translate::escape(text), {}, nullptr).match(text));

    const RE_Flags flags{option(0), option(1), option(2), option(3), !option(4)};
    RE_Tree::inlineThreshold = option(5) ? 0 : 1'000'000;
    int evaluationsLeft = 1000;
    EchoContext context(evaluationsLeft);
    const RE_Tree pattern(source, flags, &context);
    checkMatches(pattern, text);
    require(std::u16string_view(RE_Replace(u"$0").replace(text, pattern)) == text);
    RE_Replace(replacement, flags, &context).replace(text, pattern, option(6), option(7));

    const RE_Tree plain(source, flags, nullptr);
    checkEachMatch(plain, lcp_to_utf16(fullText));
    callBuiltins(sourceBytes, replacementBytes, fullText, option(7), choices);
}

}  // namespace korvex::fuzz
