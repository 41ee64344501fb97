#include "korvex/services.h"

#include "support/k_test.h"

namespace korvex::test {
namespace {

using Environment = KTest;

TEST_F(Environment, Variables) {
    expectCases({
        {"setenv('KORVEX_T', 'é'); setenv('KORVEX_T', [getenv('KORVEX_T') '=1']); "
         "getenv('KORVEX_T')",
         "'é=1'"},
        {"setenv('KORVEX_T'); setenv('', 'x'); {getenv('KORVEX_T'), getenv('KORVEX_UNSET')}",
         "{'', ''}"},
        {"setenv('a=b', 'c')", raises("KORVEX:setenv:IllegalName", "'='")},
        {"setenv(tochar(65 * ones(1, 32767)))", raises("KORVEX:setenv:IllegalName", "32766")},
        {"getenv(1)", raises("KORVEX:stringExpected")},
    });
}

TEST_F(Environment, Switches) {
    expectCases({
        {"beep", prints("\a")},
        {"beep OFF; beep; state = beep;", prints("")},
        {"{state, beep('on')}", "{'off', 'on'}"},
        {"beep loud", raises("KORVEX:invalidOption")},
        {"{recycle('ON'), recycle('what'), recycle('off'), recycle}", "{'off', true, 'on', 'off'}"},
        {"{translatetext('a'), translatetext(['a'; 'b'], '-s')}", "{'a', ['a'; 'b']}"},
    });
}

TEST_F(Environment, Features) {
    static int seen = 0;
    svRegisterOneArg("5", 7, [](int value) { seen = value; });
    expectCases({
        {"feature(5.7)", "7"},
        {"feature('5', 3); feature(5)", "3"},
        {"feature(5, 2.5)", raises("KORVEX:NotScalarIntegerFeature")},
        {"feature(5, [])", raises("KORVEX:NotScalarIntegerFeature")},
        {"feature(5, NaN)", raises("KORVEX:NotScalarIntegerFeature")},
        {"x = feature(5, 1)", raises("KORVEX:maxlhs")},
        {"feature(NaN)", raises("KORVEX:wrongFeatureInput")},
        {"feature([])", raises("KORVEX:wrongFeatureInput")},
        {"feature('nothing')", raises("KORVEX:unknownFeature")},
        {"feature('testbnFeatureFcn'); feature('EnableBangErrors')", "1"},
    });
    EXPECT_EQ(seen, 3);
    const utInterruptMode deferred(utInterruptMode::Deferred);
    expectCases({{"feature('testbnFeatureFcn')", raises("KORVEX:featureTestError")}});
}

TEST_F(Environment, Installation) {
    expectCases({
        {"[a, b, c] = computer; {a, b, c, computer('arch'), computer('wordsize')}",
         "{'NIXAM64', 2^48 - 1, 'L', 'nixam64', '64'}"},
        {"computer('ARCH')", raises("KORVEX:invalidOption")},
        {"plxext", prints("\nplxa64\n\n")},
        {"all = plxext('ALL'); all.ext", "plxext"},
        {"plxext('alls')", raises("KORVEX:plxext:inputType")},
        {"{namelengthmax, isstudentedition}", "{63, false}"},
        {"[rootdirectory '/bin']", literal(programFolder().string())},
        {"[v, d] = version; {v, d}", "{version(1), version('-date')}"},
        {"version('-other')", raises("KORVEX:version:InvalidOption")},
    });
    const std::string modules = outputOf("v = version('-modules');");
    const std::size_t line = modules.find("libvlbuiltins.so");
    ASSERT_NE(line, std::string::npos);
    EXPECT_LT(modules.find('\t' + textOf("v") + " (", line), modules.find('\n', line));
}

}  // namespace
}  // namespace korvex::test
