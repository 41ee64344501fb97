// regexprep and regexptranslate.
#include <algorithm>
#include <cstdint>

#include "frame/handler.h"
#include "strfun/regexp_arguments.h"
#include "strfun/regexp_context.h"

namespace {

constexpr const char* regexprep = "regexprep";

/// Reads the options, and returns which match to replace: 0 for every one.
std::uint64_t parseOptions(Arguments arguments, RegexpOptions& options) {
    using Group = RegexpOptions::Group;
    std::uint64_t occurrence = 0;
    for (const kaArray* argument : arguments) {
        if (kaIsNumeric(argument) && !kaIsEmpty(argument)) {
            options.add("Nth occurrence", Group::Count);
            occurrence = checkedInteger<std::uint64_t>(kaGetScalar(argument));
        } else if (const std::string word = optionWord(argument, regexprep); word == "tokenize") {
            options.add("tokenize");
            kaWarningMsgIdAndTxt("KORVEX:REGEXP:deprecated",
                                 "The '%s' option for %s is now the default behavior.", "tokenize",
                                 regexprep);
        } else if (word == "preservecase") {
            options.add("preservecase", Group::Case);
        } else {
            options.addCommon(word);
        }
    }
    return options.has("once") ? 1 : occurrence;
}

HostVector<RE_Replace> compileReplacements(const TextList& texts, RE_Flags flags,
                                           RE_Context& context) {
    HostVector<RE_Replace> replacements;
    replacements.reserve(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        replacements.emplace_back(texts[i], flags, &context);
    }
    return replacements;
}

}  // namespace

void bnRegexprepFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .minIn = 3, .maxIn = unlimited});
    const TextList strings(prhs[0], TextList::strings, regexprep);
    const TextList patterns(prhs[1], TextList::patterns, regexprep);
    const TextList replacements(prhs[2], TextList::replacements, regexprep);
    const auto steps = checkPairing(patterns, replacements, "replace strings", regexprep).size();
    RegexpOptions options(regexprep);
    const std::uint64_t occurrence = parseOptions(argumentsOf(nrhs, prhs).subspan(3), options);
    const bool preserveCase = options.has("preservecase");
    const RE_Flags flags = options.flags(preserveCase);

    Regexp_Builtin_Ctx context;
    context.setWarnings(options.has("warnings"));
    context.run([&] {
        const auto trees = compilePatterns(patterns, flags, context);
        const auto replacers = compileReplacements(replacements, flags, context);
        if (options.has("dump")) std::ranges::for_each(replacers, &RE_Replace::dump);

        TextList::Results results(strings);
        for (std::size_t i = 0; i < strings.size(); ++i) {
            std::u16string_view text = strings[i];
            RE_Text buffer;
            for (std::size_t step = 0; step < steps && !utIsInterruptPending(); ++step) {
                text = buffer = replacers[replacements.indexFor(step)].replace(
                    text, trees[patterns.indexFor(step)], preserveCase, occurrence);
            }
            if (utIsInterruptPending()) return;
            results.set(i, kaCreateString_UTF16(text));
        }
        plhs[0] = results.release();
    });
}

void bnRegexptranslateFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    constexpr const char* builtin = "regexptranslate";
    checkCounts(nlhs, nrhs, {.maxOut = 1, .minIn = 2, .maxIn = 2});
    const TextList strings(prhs[1], TextList::strings, builtin);
    const std::string word = optionWord(prhs[0], builtin);
    if (word != "escape" && word != "wildcard") raiseInvalidOption(word, builtin);
    const auto translate =
        word == "escape" ? RE_Translate::escape : RE_Translate::translateWildcard;

    TextList::Results results(strings);
    for (std::size_t i = 0; i < strings.size(); ++i) {
        utLongjmpIfInterruptPending();
        results.set(i, kaCreateString_UTF16(translate(strings[i])));
    }
    plhs[0] = results.release();
}
