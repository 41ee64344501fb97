// regexp and regexpi.
#include <algorithm>
#include <vector>

#include "frame/handler.h"
#include "strfun/regexp_arguments.h"
#include "strfun/regexp_context.h"
#include "strfun/regexp_outputs.h"

namespace {

/// Reads the option words, and returns the `count` outputs in the order asked for.
std::vector<RegexpOutput> parseOptions(Arguments arguments, std::size_t count, const char* builtin,
                                       RegexpOptions& options) {
    std::vector<RegexpOutput> outputs;
    for (const kaArray* argument : arguments) {
        const std::string word = optionWord(argument, builtin);
        const auto output = std::ranges::find(regexpOutputs, word, &RegexpOutput::word);
        if (output == regexpOutputs.end()) {
            options.addCommon(word);
            continue;
        }
        options.add(output->word);
        if (outputs.size() == count) {
            kaErrMsgIdAndTxt("KORVEX:REGEXP:invalidOutputs",
                             "Not enough outputs specified for '%s' option.", output->word);
        }
        outputs.push_back(*output);
    }
    for (const RegexpOutput& output : regexpOutputs) {
        if (outputs.size() < count && !options.has(output.word)) outputs.push_back(output);
    }
    return outputs;
}

/// Searches one text after another, reusing its memory.
class Searcher {
public:
    Searcher(std::span<const RegexpOutput> outputs, bool all)
        : keepsTokens_(std::ranges::any_of(outputs, &RegexpOutput::needsTokens)),
          mayWarnOfNames_(
              std::ranges::count(outputs, std::string_view("names"), &RegexpOutput::word)),
          summary_{.all = all},
          results_(keepsTokens_ ? RE_Tokens::Read : RE_Tokens::Skipped) {
        if (outputs.size() == 1 && outputs[0].build == regexpOutputs[0].build) {
            summary_.starts = &starts_;
        }
    }

    const MatchSummary& matchAll(std::u16string_view text, const RE_Tree& pattern) {
        summary_.text = text;
        summary_.pattern = &pattern;
        summary_.matches.clear();
        summary_.tokens.clear();
        starts_.clear();
        if (!utIsInterruptPending()) collect(text, pattern);
        if (mayWarnOfNames_) checkNames(pattern);
        return summary_;
    }

private:
    void collect(std::u16string_view text, const RE_Tree& pattern) {
        const auto goesOn = [&] { return summary_.all && !utIsInterruptPending(); };
        if (summary_.starts) {
            pattern.matchEach(text, results_, [&](const RE_Token& whole) {
                summary_.starts->append(static_cast<double>(whole.offset + 1));
                return goesOn();
            });
            return;
        }
        pattern.matchEach(text, results_, [&](const RE_Token& whole) {
            summary_.matches.push_back({whole.offset, whole.end()});
            if (keepsTokens_) {
                const RE_Token_Stack tokens = results_.tokens();
                summary_.tokens.insert(summary_.tokens.end(), tokens.begin(), tokens.end());
            }
            return goesOn();
        });
    }

    void checkNames(const RE_Tree& pattern) {
        if (std::ranges::all_of(pattern.treeNames(), utf16_is_7bit, &RE_Token_Name::name)) return;
        mayWarnOfNames_ = false;
        kaWarningMsgIdAndTxt(
            "KORVEX:REGEXP:multibyteCharacters",
            "Non-ASCII characters for named tokens may produce unexpected field names.");
    }

    bool keepsTokens_;
    bool mayWarnOfNames_;
    Vantrel::FileIO::OutputBuffer starts_{ClassId::Double};
    MatchSummary summary_;
    RE_Results results_;
};

void regexpCore(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[], bool ignoreCase) {
    const char* builtin = ignoreCase ? "regexpi" : "regexp";
    checkCounts(nlhs, nrhs, {.maxOut = 7, .minIn = 2, .maxIn = unlimited});
    const TextList strings(prhs[0], TextList::strings, builtin);
    const TextList patterns(prhs[1], TextList::patterns, builtin);
    const TextList& reference = checkPairing(patterns, strings, "strings", builtin);
    RegexpOptions options(builtin);
    const auto outputs =
        parseOptions(argumentsOf(nrhs, prhs).subspan(2), std::max(nlhs, 1), builtin, options);

    std::vector<TextList::Results> results;
    for (std::size_t i = 0; i < outputs.size(); ++i) results.emplace_back(reference);
    Regexp_Builtin_Ctx context;
    context.setWarnings(options.has("warnings"));
    context.run([&] {
        const auto trees = compilePatterns(patterns, options.flags(ignoreCase), context);
        if (options.has("dump")) std::ranges::for_each(trees, &RE_Tree::dump);

        Searcher searcher(outputs, !options.has("once"));
        for (std::size_t pass = 0; pass < reference.size(); ++pass) {
            const MatchSummary& summary =
                searcher.matchAll(strings[strings.indexFor(pass)], trees[patterns.indexFor(pass)]);
            if (utIsInterruptPending()) return;
            for (std::size_t i = 0; i < outputs.size(); ++i) {
                results[i].set(pass, outputs[i].build(summary));
            }
        }
        std::ranges::transform(results, plhs, &TextList::Results::release);
    });
}

}  // namespace

void bnRegexpFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    regexpCore(nlhs, plhs, nrhs, prhs, false);
}

void bnRegexpiFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    regexpCore(nlhs, plhs, nrhs, prhs, true);
}
