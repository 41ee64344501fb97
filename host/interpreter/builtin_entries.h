// The document of the builtins, read as entries. The library's builtins and classes have no help
// of their own, so help and lookfor describe them by these.
#pragma once

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvex::interpreter {

/// A paragraph or a bullet point, on one line and without its markup.
struct EntryBlock {
    std::string text;
    /// The names that the calls which open it call: `keys` for `keys(m)`, `m.keys` for `m.keys()`.
    std::vector<std::string> calls;
};

/// A heading of the form "### `name`, `other` - Description", and all that follows it up to the
/// next heading.
struct BuiltinEntry {
    std::vector<std::string> names;
    std::string description;
    std::vector<EntryBlock> blocks;
    std::size_t family;
    /// The names, the description, the blocks and the family's text, in lower case.
    std::string loweredText;

    /// "name, other - Description".
    std::string heading() const;
    bool calls(std::string_view name) const;
};

class BuiltinEntries {
public:
    explicit BuiltinEntries(std::string_view document);
    BuiltinEntries(const BuiltinEntries&) = delete;

    std::span<const BuiltinEntry> all() const { return entries_; }
    /// The first entry that names it, or null.
    const BuiltinEntry* of(std::string_view name) const;
    /// What the family of the entry says before its first entry, which holds for each of them.
    std::span<const EntryBlock> familyText(const BuiltinEntry& entry) const {
        return families_[entry.family];
    }
    /// All that describes an entry, in order: its heading, as the caller keeps it, its blocks and
    /// its family's text.
    std::vector<std::string_view> wholeText(const BuiltinEntry& entry,
                                            std::string_view heading) const;

private:
    std::vector<BuiltinEntry> entries_;
    std::vector<std::vector<EntryBlock>> families_;
    std::map<std::string, std::size_t, std::less<>> byName_;
};

/// The entries of the document as it was built in.
const BuiltinEntries& builtinEntries();

}  // namespace korvex::interpreter
