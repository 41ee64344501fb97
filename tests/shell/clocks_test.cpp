// clock, cputime, tic and toc, and the features "oldtictoc" and "timing".
#include <chrono>
#include <thread>

#include <gmock/gmock.h>

#include "korvex/timers.h"

#include "support/k_test.h"

namespace korvex::test {
namespace {

using namespace std::chrono_literals;
using testing::MatchesRegex;

class Clocks : public KTest {
protected:
    Clocks() {
        utSetPERFcount(std::nullopt);
        utSetCPUcount(std::nullopt);
    }
    ~Clocks() override { run("feature('oldtictoc', 'off');"); }
};

TEST_F(Clocks, ClockGivesLocalTimeAndCputimeGrows) {
    run("setenv('TZ', 'XYZ-3'); c = clock;");
    const double seconds = numberOf("(datenumka(c) - datenumka([1970 1 1])) * 86400 - 3 * 3600");
    EXPECT_NEAR(seconds, static_cast<double>(std::time(nullptr)), 60);
    expectCases({
        {"t = cputime; for i = 1:1000, end; cputime > t", "true"},
        {"clock(1)", raises("KORVEX:maxrhs")},
    });
}

TEST_F(Clocks, EveryModeMeasuresSeconds) {
    for (const std::string mode :
         {"'on'", "'off'", "'off', 'gettimeofday'", "'off', 'CPUcounter'"}) {
        SCOPED_TRACE(mode);
        run("feature('oldtictoc', " + mode + ");");
        const auto start = std::chrono::steady_clock::now();
        run("tic; t = tic;");
        std::this_thread::sleep_for(20ms);
        // Neither of these may disturb the running stopwatch.
        run("u = tic; overhead = feature('timing', 'overhead_tictoc'); a = toc; b = toc(t);");
        const std::chrono::duration<double> outer = std::chrono::steady_clock::now() - start;

        for (const char* elapsed : {"a", "b"}) {
            EXPECT_THAT(numberOf(elapsed),
                        testing::AllOf(testing::Gt(0.018), testing::Lt(outer.count() * 1.1)));
        }
        expectCases({
            {"class(t)", "'uint64'"},
            {"r = feature('timing', 'resolution_tictoc'); r > 0 && r < 0.1 && overhead > 0",
             "true"},
        });
    }
    EXPECT_THAT(outputOf("toc"), MatchesRegex("Elapsed time is [0-9]+\\.[0-9]{9} seconds\\.\n"));
    run("feature('oldtictoc', 'off'); tic");
    EXPECT_THAT(outputOf("toc"), MatchesRegex("Elapsed time is [0-9]+\\.[0-9]{6} seconds\\.\n"));
}

TEST_F(Clocks, TocNeedsAStart) {
    expectCases({
        {"t = tic; x = feature('timing', 'overhead_tictoc'); toc",
         raises("KORVEX:toc:callTicFirst", "without an output argument")},
        {"toc(1)", raises("KORVEX:toc:wrongTocArgument")},
        {"toc([t t])", raises("KORVEX:toc:wrongTocArgument")},
        {"feature('oldtictoc', 'off', 'cpucounter'); toc",
         raises("KORVEX:toc:callTicFirst", "before calling TOC.")},
    });
}

TEST_F(Clocks, TheOldModeKeepsItsStartInAGlobal) {
    run("feature('oldtictoc', 'on'); global TICTOC");
    const auto bad = raises("KORVEX:toc:badTictocGlobal");
    expectCases({
        {"toc", raises("KORVEX:toc:callTicFirst", "before calling TOC.")},
        {"tic; size(TICTOC)", "[1 6]"},
        {"TICTOC(3) = TICTOC(3) - 1; t = toc; t >= 86400 && t < 86460", "true"},
        {"TICTOC = 1:5; toc", bad},
        {"TICTOC = (1:6)'; toc", bad},
        {"TICTOC = uint8(1:6); toc", bad},
        {"TICTOC = cell(1, 6); toc", bad},
        {"TICTOC = sparse(zeros(1, 6)); toc", bad},
    });
}

TEST_F(Clocks, OldTicTocSwitchesTheMode) {
    expectCases({
        {"feature('oldtictoc', 'off', 'gettimeofday')", "'off'"},
        {"feature('oldtictoc', 'ON')", "'gettimeofday'"},
        {"feature('oldtictoc', 'on', 'cpucounter')", raises("KORVEX:maxrhs")},
        {"feature('oldtictoc', 1)", raises("KORVEX:wrongOldTicTocFeatureInput", "Second")},
        {"feature('oldtictoc', 'off', 1)", raises("KORVEX:wrongOldTicTocFeatureInput", "Third")},
        {"feature('oldtictoc', 'cpucounter')",
         raises("KORVEX:wrongOldTicTocFeatureValue", "second")},
        {"feature('oldtictoc', 'off', 'on')", raises("KORVEX:wrongOldTicTocFeatureValue", "third")},
        {"feature('oldtictoc')", "'on'"},
    });
}

TEST_F(Clocks, TimingShowsEachClock) {
    EXPECT_NEAR(numberOf("double(feature('timing', 'unixtimeofday')) / 1e6"),
                static_cast<double>(std::time(nullptr)), 60);
    const auto help = raises("KORVEX:wrongTimingFeatureValue", "Choose second and third");
    expectCases({
        {"feature('timing', uint64(5), uint64(7));",
         prints("uint64 difference is 18446744073709551614.\n")},
        {"feature('timing', uint64(7), uint64(5))", "uint64(2)"},
        {"feature('timing', 'Clocks_Per_Sec');",
         prints("clock() speed is 1.000000e+06 cycles/sec.\n")},
        {"feature('timing', 'wintime')", "uint32(0)"},
        {"feature('timing', 'cpuspeed', 3) > 1e6", "true"},
        {"speed = feature('timing', 'setcpuspeed_tictoc', NaN);", prints("")},
        {"feature('timing', 'setcpuspeed_tictoc', speed);",
         prints("Old tic/toc CPU speed was NaN cycles/sec.\n")},
        {"feature('timing', 'getcpuspeed_tictoc')", "speed"},
        {"feature('timing')", help},
        {"feature('timing', 'on')", help},
        {"feature('timing', 'cpucount', 1)", raises("KORVEX:maxrhs")},
        {"feature('timing', 'setcpuspeed_tictoc')", raises("KORVEX:minrhs")},
        {"feature('timing', 'cpuspeed', [])", raises("KORVEX:wrongTimingFeatureInput", "Third")},
        {"feature('timing', 'cpuspeed', NaN)", raises("KORVEX:outOfRange")},
        {"feature('timing', uint64([]), uint64(1))",
         raises("KORVEX:wrongTimingFeatureInput", "Second")},
    });
}

}  // namespace
}  // namespace korvex::test
