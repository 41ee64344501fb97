// The library as a host sees it, and the gateway through which it is called.
#include <iterator>
#include <sstream>

#include <gmock/gmock.h>

#include "korvex/services.h"

#include "support/harness.h"
#include "support/k_test.h"

namespace korvex::test {
namespace {

using Library = KTest;

TEST_F(Library, ExportsOnlyWhatItMeansTo) {
    const std::string command = NM_PROGRAM " -D --defined-only -j \"$L\"";
    run("setenv('L', [rootdirectory '/lib/libvlbuiltins.so']); [status, names] = system(" +
        literal(command) + ");");
    std::istringstream names(textOf("names"));
    const std::vector<std::string> exports(std::istream_iterator<std::string>(names), {});
    EXPECT_THAT(exports, testing::UnorderedElementsAreArray({"KLInitialize_libvlbuiltins",
                                                             "KLTerminate_libvlbuiltins",
                                                             "QueryKLFcnTable_libvlbuiltins",
                                                             "QueryKLFcns_libvlbuiltins",
                                                             "libvlbuiltins_version",
                                                             "libvlbuiltins_build_date",
                                                             "bnFullDeleteFcn",
                                                             "bnFullExistFcn",
                                                             "bnFullLookforFcn",
                                                             "bnHelpFcn",
                                                             "bnPlxExtension",
                                                             "_Z22inSaveCurrentWorkspacePKc",
                                                             "inSetDefaultSaveLevel",
                                                             "init_registerSetDefaultSaveLevel",
                                                             "registerSetDefaultSaveLevel",
                                                             "init_bangInstance",
                                                             "bangInstance",
                                                             "init_hwcounter",
                                                             "hwcounter",
                                                             "init_current",
                                                             "current",
                                                             "init_RegHwTicToc",
                                                             "RegHwTicToc",
                                                             "init_counter",
                                                             "counter",
                                                             "init_RegMemTicToc",
                                                             "RegMemTicToc"}));
}

TEST_F(Library, HandsOutItsTable) {
    const KLFcnTable& table = handlerTable();
    using Query = const GatewayHandler*();
    ASSERT_EQ(table.count, 155u);
    EXPECT_EQ(table.handlers,
              reinterpret_cast<Query*>(librarySymbol("QueryKLFcns_libvlbuiltins"))());
    EXPECT_EQ(table.handlers[100], table.handlers[110]);
    EXPECT_NE(table.handlers[110], table.handlers[111]);
    EXPECT_EQ(reinterpret_cast<void*>(table.handlers[124]), librarySymbol("bnPlxExtension"));
}

TEST_F(Library, RegistersWithTheHost) {
    for (const char* feature :
         {"mtic", "mtoc", "hwtic", "hwtoc", "AllWarningsCanBeErrors", "ResetLastPrintedWarning",
          "oldtictoc", "timing", "EnableBangErrors", "102", "RegexpInlineThreshold",
          "SearchXCDClassesForHelp"}) {
        EXPECT_TRUE(svIsFeatureRegistered(feature)) << feature;
    }
    EXPECT_EQ(ut_sprintm(0x370005, "p"), "Parameter 'p' does not have a value.");
    EXPECT_EQ(ut_sprintm(0x370021), "odd");
}

TEST_F(Library, AnErrorLeaksNothing) {
    // The handler has filled part of its outputs when it meets the infinity.
    const ArrayPtr dates = valueOf("[1:100 Inf]");
    const auto fail = [&] { EXPECT_ANY_THROW(Builtin("datevecka").call(6, {dates})); };
    fail();  // From now on the host holds a last error.
    const LiveBlocks blocks;
    fail();
    EXPECT_EQ(blocks.count(), 0);
}

TEST_F(Library, ACallKeepsOnlyItsOutputs) {
    const LiveBlocks blocks;
    const Builtin untidy([](int, kaArray* plhs[], int, const kaArray*[]) {
        kaCreateDoubleMatrix(100, 100);
        static_cast<void>(kaRealloc(kaMalloc(10), 100000));
        plhs[0] = kaCreateCellMatrix(1, 1);
        kaSetCell(plhs[0], 0, kaCreateString("kept"));
    });
    EXPECT_EQ(kaArrayToStdString(kaGetCell(untidy({}), 0)), "kept");
    EXPECT_EQ(blocks.count(), 0);
}

}  // namespace
}  // namespace korvex::test
