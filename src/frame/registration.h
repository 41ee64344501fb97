// What each area registers with the host when the library is loaded. They are called in this
// order, possibly before the area's own globals are constructed: whatever they touch must be
// constant-initialised or a function-local static.
#pragma once

void registerAllocationCounters();  ///< "mtic", "mtoc"
void registerHardwareCounters();    ///< "hwtic", "hwtoc"
void registerWarningFeatures();     ///< "AllWarningsCanBeErrors", "ResetLastPrintedWarning"
void registerTimingFeatures();      ///< "oldtictoc", "timing"
void registerShellSettings();       ///< "EnableBangErrors"
void registerSaveLevelCommand();    ///< "102"
void registerRegexpSettings();      ///< "RegexpInlineThreshold"
void registerHelpSettings();        ///< "SearchXCDClassesForHelp"
void registerContainersPackage();   ///< containers.Map
void startShellEscape();            ///< The snapshot of the environment, and the helper process.
