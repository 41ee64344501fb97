// What the host sees of the library: its entry points, its version, and the work done at load.
#include "frame/handler_table.h"
#include "frame/handlers.h"
#include "frame/messages.h"
#include "frame/registration.h"
#include "inputparser/input_parser_class.h"

namespace {

[[gnu::constructor]] void registerWithHost() {
    registerAllocationCounters();
    registerHardwareCounters();
    ut_mem_add_primary_message_table(builtinsMessageTable);
    registerWarningFeatures();
    registerTimingFeatures();
    registerShellSettings();
    registerSaveLevelCommand();
    registerRegexpSettings();
    registerHelpSettings();
    registerContainersPackage();
    startShellEscape();
}

constexpr KLFcnTable tableRecord{
    .handlers = builtinsHandlerTable.data(),
    .signature = KLFcnTable::hostSignature,
    .revision = KLFcnTable::hostRevision,
    .count = builtinsHandlerTable.size(),
};

}  // namespace

KORVEX_EXPORT const char* const libvlbuiltins_version = KORVEX_VERSION;
KORVEX_EXPORT const char* const libvlbuiltins_build_date = KORVEX_BUILD_DATE;

KORVEX_EXPORT const GatewayHandler* QueryKLFcns_libvlbuiltins() {
    return builtinsHandlerTable.data();
}

KORVEX_EXPORT const KLFcnTable* QueryKLFcnTable_libvlbuiltins() {
    return &tableRecord;
}

KORVEX_EXPORT void KLInitialize_libvlbuiltins() {
    oxs::COSClass::addGlobalClass(std::make_unique<InputParserInfo>());
}

KORVEX_EXPORT void KLTerminate_libvlbuiltins() {
    oxs::COSClass::removeGlobalClass(InputParserInfo::className);
}
