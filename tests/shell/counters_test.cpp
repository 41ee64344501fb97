// The allocation and hardware counters, memory, and the objects that the library exports for them.
#include <dlfcn.h>

#include <gmock/gmock.h>

#include "korvex/hw_counter.h"
#include "korvex/services.h"

#include "support/k_test.h"

namespace korvex::test {
namespace {

using Counters = KTest;

TEST_F(Counters, MtocAddsUpTheBlocksSinceMtic) {
    // Called directly, so that the interpreter's own allocations stay out of the figures.
    kaArray* result = nullptr;
    const GatewayHandler mtic = svFindFeatureEntry("mtic")->gateway;
    mtic(0, &result, 0, nullptr);
    utFree(utMalloc(5000));
    mtic(0, &result, 0, nullptr);
    utFree(utMalloc(1000));
    const HostVector<char> kept(600);
    svFindFeatureEntry("mtoc")->gateway(1, &result, 0, nullptr);

    const ArrayPtr stats(result);
    const auto figure = [&](const char* name) { return kaGetScalar(kaGetField(stats, 0, name)); };
    EXPECT_EQ(figure("NumAllocs"), 2);
    EXPECT_EQ(figure("NumFrees"), 1);
    EXPECT_NEAR(figure("TotalAllocated"), 1600, 48);
    for (const char* name : {"TotalFreed", "LargestAllocated", "Peak"}) {
        EXPECT_NEAR(figure(name), 1000, 24) << name;
    }
    expectCases({{"x = zeros(50); m = feature('mtoc'); m.NumAllocs", "uint64(0)"}});
}

TEST_F(Counters, MticCapturesTheStacksAskedFor) {
    writeFile("outer.k", "function outer()\ninner();\nfunction inner()\n\nx = zeros(500);\n");
    writeFile("stacks.k",
              "function [names, m] = stacks(choice)\nfeature('mtic', choice); outer();\n"
              "m = feature('mtoc'); names = fieldnames(m); names = names(7:end)';\n");
    expectCases({
        {"isempty(stacks([]))", "true"},
        {"stacks(5)", "{'PeakKStack', 'PeakCStack'}"},
        {"stacks(2)", "{'LargestKStack'}"},
        {"[names, m] = stacks(15); names",
         "{'PeakKStack', 'PeakCStack', 'LargestKStack', 'LargestCStack'}"},
        {"m.LargestKStack", "struct('File', {'inner', 'outer', 'stacks'}, 'Line', {5, 2, 2})"},
        {"x = feature('mtic')", raises("KORVEX:maxlhs")},
        {"feature('mtoc', 1)", raises("KORVEX:maxrhs")},
    });
    EXPECT_THAT(textOf("m.LargestCStack"), testing::HasSubstr("libkorvexhost.so+0x"));
}

TEST_F(Counters, HwtocCountsTheSelectedEvents) {
    if (!svHwCounter::HwInit()) {
        expectCases({
            {"feature('hwtic')", raises("KORVEX:hwtictoc:unsupported", "hwtic")},
            {"feature('hwtoc')", raises("KORVEX:hwtictoc:unsupported", "hwtoc")},
        });
        GTEST_SKIP() << "The kernel counts no events for this user.";
    }
    expectCases({
        {"feature('hwtic', 'task_clock', 'page_faults', 'task_clock'); x = ones(3000);"
         "a = feature('hwtoc'); fieldnames(a)",
         "{'task_clock'; 'page_faults'}"},
        {"{class(a.task_clock), a.task_clock > 0, a.page_faults > 0}", "{'uint64', true, true}"},
        {"a = feature('hwtoc'); x = ones(1000); feature('hwtoc')", "a"},
        {"feature('hwtic'); feature('hwtoc')", "struct()"},
        {"feature('hwtic', 'nothing')", raises("KORVEX:hwtictoc:bad_event", "hwtic('nothing')")},
    });
    EXPECT_THAT(runKorvex({"-e", "feature('hwtic', '-h')"}).output,
                testing::MatchesRegex(
                    "Number of usable events = [1-9]\nAvailable events:\n(  [a-z_]+\n)+"));
}

TEST_F(Counters, MemoryIsNotAvailable) {
    expectCases({
        {"[a, b] = memory", raises("KORVEX:memory:unsupported")},
        {"[a, b, c] = memory", raises("KORVEX:maxlhs")},
        {"memory(1)", raises("KORVEX:maxrhs")},
    });
}

TEST_F(Counters, ExportedObjectsAreBuiltAtLoadAndOnlyThen) {
    const std::unique_ptr<void, int (*)(void*)> library(
        dlopen((programFolder() / "../lib/libvlbuiltins.so").c_str(), RTLD_NOW | RTLD_NOLOAD),
        dlclose);
    ASSERT_TRUE(library);
    const int built = static_ref_okay;
    for (const std::string name :
         {"bangInstance", "hwcounter", "current", "RegHwTicToc", "counter", "RegMemTicToc"}) {
        const auto object = static_cast<void**>(dlsym(library.get(), name.c_str()));
        const auto init = dlsym(library.get(), ("init_" + name).c_str());
        ASSERT_TRUE(object && *object && init) << name;
        EXPECT_EQ(reinterpret_cast<int (*)(int)>(init)(1), 1);
    }
    EXPECT_GE(built, 6);
    EXPECT_EQ(static_ref_okay, built);
}

}  // namespace
}  // namespace korvex::test
