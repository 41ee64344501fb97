// Where the variables that are saved come from.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "korvex/ka.h"

#include "workspace/name_filter.h"

class SaveSource {
public:
    struct Variable {
        std::string name;
        const kaArray* value;  ///< Lent by the workspace or the struct; never null.
    };

    virtual ~SaveSource() = default;

    /// The selected variables, in the source's own order.
    std::vector<Variable> collect(const NameFilter& filter) const;
    /// Raises the error for the first request that selects nothing.
    void validate(const NameFilter& filter, std::string_view fileName) const;

protected:
    void add(std::string name, const kaArray* value);

private:
    bool hasMatch(const Request& request) const;
    virtual void reportMissing(const Request& request) const = 0;

    std::vector<Variable> variables_;
};

/// The variables of the current workspace.
class WorkspaceSource final : public SaveSource {
public:
    WorkspaceSource();

private:
    void reportMissing(const Request& request) const override;
};

/// The fields of a 1-by-1 struct.
class StructSource final : public SaveSource {
public:
    StructSource(const kaArray* record, std::string name);

private:
    void reportMissing(const Request& request) const override;

    std::string name_;
};
