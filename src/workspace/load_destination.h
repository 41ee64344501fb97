// Where the variables that are loaded go.
#pragma once

#include <string>

#include "korvex/ka.h"

class LoadDestination {
public:
    virtual ~LoadDestination() = default;

    /// Stores the one matrix of a text file.
    virtual void putAsciiMatrix(ArrayPtr matrix, const std::string& name) = 0;
    /// Stores one variable of a data file; `global` says that it was saved as such.
    virtual void putVariable(ArrayPtr value, const std::string& name, bool global) = 0;
};

/// The current workspace.
class WorkspaceDestination final : public LoadDestination {
public:
    void putAsciiMatrix(ArrayPtr matrix, const std::string& name) override;
    void putVariable(ArrayPtr value, const std::string& name, bool global) override;
};

/// The output of load: a struct of the variables, or the matrix of a text file itself.
class LHSDestination final : public LoadDestination {
public:
    void putAsciiMatrix(ArrayPtr matrix, const std::string& name) override;
    void putVariable(ArrayPtr value, const std::string& name, bool global) override;

    [[nodiscard]] kaArray* release() { return out_.release(); }

private:
    ArrayPtr out_{kaCreateStructMatrix(1, 1, {})};
};
