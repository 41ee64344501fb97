// Conversion between UTF-16 and named character sets, on ICU.
#include <array>
#include <map>
#include <memory>

#include <unicode/ucnv.h>

#include "korvex/unicode.h"
#include "korvex/ut.h"

namespace Vantrel::I18N {
namespace {

class IcuConverter final : public UnicodeConverterX {
public:
    explicit IcuConverter(const std::string& name) {
        UErrorCode status = U_ZERO_ERROR;
        // To ICU the empty name means the locale's character set.
        if (!name.empty()) converter_.adoptInstead(ucnv_open(name.c_str(), &status));
        if (converter_.isNull()) throw InvalidCharacterSetException(name);
    }

    std::string getName() const override {
        UErrorCode status = U_ZERO_ERROR;
        return ucnv_getName(converter_.getAlias(), &status);
    }

    std::u16string toUnicode(std::string_view bytes) override {
        return convert<char16_t>(bytes, ucnv_toUnicode);
    }

    std::string fromUnicode(std::u16string_view text) override {
        return convert<char>(text, ucnv_fromUnicode);
    }

private:
    /// Works in blocks, because ICU counts in 32 bits.
    template <class To, class From, class Step>
    std::basic_string<To> convert(std::basic_string_view<From> text, Step step) {
        constexpr std::size_t blockLength = 4096;
        std::array<To, blockLength> block;
        std::basic_string<To> converted;
        ucnv_reset(converter_.getAlias());

        UErrorCode status = U_ZERO_ERROR;
        while (!text.empty() || status == U_BUFFER_OVERFLOW_ERROR) {
            const std::size_t length = std::min(text.size(), blockLength);
            const From* source = text.data();
            To* target = block.data();
            status = U_ZERO_ERROR;
            step(converter_.getAlias(), &target, block.end(), &source, source + length, nullptr,
                 length == text.size(), &status);
            if (U_FAILURE(status) && status != U_BUFFER_OVERFLOW_ERROR) {
                throw System::InternalException(
                    utSprintf("The text could not be converted: %s.", u_errorName(status)));
            }
            converted.append(block.data(), target);
            text.remove_prefix(static_cast<std::size_t>(source - text.data()));
        }
        return converted;
    }

    icu::LocalUConverterPointer converter_;
};

std::map<std::string, IcuConverter> converters;
UnicodeConverterX* selectedConverter = nullptr;

}  // namespace

UnicodeConverterX& UnicodeConverterX::getThreadSpecific(const std::string& name) {
    return converters.try_emplace(name, name).first->second;
}

AutoRestoreUnicodeConverterName::AutoRestoreUnicodeConverterName(const std::string& name)
    : previous_(std::exchange(selectedConverter, &UnicodeConverterX::getThreadSpecific(name))) {}

AutoRestoreUnicodeConverterName::~AutoRestoreUnicodeConverterName() {
    selectedConverter = previous_;
}

UnicodeConverterX* AutoRestoreUnicodeConverterName::selected() noexcept {
    return selectedConverter;
}

}  // namespace Vantrel::I18N
