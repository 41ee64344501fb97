// format, and disp for each class.
#include "korvex/console.h"
#include "korvex/oxs.h"

#include "frame/handler.h"

namespace {

/// One or two words, and what they set; whatever a row leaves out stays as it is.
struct DisplayFormat {
    std::string_view firstWord;
    std::string_view secondWord;
    std::optional<DisplayCode> code;
    // Null means that the row leaves the separator alone, just as an absent `code` leaves the
    // number format.
    const char* separator = nullptr;
};

using enum DisplayCode;

// Each pair of words occurs once, so the order of the rows does not affect the search. Formats
// with a two-word spelling have a joined one as well: "short" with "e" and "shorte" both set
// ShortE.
constexpr DisplayFormat displayFormatTable[] = {
    {"", "", Short, "\n"},
    {"short", "", Short},
    {"long", "", Long},
    {"short", "e", ShortE},
    {"shorte", "", ShortE},
    {"long", "e", LongE},
    {"longe", "", LongE},
    {"short", "g", ShortG},
    {"shortg", "", ShortG},
    {"long", "g", LongG},
    {"longg", "", LongG},
    {"hex", "", Hex},
    {"bank", "", Bank},
    {"+", "", Plus},
    {"rat", "", Rational},
    {"rational", "", Rational},
    {"debug", "", Debug},
    {"short", "eng", ShortEng},
    {"shorteng", "", ShortEng},
    {"long", "eng", LongEng},
    {"longeng", "", LongEng},
    {"compact", "", std::nullopt, ""},
    {"loose", "", std::nullopt, "\n"},
};

// Both words must match, in any case, so a known first word with an unknown second one is an
// error. The reference is to the static table and does not depend on the lifetime of the words
// passed in.
const DisplayFormat& findDisplayFormat(std::string_view firstWord, std::string_view secondWord) {
    for (const DisplayFormat& format : displayFormatTable) {
        if (utEqualsIgnoringCase(firstWord, format.firstWord) &&
            utEqualsIgnoringCase(secondWord, format.secondWord)) {
            return format;
        }
    }
    // Must not return, as the function has no result to give here.
    kaErrMsg(HostMessage::InvalidOption);
}

// The common start of the disp handlers: it checks the counts before prhs[0] is read and hands
// back the caller's array, not a copy.
const kaArray* valueToDisplay(int nlhs, int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 0, .minIn = 1, .maxIn = 1});
    return prhs[0];
}

}  // namespace

void bnDisplayFormatFcn(int nlhs, kaArray*[], int nrhs, const kaArray* prhs[]) {
    checkCounts(nlhs, nrhs, {.maxOut = 0, .maxIn = 2});
    const DisplayFormat& format = findDisplayFormat(nrhs > 0 ? stringArgument(prhs[0]) : "",
                                                    nrhs > 1 ? stringArgument(prhs[1]) : "");
    // The two settings are independent: "long" changes the number format and keeps the line
    // spacing, while "compact" does the reverse. An unknown option raises an error before either
    // is touched.
    if (format.code) SetPrtfmt(*format.code);
    if (format.separator) GetNewline() = format.separator;
}

void bnDisplayCellFcn(int nlhs, kaArray*[], int nrhs, const kaArray* prhs[]) {
    const kaArray* value = valueToDisplay(nlhs, nrhs, prhs);
    // A value of unknown class prints nothing and raises no error; bnDisplayStructFcn does the
    // same.
    if (kaGetClassID(value) != ClassId::Unknown) ioPrintCellArray(value);
}

void bnDisplayArrayFcn(int nlhs, kaArray*[], int nrhs, const kaArray* prhs[]) {
    ioPrintArray(valueToDisplay(nlhs, nrhs, prhs));
}

void bnDisplayValueFcn(int nlhs, kaArray*[], int nrhs, const kaArray* prhs[]) {
    const kaArray* value = valueToDisplay(nlhs, nrhs, prhs);
    // The emptiness test comes first, so an empty value prints nothing, whether or not it is an
    // OXS one.
    if (kaIsEmpty(value)) return;
    omIsOXS(value) ? omDisp(value) : ioPrintMatrixCompact(value);
}

void bnDisplayStructFcn(int nlhs, kaArray*[], int nrhs, const kaArray* prhs[]) {
    const kaArray* value = valueToDisplay(nlhs, nrhs, prhs);
    if (kaGetClassID(value) == ClassId::Unknown) return;
    // Objects reach this handler as well as plain structures, and each has its own printer.
    kaIsObject(value) ? ioPrintObject(value) : ioPrintStructure(value);
}

void bnDisplayNumericFcn(int nlhs, kaArray*[], int nrhs, const kaArray* prhs[]) {
    const kaArray* value = valueToDisplay(nlhs, nrhs, prhs);
    // Two dimensions is the fewest an array has, so this separates plain matrices from arrays with
    // pages.
    kaGetNumberOfDimensions(value) <= 2 ? ioPrintMatrix(value) : ioPrintNDMatrix(value);
}
