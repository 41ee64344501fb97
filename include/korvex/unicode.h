// Text in the host's two forms, UTF-16 in arrays and UTF-8 everywhere else; character classes;
// other character sets.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "korvex/exceptions.h"

// ---- The local character set --------------------------------------------------------------------

/// A byte that is not valid UTF-8 becomes the lone surrogate U+DC00 + byte, and `utf16_to_lcp`
/// turns that back, so any file name survives the round trip. Other lone surrogates give U+FFFD.
std::u16string lcp_to_utf16(std::string_view text);
std::string utf16_to_lcp(std::u16string_view text);

/// The same conversions into a buffer, which needs one unit for every byte, or three bytes for
/// every unit. They return the length written.
std::size_t lcp_to_utf16_n(std::string_view text, char16_t* out) noexcept;
std::size_t utf16_to_lcp_n(std::u16string_view text, char* out) noexcept;

/// The longest beginning of `text` that has at most `maxBytes` and ends between characters.
std::string_view utCutText(std::string_view text, std::size_t maxBytes) noexcept;

bool utf16_is_7bit(std::u16string_view text) noexcept;

/// These two know ASCII letters only: they are for option words.
bool utEqualsIgnoringCase(std::string_view a, std::string_view b) noexcept;
std::string utLowerCase(std::string_view text);

// ---- Character classes and case, by Unicode's tables --------------------------------------------

bool vlu_isalnum(char32_t c) noexcept;
bool vlu_isalpha(char32_t c) noexcept;
bool vlu_iscntrl(char32_t c) noexcept;
bool vlu_isdigit(char32_t c) noexcept;
bool vlu_isgraph(char32_t c) noexcept;
bool vlu_islower(char32_t c) noexcept;
bool vlu_isprint(char32_t c) noexcept;
bool vlu_ispunct(char32_t c) noexcept;
bool vlu_isspace(char32_t c) noexcept;
bool vlu_isupper(char32_t c) noexcept;
bool vlu_isxdigit(char32_t c) noexcept;
/// White space other than the no-break spaces.
bool vlu_isbreakablespace(char32_t c) noexcept;

char16_t vlu_tolower(char16_t c) noexcept;
char16_t vlu_toupper(char16_t c) noexcept;

// ---- Other character sets -----------------------------------------------------------------------

namespace Vantrel::I18N {

class InvalidCharacterSetException : public System::IUserException {
public:
    explicit InvalidCharacterSetException(const std::string& name)
        : IUserException("KORVEX:invalidCharacterSet", "Unknown character set '" + name + "'.") {}
};

/// Converts whole texts. What a character set cannot express becomes its substitute character.
class UnicodeConverterX {
public:
    /// The converter for a name that ICU knows. It belongs to the host and lives until exit.
    /// Throws `InvalidCharacterSetException`.
    static UnicodeConverterX& getThreadSpecific(const std::string& name);

    virtual ~UnicodeConverterX() = default;
    /// ICU's canonical name of the character set.
    virtual std::string getName() const = 0;
    virtual std::u16string toUnicode(std::string_view bytes) = 0;
    virtual std::string fromUnicode(std::u16string_view text) = 0;
};

/// Selects, while it lives, the character set of `kaCreateStringFromNChars` and
/// `kaArrayToByteChars`. Outside any such scope they use the local one.
class AutoRestoreUnicodeConverterName {
public:
    explicit AutoRestoreUnicodeConverterName(const std::string& name);
    AutoRestoreUnicodeConverterName(const AutoRestoreUnicodeConverterName&) = delete;
    ~AutoRestoreUnicodeConverterName();

    /// Null for the local character set.
    static UnicodeConverterX* selected() noexcept;

private:
    UnicodeConverterX* previous_;
};

}  // namespace Vantrel::I18N
