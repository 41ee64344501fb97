// Awkward values in every argument place of every slot must give a result or a host error. The
// sanitizers catch what else might happen. No text here names anything outside the test's folder.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>

#include <gmock/gmock.h>

#include "korvex/interpreter.h"
#include "korvex/kpath.h"

#include "dispatcher/slot_names.h"
#include "support/harness.h"
#include "support/k_test.h"

/// An absurd size must be the host's error, not the sanitizer's.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=512";
}

namespace korvex::test {
namespace {

using Vantrel::KException::KExceptionEnvelope;

// clang-format off
constexpr const char* awkwardValues[] = {
    // Numbers
    "[]", "zeros(0, 3)", "zeros(1e12, 0)", "0", "3", "-1", "0.5", "NaN", "Inf", "-Inf", "-2^31",
    "1e12", "1e300", "[NaN Inf]", "[1e300 -1e300]", "2i", "ones(2, 2, 2)", "uint64(Inf)",
    "int64(-Inf)", "single(1e30)", "int8([1 2i])", "true", "logical([])",
    // Sparse
    "sparse(0)", "sparse([0 0 65i])", "sparse([false; true])", "sparse(2^40, 1)",
    // Text
    "''", "tochar(zeros(0, 3))", "tochar(zeros(0, 1e12))", "tochar(zeros(1e12, 0))", "'a'",
    "['ab'; 'cd']", "reshape('abcdefgh', 1, 2, 4)", "tochar([0 55296 65535])", "'%s%n%1$x'",
    "tochar(120 * ones(1, 9000))",
    // Containers
    "{}", "cell(1e12, 0)", "cell(2)", "{1, 'a'}", "{['ab'; 'cd'], tochar(zeros(0, 3))}", "deep",
    "struct()", "struct('a', {})", "unset",
    // Handles and objects
    "@(varargin) 1", "str2func('nothing')", "cyclic", "inputParser",
};

/// Calls that work, so that an awkward value in one place gets past the checks of the others.
constexpr const char* typicalCalls[] = {
    "'validateattributes', [2 4], {'numeric'}, {'positive', 'even', 'integer', 'finite'}, 'f', 'x', 1",
    "'fopen', 'new.txt', 'w+', 'big-endian', 'UTF-8'",
    "'fread', data, [2 2], 'int16=>single', 1, 'big-endian'", "'fread', data, 3, 'ubit3', 2",
    "'fread', data, Inf, '2*char', 1", "'fwrite', data, 1:5, '2*uint16', 1, 'big-endian'",
    "'fwrite', data, 1:5, 'bit3', 2", "'fwrite', data, 'abc', 'char'",
    "'fscanf', data, '%d,%s', [2 2]", "'sscanf', '1,a', '%d,%s', [2 2]",
    "'fprintf', data, '%*d %s %c %x %g', 1, 2, 'a', 'b', 3, 4", "'sprintf', '%2$s %1$d', 1, 'a'",
    "'sprintf', '%*.*f %s', 1, 2, 3, 'a'", "'sprintfc', '%d %s', [1 2], true",
    "'fgets', data, 3", "'fseek', data, 1, 'bof'", "'ferror', data, 'clear'",
    "'textscan', data, '%f%s', 2, 'delimiter', ',', 'headerlines', 0, 'emptyvalue', 0",
    "'textscan', '1 2', '', 'commentstyle', '#', 'treatAsEmpty', 'NA', 'bufsize', 200",
    "'system', 'true', '-echo'", "'help', 'code'", "'type', 'code'", "'dbtype', 'code', '1:2'",
    "'which', 'code', 'in', 'code'", "'which', 'code', '-all'", "'lookfor', 'help', '-all'",
    "'klintplx', 'code.k', '-id'", "'ktree', 'x = 1;', '-comments'", "'xktok', {'x = 1;'}",
    "'mkdir', 'folder', 'new'", "'rmdir', 'folder', 's'", "'copyfile', 'data.txt', 'copy.txt', 'f'",
    "'movefile', 'data.txt', 'moved.txt', 'f'", "'fileattrib', 'folder', '+w', 'u', 's'",
    "'delete', 'data.txt', 'code.k'", "'exist', 'code', 'file'", "'format', 'long', 'e'",
    "'char', 'a', 'bc', 'd'", "'strncmpi', {'ab', 'c'}, 'ab', 1", "'strncmp', 'ab', ['ab'; 'cd'], 1",
    "'strcmp', {'ab'; 'c'}, ['ab'; 'cd']", "'isstrprop', 'a1', 'alpha'",
    "'regexp', 'ab', '(?<n>a)', 'names', 'once'", "'regexpi', {'ab'}, {'a', 'b'}, 'split'",
    "'regexprep', 'ab', '(a)', '${upper($1)}', 1", "'regexprep', {'ab'}, {'a'}, {'b'}, 'once'",
    "'regexptranslate', 'escape', 'a.b'", "'strrep', 'abc', 'b', 'x'", "'strrep', {'abc'}, {'b'}, {'x'}",
    "'strfind', 'abc', 'b'", "'save', 'saved', '-struct', 'unset', '-append'",
    "'save', 'out', '-fromstruct', struct('a', 1)", "'save', 'out.txt', 'x', '-ascii'",
    "'load', 'saved', '-regexp', 'x'", "'whos', '-file', 'saved', 'x'", "'who', '-regexp', 'x'",
    "'cellfun', @(a, b) a, {1}, {2}, 'UniformOutput', false, 'ErrorHandler', @(varargin) 1",
    "'cellfun', 'size', {1}, 1", "'cellfun', 'isclass', {1}, 'char'", "'arrayfun', @(a) a, 1:2",
    "'structfun', @(a) a, struct('a', 1)", "'cast', 1, 'int8'", "'cast', 1, 'char'",
    "'datenumka', 2000, 1, 1, 0, 0, 0", "'error', 'a:b', '%s %d', 'x', 1", "'assert', false, 'a:b', '%s', 'x'",
    "'warning', 'a:b', '%s %d', 'x', 1", "'warning', 'off', 'a:b'", "'lasterr', 'text', 'a:b'",
    "'feature', 'timing', 'setcpuspeed_tictoc', 1e9", "'feature', 'oldtictoc', 'off', 'gettimeofday'",
    "'feature', 'mtic', 15", "'feature', 'hwtic', 'cycles'", "'feature', 'RegexpInlineThreshold', 1",
    "'native2unicode', 65, 'UTF-16'", "'unicode2native', 'a', 'UTF-16'",
    // The two classes
    "'containers.Map', {'a', 'b'}, {1, 2}, 'UniformValues', false", "'containers.Map', 1, [3 4]",
    "'containers.Map', int64(1), 'a'", "'isKey', map, {'a'}", "'remove', map, 'a'", "'values', map, {'a'}",
    "'size', map, 1", "'cat', 1, map, map", "'vertcat', map, map",
    "'subsref', map, struct('type', '()', 'subs', {{'a'}})",
    "'subsasgn', map, struct('type', '()', 'subs', {{'a'}}), 1",
    "'addRequired', parser, 'r', @ischar", "'addOptional', parser, 'o', 1, @ischar",
    "'addParamValue', parser, 'q', 1, @ischar", "'parse', parser, 1, 'p', 2",
    // The host's own functions
    "'zeros', 1, 2, 3", "'cell', 1, 2", "'reshape', 1:4, 2, []", "'sparse', 1, 1, 1, 2, 2", "'sum', [1 2], 1",
    "'any', [1 2], 1", "'size', [1 2], 1", "'cat', 3, 1, 2", "'horzcat', 1, 2", "'vertcat', {1}, {2}",
    "'struct', 'a', {1, 2}, 'b', 1", "'isequal', unset, unset", "'isa', 1, 'numeric'",
    "'subsref', 1:3, struct('type', '()', 'subs', {{1}})",
    "'subsasgn', 1:3, struct('type', '()', 'subs', {{1}}), 2",
};
// clang-format on

/// Reads every byte that an array claims to have.
void touch(const kaArray* value, int depth = 0) {
    if (!value || depth > 3) return;
    if (kaIsCell(value)) {
        for (const kaArray* element : kaGetCells(value)) touch(element, depth + 1);
    } else if (kaIsLogical(value)) {
        const auto bytes = kaGetData(value, ClassId::Logical);
        EXPECT_TRUE(std::ranges::all_of(bytes, [](std::byte b) { return b <= std::byte{1}; }));
    } else if (kaIsPlain(value)) {
        const auto bytes = kaGetData(value, kaGetClassID(value));
        [[maybe_unused]] const volatile auto zeros = std::ranges::count(bytes, std::byte{});
    }
}

template <class Param>
class Sweep : public KTest, public testing::WithParamInterface<Param> {
protected:
    void SetUp() override {
        ASSERT_NE(geteuid(), 0u) << "Run this through CTest, which gives up root.";
        // A huge skip in fwrite is a fair request, for a huge file.
        constexpr rlimit smallFiles{1 << 20, 1 << 20};
        setrlimit(RLIMIT_FSIZE, &smallFiles);
        std::signal(SIGXFSZ, SIG_IGN);

        run("x = 1; save saved x; deep = {}; for i = 1:5000, deep = {deep}; end;"
            "unset = struct('a', {1, 2}); unset(3).b = 1; unset = unset(3);"
            "cyclic = containers.Map('a', {1}, 'UniformValues', false); cyclic('self') = cyclic;");
        for (const char* expression : awkwardValues) awkward_.push_back(valueOf(expression));
        prepare();
    }

