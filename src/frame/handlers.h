// The handlers of the table, in the order of their slots.
#pragma once

#include "korvex/ka.h"

/// Marks what other host libraries reach by name. It must be listed in exports.map too.
#define KORVEX_EXPORT extern "C" __attribute__((visibility("default")))
/// The same for a function that is reached by its C++ name, decorated with its parameter types.
#define KORVEX_EXPORT_CPP __attribute__((visibility("default")))

// Argument validation
GatewayFunction bnValidateattributesFcn;

// Files and formatted text
GatewayFunction bnFopenFcn;
GatewayFunction bnCloseFileFcn;
GatewayFunction bnFreadFcn;
GatewayFunction bnFwriteFcn;
GatewayFunction bnFscanfFcn;
GatewayFunction bnFprintfFcn;
GatewayFunction bnSscanfFcn;
GatewayFunction bnSprintfFcn;
GatewayFunction bnSprintfcFcn;
GatewayFunction bnFgetsFcn;
GatewayFunction bnFseekFcn;
GatewayFunction bnFilePositionFcn;
GatewayFunction bnFileErrorFcn;
GatewayFunction bnEndOfFileFcn;
GatewayFunction bnTextscanFcn;

// The shell
GatewayFunction bnShellEscapeFcn;
GatewayFunction bnSystemFcn;

// Help and code analysis
KORVEX_EXPORT GatewayFunction bnHelpFcn;
GatewayFunction bnTypeFcn;
GatewayFunction bnDbtypeFcn;
GatewayFunction bnWhichFcn;
GatewayFunction bnKlintplxFcn;
GatewayFunction bnKtreeFcn;
GatewayFunction bnXktokFcn;

// The file system and the search path
GatewayFunction bnMkdirFcn;
GatewayFunction bnRmdirFcn;
GatewayFunction bnCopyfileFcn;
GatewayFunction bnMovefileFcn;
GatewayFunction bnFileattribFcn;
GatewayFunction bnCdFcn;
KORVEX_EXPORT GatewayFunction bnFullDeleteFcn;
GatewayFunction bnDirFcn;
KORVEX_EXPORT GatewayFunction bnFullExistFcn;
KORVEX_EXPORT GatewayFunction bnFullLookforFcn;
GatewayFunction bnDirCategoryListFcn;

// Display
GatewayFunction bnDisplayFormatFcn;
GatewayFunction bnDisplayCellFcn;
GatewayFunction bnDisplayArrayFcn;
GatewayFunction bnDisplayValueFcn;
GatewayFunction bnDisplayStructFcn;
GatewayFunction bnDisplayNumericFcn;

// Text and patterns
GatewayFunction bnCharFcn;
GatewayFunction bnIsSpaceFcn;
GatewayFunction bnIsLetterFcn;
GatewayFunction bnUpperFcn;
GatewayFunction bnLowerFcn;
GatewayFunction bnStrcmpFcn;
GatewayFunction bnStrCompareNoCaseFcn;
GatewayFunction bnStrCompareNFcn;
GatewayFunction bnStrCompareNNoCaseFcn;
GatewayFunction bnIsstrpropFcn;
GatewayFunction bnRegexpFcn;
GatewayFunction bnRegexpiFcn;
GatewayFunction bnRegexprepFcn;
GatewayFunction bnRegexptranslateFcn;
GatewayFunction bnFindShorterInLongerFcn;
GatewayFunction bnFindPatternFcn;
GatewayFunction bnStrrepFcn;
GatewayFunction bnDeblankFcn;
GatewayFunction bnStrtrimFcn;

// The workspace
GatewayFunction bnLoadFcn;
GatewayFunction bnSaveFcn;
GatewayFunction bnWhoFcn;
GatewayFunction bnWhosFcn;

// Iteration and clocks
GatewayFunction bnCellfunFcn;
GatewayFunction bnArrayfunFcn;
GatewayFunction bnWallClockFcn;
GatewayFunction bnCpuTimeFcn;

// Conversions and dates
GatewayFunction bnToDoubleFcn;
GatewayFunction bnToSingleFcn;
GatewayFunction bnToUint8Fcn;
GatewayFunction bnToUint16Fcn;
GatewayFunction bnToUint32Fcn;
GatewayFunction bnToUint64Fcn;
GatewayFunction bnToInt8Fcn;
GatewayFunction bnToInt16Fcn;
GatewayFunction bnToInt32Fcn;
GatewayFunction bnToInt64Fcn;
GatewayFunction bnToLogicalFcn;
GatewayFunction bnCastFcn;
GatewayFunction bnCharOfFunctionHandleFcn;
GatewayFunction bnMakeComplexFcn;
GatewayFunction bnDatenumkaFcn;
GatewayFunction bnDateveckaFcn;

// Errors, handles and the environment
GatewayFunction bnErrorFcn;
GatewayFunction bnAssertFcn;
GatewayFunction bnErrorOneOutputFcn;
GatewayFunction bnRethrowFcn;
GatewayFunction bnFunctionHandleInfoFcn;
GatewayFunction bnStr2funcFcn;
GatewayFunction bnFeatureFcn;
GatewayFunction bnMemoryFcn;
KORVEX_EXPORT GatewayFunction bnPlxExtension;
GatewayFunction bnGetEnvironmentFcn;
GatewayFunction bnSetenvFcn;
GatewayFunction bnAudibleBellFcn;
GatewayFunction bnIsCharFcn;
GatewayFunction bnToCharFcn;
GatewayFunction bnStringFcn;
GatewayFunction bnComputerTypeFcn;
GatewayFunction bnIsStudentEditionFcn;
GatewayFunction bnIsglobalFcn;
GatewayFunction bnLastErrorMessageFcn;
GatewayFunction bnLasterrorFcn;
GatewayFunction bnLastWarningFcn;
GatewayFunction bnIsLogicalFcn;
GatewayFunction bnIsSparseFcn;
GatewayFunction bnIsRealFcn;
GatewayFunction bnRootDirectoryFcn;
GatewayFunction bnNameLengthMaxFcn;
GatewayFunction bnRecycleStateFcn;
GatewayFunction bnTranslateTextFcn;
GatewayFunction bnIsCellFcn;
GatewayFunction bnIsStructFcn;
GatewayFunction bnIsFieldFcn;
GatewayFunction bnVersionFcn;
GatewayFunction bnStructfunFcn;
GatewayFunction bnTicFcn;
GatewayFunction bnTocFcn;
GatewayFunction bnNative2unicodeFcn;
GatewayFunction bnUnicode2nativeFcn;
GatewayFunction bnWarningFcn;
