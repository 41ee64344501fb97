#include "frame/handler_table.h"

#include <algorithm>

#include "frame/handlers.h"

namespace {

/// A handler with its first slot. It also takes the slots up to the next row's, on which the host
/// binds further names or argument classes.
struct SlotRun {
    std::size_t first;
    GatewayHandler handler;
};

constexpr SlotRun slotRuns[] = {
    {0, bnValidateattributesFcn},
    {1, bnFopenFcn},
    {2, bnCloseFileFcn},
    {3, bnFreadFcn},
    {4, bnFwriteFcn},
    {5, bnFscanfFcn},
    {6, bnFprintfFcn},
    {7, bnSscanfFcn},
    {8, bnSprintfFcn},
    {9, bnSprintfcFcn},
    {10, bnFgetsFcn},
    {11, bnFseekFcn},
    {12, bnFilePositionFcn},
    {13, bnFileErrorFcn},
    {14, bnEndOfFileFcn},
    {15, bnTextscanFcn},
    {16, bnShellEscapeFcn},
    {17, bnSystemFcn},
    {20, bnHelpFcn},
    {21, bnTypeFcn},
    {22, bnDbtypeFcn},
    {23, bnWhichFcn},
    {24, bnKlintplxFcn},
    {25, bnKtreeFcn},
    {26, bnXktokFcn},
    {27, bnMkdirFcn},
    {28, bnRmdirFcn},
    {29, bnCopyfileFcn},
    {30, bnMovefileFcn},
    {31, bnFileattribFcn},
    {32, bnCdFcn},
    {34, bnFullDeleteFcn},
    {35, bnDirFcn},
    {36, bnFullExistFcn},
    {38, bnFullLookforFcn},
    {39, bnDirCategoryListFcn},
    {40, bnDisplayFormatFcn},
    {41, bnDisplayCellFcn},
    {42, bnDisplayArrayFcn},
    {47, bnDisplayValueFcn},
    {48, bnDisplayStructFcn},
    {49, bnDisplayNumericFcn},
    {59, bnCharFcn},
    {60, bnIsSpaceFcn},
    {61, bnIsLetterFcn},
    {62, bnUpperFcn},
    {63, bnLowerFcn},
    {64, bnStrcmpFcn},
    {65, bnStrCompareNoCaseFcn},
    {66, bnStrCompareNFcn},
    {67, bnStrCompareNNoCaseFcn},
    {68, bnIsstrpropFcn},
    {69, bnRegexpFcn},
    {71, bnRegexpiFcn},
    {73, bnRegexprepFcn},
    {75, bnRegexptranslateFcn},
    {77, bnFindShorterInLongerFcn},
    {78, bnFindPatternFcn},
    {79, bnStrrepFcn},
    {80, bnDeblankFcn},
    {81, bnStrtrimFcn},
    {82, bnLoadFcn},
    {83, bnSaveFcn},
    {84, bnWhoFcn},
    {85, bnWhosFcn},
    {86, bnCellfunFcn},
    {87, bnArrayfunFcn},
    {88, bnWallClockFcn},
    {89, bnCpuTimeFcn},
    {90, bnToDoubleFcn},
    {91, bnToSingleFcn},
    {92, bnToUint8Fcn},
    {93, bnToUint16Fcn},
    {94, bnToUint32Fcn},
    {95, bnToUint64Fcn},
    {96, bnToInt8Fcn},
    {97, bnToInt16Fcn},
    {98, bnToInt32Fcn},
    {99, bnToInt64Fcn},
    {100, bnToLogicalFcn},
    {111, bnCastFcn},
    {112, bnCharOfFunctionHandleFcn},
    {113, bnMakeComplexFcn},
    {114, bnDatenumkaFcn},
    {115, bnDateveckaFcn},
    {116, bnErrorFcn},
    {117, bnAssertFcn},
    {118, bnErrorOneOutputFcn},
    {119, bnRethrowFcn},
    {120, bnFunctionHandleInfoFcn},
    {121, bnStr2funcFcn},
    {122, bnFeatureFcn},
    {123, bnMemoryFcn},
    {124, bnPlxExtension},
    {125, bnGetEnvironmentFcn},
    {126, bnSetenvFcn},
    {127, bnAudibleBellFcn},
    {128, bnIsCharFcn},
    {130, bnToCharFcn},
    {131, bnStringFcn},
    {132, bnComputerTypeFcn},
    {133, bnIsStudentEditionFcn},
    {134, bnIsglobalFcn},
    {135, bnLastErrorMessageFcn},
    {136, bnLasterrorFcn},
    {137, bnLastWarningFcn},
    {138, bnIsLogicalFcn},
    {139, bnIsSparseFcn},
    {140, bnIsRealFcn},
    {141, bnRootDirectoryFcn},
    {142, bnNameLengthMaxFcn},
    {143, bnRecycleStateFcn},
    {144, bnTranslateTextFcn},
    {145, bnIsCellFcn},
    {146, bnIsStructFcn},
    {147, bnIsFieldFcn},
    {148, bnVersionFcn},
    {149, bnStructfunFcn},
    {150, bnTicFcn},
    {151, bnTocFcn},
    {152, bnNative2unicodeFcn},
    {153, bnUnicode2nativeFcn},
    {154, bnWarningFcn},
};
static_assert(std::ranges::is_sorted(slotRuns, {}, &SlotRun::first));

constexpr HandlerTable expandRuns() {
    HandlerTable table{};
    for (const SlotRun& run : slotRuns) {
        std::fill(table.begin() + run.first, table.end(), run.handler);
    }
    return table;
}

}  // namespace

constinit const HandlerTable builtinsHandlerTable = expandRuns();