    /// A cycle of counted references would look like a leak.
    void TearDown() override {
        if (!awkward_.empty()) run("remove(cyclic, keys(cyclic));");
    }

    /// Undoes what the last call may have done.
    void prepare() {
        ASSERT_FALSE(kpSetCWDName(folder().string()));
        run("fclose('all'); warning('on', 'all');");
        std::filesystem::create_directory("folder");
        writeFile("data.txt", "1,a\n2,b\n");
        writeFile("code.k", "function code\n% Some help.\n");
        run("data = fopen('data.txt', 'r+'); map = containers.Map({'a', 'b'}, {1, 2});"
            "parser = inputParser; parser.addOptional('n', 1); parser.addParamValue('p', 1);");
    }

    /// Set KORVEX_TRACE_SWEEP to see which call a crash or a hang came from.
    void attempt(const std::string& description, int outputs, const std::function<void()>& call) {
        if (std::getenv("KORVEX_TRACE_SWEEP")) std::cerr << outputs << ": " << description << '\n';
        try {
            call();
        } catch (const KExceptionEnvelope& error) {
            EXPECT_NE(error.identifier(), "KORVEX:internalError")
                << description << ": " << error.what();
        }
    }

    std::vector<ArrayPtr> awkward_;
};

using SlotSweep = Sweep<std::size_t>;

TEST_P(SlotSweep, TakesAnyOneOrTwoValues) {
    const auto handlers = std::span(handlerTable().handlers, handlerTable().count);
    const Builtin builtin(handlers[GetParam()]);
    const auto callWith = [&](const std::string& description, int outputs,
                              std::vector<const kaArray*> arguments) {
        attempt(description, outputs, [&] {
            for (const ArrayPtr& output : builtin.call(outputs, arguments)) touch(output);
        });
    };
    // Slots with the handler of the one before them are spared the pairs.
    const bool isRepeat = GetParam() > 0 && handlers[GetParam() - 1] == builtin.handler();

    for (std::size_t i = 0; i < awkward_.size(); ++i) {
        const std::string first = awkwardValues[i];
        for (const int outputs : {0, 1, 2, 3, 8}) {
            for (const std::size_t count : {0, 1, 3, 6}) {
                callWith(std::to_string(count) + " times " + first, outputs,
                         std::vector<const kaArray*>(count, awkward_[i]));
            }
        }
        for (std::size_t k = 0; k < awkward_.size() && !isRepeat; ++k) {
            for (const int outputs : {0, 1}) {
                callWith(first + ", " + awkwardValues[k], outputs, {awkward_[i], awkward_[k]});
            }
        }
        prepare();
    }
}

INSTANTIATE_TEST_SUITE_P(All, SlotSweep, testing::Range(std::size_t{0}, KLFcnTable::slotCount));

using CallSweep = Sweep<const char*>;

TEST_P(CallSweep, TakesAnyValueInEachPlace) {
    const std::string row = GetParam();
    const std::size_t places = kaGetNumberOfElements(valueOf('{' + row + '}')) - 1;
    // Place 0 is the function's name, and leaves the call as it is.
    const auto call = [&](std::size_t place, const kaArray* value, int outputs) {
        prepare();
        const ArrayPtr words = valueOf('{' + row + '}');
        std::vector arguments(kaGetCells(words).begin(), kaGetCells(words).end());
        arguments[place] = value;
        kaArray* result = nullptr;
        inCallFcn(outputs, &result, static_cast<int>(places), arguments.data() + 1,
                  kaArrayToStdString(kaGetCell(words, 0)));
        touch(ArrayPtr(result));
    };

    try {
        call(0, nullptr, 0);
    } catch (const KExceptionEnvelope& error) {
        EXPECT_THAT(error.identifier(), testing::AnyOf("a:b", testing::HasSubstr(":hwtictoc:")))
            << error.what();
    }
    for (std::size_t place = 1; place <= places; ++place) {
        for (std::size_t i = 0; i < awkward_.size(); ++i) {
            for (const int outputs : {0, 1}) {
                attempt(row + " with " + awkwardValues[i] + " in place " + std::to_string(place),
                        outputs, [&] { call(place, awkward_[i], outputs); });
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(All, CallSweep, testing::ValuesIn(typicalCalls));

}  // namespace
}  // namespace korvex::test
