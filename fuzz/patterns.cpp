// Patterns and replacements. An input is a byte of options, then the pattern, the replacement and
// the text, separated by NULs. No K code is run.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "korvex/regex.h"
#include "korvex/unicode.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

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

std::u16string takeField(std::string_view& input) {
    const std::string_view field = input.substr(0, input.find('\0'));
    input.remove_prefix(std::min(field.size() + 1, input.size()));
    return lcp_to_utf16(field);
}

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto option = [options = data[0]](int bit) { return (options >> bit & 1) != 0; };
    std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::u16string source = takeField(input);
    const std::u16string replacement = takeField(input);
    const std::u16string text = takeField(input).substr(0, 64);

    const RE_Flags flags{option(0), option(1), option(2), option(3), !option(4)};
    RE_Tree::inlineThreshold = option(5) ? 0 : 1'000'000;
    int evaluationsLeft = 1000;
    EchoContext context(evaluationsLeft);

    require(text.empty() || RE_Tree(RE_Translate::escape(text), {}, nullptr).match(text));
    try {
        const RE_Tree pattern(source, flags, &context);
        checkMatches(pattern, text);
        require(std::u16string_view(RE_Replace(u"$0").replace(text, pattern)) == text);
        RE_Replace(replacement, flags, &context).replace(text, pattern, option(6), option(7));
    } catch (const Vantrel::System::IUserException&) {
    }
    return 0;
}
