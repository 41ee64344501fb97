// cd and dir.
#include <climits>

#include "korvex/kpath.h"

#include "frame/handler.h"
#include "pathfs/file_dates.h"
#include "pathfs/name_columns.h"
#include "pathfs/name_patterns.h"
#include "runtime/dates.h"

namespace {

struct Listing {
    std::string folder;
    NameList entries;  ///< In byte order.
};

/// The matches of a pattern, the contents of a folder, or a single file.
Listing listingOf(const std::string& name) {
    const bool isPattern = name.find('*') != name.npos;
    if (!isPattern && ioIsFolder(name)) return {name, ioGetDirList(name, "*")};
    const std::string folder = kpSeparatePathName(name).folder;
    return {folder.empty() ? "." : folder, name.empty() ? NameList{} : ioGetDirList(name)};
}

void printListing(const std::string& name) {
    NameList entries = listingOf(name).entries;
    if (entries.empty()) {
        utPrintf("%s not found.", name.empty() ? "''" : name.c_str());
    } else {
        printNameColumns("", std::move(entries), NameForm::Whole);
    }
    utPuts("\n");
}

/// Null for a file without a time, which the first and the last second of 32 bits stand for.
const std::tm* localTimeOf(const ioFileStatus& status) {
    const std::time_t time = status.modified;
    return time == 0 || time == INT32_MAX ? nullptr : std::localtime(&time);
}

kaArray* createListing(const Listing& listing) {
    kaArray* record = kaCreateStructMatrix(listing.entries.size(), 1,
                                           {"name", "date", "bytes", "isdir", "datenum"});
    for (std::size_t i = 0; i < listing.entries.size(); ++i) {
        const std::string& name = listing.entries[i];
        const ioFileStatus status =
            statusOrLinkStatus(kpCombinePathName(listing.folder, name)).value_or(ioFileStatus{});
        const std::tm* time = localTimeOf(status);
        const auto set = [&](auto field, kaArray* value) { kaSetField(record, i, field, value); };

        set("name", kaCreateString(name));
        set("date", kaCreateString(time ? fileDateText(*time) : ""));
        set("bytes", time ? kaCreateDoubleScalar(static_cast<double>(status.size))
                          : kaCreateDoubleMatrix(0, 0));
        set("isdir", kaCreateLogicalScalar(status.isFolder()));
        set("datenum", time ? kaCreateDoubleScalar(dateNumberFromParts(
                                  time->tm_year + 1900.0, time->tm_mon + 1, time->tm_mday,
                                  time->tm_hour, time->tm_min, time->tm_sec))
                            : kaCreateDoubleMatrix(0, 0));
    }
    return record;
}

}  // namespace

void bnCdFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .maxIn = 1});
    if (nlhs == 1) {
        plhs[0] = kaCreateString(kpGetCWDName());
    } else if (nrhs == 0) {
        utPrintf("\n%s\n\n", kpGetCWDName().c_str());
    }
    if (nrhs == 0) return;

    const std::string folder = kpTildeExpansion(stringArgument(prhs[0]));
    if (const auto reason = kpSetCWDName(folder)) {
        kaErrMsgIdAndTxt("KORVEX:cd:NonExistentDirectory", "Cannot CD to %s (%s).", folder.c_str(),
                         svXlate(reason->c_str()));
    }
}

void bnDirFcn(int nlhs, kaArray* plhs[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 1, .maxIn = 1});
    if (nrhs == 1 && !kaIsChar(prhs[0])) {
        kaErrMsgIdAndTxt("KORVEX:dir:invalidInputType", "Function is not defined for '%s' inputs.",
                         kaGetClassName(prhs[0]).c_str());
    }
    const std::string name = nrhs == 1 ? stringArgument(prhs[0]) : ".";
    if (name.size() >= PATH_MAX) {
        kaErrMsgIdAndTxt("KORVEX:dir:pathnameTooLong", "Pathname '%s' is too long.", name.c_str());
    }

    if (nlhs == 1) {
        plhs[0] = createListing(listingOf(name));
    } else {
        printListing(name);
    }
}
