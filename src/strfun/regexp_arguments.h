// The text arguments and option words that the pattern builtins share.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "korvex/ka.h"
#include "korvex/regex.h"

/// An argument that is one text or a cell of texts.
class TextList {
public:
    /// Which argument it is, for error messages.
    struct Role {
        const char* ordinal;
        const char* name;
    };
    static constexpr Role strings{"first", "STRING"};
    static constexpr Role patterns{"second", "PATTERN"};
    static constexpr Role replacements{"third", "REPLACE"};

    TextList(const kaArray* argument, Role role, const char* builtin);

    bool isCell() const noexcept { return kaIsCell(array_); }
    std::size_t size() const noexcept { return isCell() ? kaGetNumberOfElements(array_) : 1; }
    /// An unset element reads as the empty text.
    std::u16string_view operator[](std::size_t index) const;

    /// Where a list of one text serves every step, the index of the text for `step`.
    std::size_t indexFor(std::size_t step) const noexcept { return size() == 1 ? 0 : step; }

    /// Results, one for each text: a cell of the argument's shape, or the one result as it is.
    class Results {
    public:
        explicit Results(const TextList& texts);
        void set(std::size_t index, kaArray* result);
        [[nodiscard]] kaArray* release() noexcept { return array_.release(); }

    private:
        bool inCell_;
        ArrayPtr array_;
    };

private:
    const kaArray* array_;
};

/// Of two lists that go together step by step, the one that decides the number of steps. Raises an
/// error when they do not fit; `othersName` says what the others are.
const TextList& checkPairing(const TextList& patterns, const TextList& others,
                             const char* othersName, const char* builtin);

/// Compiles every pattern of a list.
HostVector<RE_Tree> compilePatterns(const TextList& patterns, RE_Flags flags, RE_Context& context);

/// An option argument in lower case.
std::string optionWord(const kaArray* argument, const char* builtin);
[[noreturn]] void raiseInvalidOption(const std::string& word, const char* builtin);

/// The options given in one call. Each may be given once, and only one of each group.
class RegexpOptions {
public:
    enum class Group { None, Count, Case, Dot, Anchors, Spacing, Warnings, Evaluation };

    explicit RegexpOptions(const char* builtin) : builtin_(builtin) {}

    /// Adds a word that regexp and regexprep share, and raises an error for any other.
    void addCommon(const std::string& word);
    /// Adds an option of the caller's own. The name is a constant.
    void add(const char* name, Group group = Group::None);

    bool has(std::string_view name) const noexcept;
    RE_Flags flags(bool ignoreCaseByDefault) const noexcept;

private:
    struct Option {
        const char* name;
        Group group;
    };

    const char* builtin_;
    std::vector<Option> given_;
};
