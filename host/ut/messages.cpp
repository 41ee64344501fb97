#include <algorithm>
#include <map>

#include "korvex/ascii.h"
#include "korvex/ut.h"

#include "ut/hooks.h"

namespace {

struct NumberedMessage {
    HostMessage number;
    const char* mnemonic;
    const char* text;
};

using enum HostMessage;

constexpr NumberedMessage numberedMessages[] = {
    {TooManyInputs, "maxrhs", "Too many input arguments."},
    {NotEnoughInputs, "minrhs", "Not enough input arguments."},
    {TooManyOutputs, "maxlhs", "Too many output arguments."},
    {InvalidOption, "invalidOption", "Unknown option."},
    {StringExpected, "stringExpected", "The argument must be a string."},
    {OutOfMemory, "outOfMemory", "Out of memory: the value is too large to hold."},
    {TooManyNames, "tooManyNames", "Too many names were given."},
    {BadFileId, "badFileId",
     "The identifier is not that of an open file, or closing the file failed and lost data."},
    {FormatNotText, "formatNotText", "The format must be a string."},
    {BadOffset, "badOffset", "The offset must be a real number."},
    {BadOrigin, "badOrigin", "The origin must be 'bof', 'cof' or 'eof', or -1, 0 or 1."},
    {BadCloseOption, "badCloseOption", "The argument must be a file identifier or 'all'."},
    {InputNotText, "inputNotText", "The input must be a string."},
    {ClearNotText, "clearNotText", "The second argument must be the string 'clear'."},
    {BadClearOption, "badClearOption", "Unknown option; the only one is 'clear'."},
    {BadMachineFormat, "badMachineFormat", "Unknown machine format."},
    {NoFormat, "noFormat", "A format must follow the file identifier."},
    {EmptyCount, "emptyCount", "The number of characters must not be empty."},
    {OutOfRange, "outOfRange", "The value is out of range."},
};

constexpr utMessage linkMessages[] = {
    {utLinkStartMessage, "LINK_START", R"(<a href="source:%s:%d">)"},
    {utLinkEndMessage, "LINK_END", "</a>"},
};

std::map<std::uint32_t, std::span<const utMessage>> catalogues{
    {utLinkStartMessage >> 16, linkMessages}};

}  // namespace

Vantrel::System::SimpleException korvex::ut::exceptionFor(HostMessage message) {
    const auto& row = *std::ranges::find(numberedMessages, message, &NumberedMessage::number);
    return {std::string("KORVEX:") + row.mnemonic, row.text};
}

bool utIsIdentifier(std::string_view text) noexcept {
    return !text.empty() && isAsciiLetter(text[0]) && std::ranges::all_of(text, isNameCharacter);
}

bool utIsValidMessageIdentifier(std::string_view text) {
    bool atComponentStart = true;
    bool hasColon = false;
    for (const char c : text) {
        if (atComponentStart ? !isAsciiLetter(c) : !isNameCharacter(c) && c != ':') return false;
        atComponentStart = c == ':';
        hasColon |= atComponentStart;
    }
    return hasColon && !atComponentStart;
}

void ut_mem_add_primary_message_table(const utMessageTable& table) {
    catalogues[table.facility] = table.messages;
}

const char* ut_get_message(std::uint32_t number) {
    if (const auto catalogue = catalogues.find(number >> 16); catalogue != catalogues.end()) {
        const auto entry = std::ranges::find(catalogue->second, number, &utMessage::number);
        if (entry != catalogue->second.end()) return entry->text;
    }
    throw Vantrel::System::InternalException(utSprintf("There is no message 0x%x.", number));
}

std::string ut_sprintm(std::uint32_t number, ...) {
    const char* format = ut_get_message(number);
    va_list arguments;
    va_start(arguments, number);
    std::string text = utVSprintf(format, arguments);
    va_end(arguments);
    return text;
}
