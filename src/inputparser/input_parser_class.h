// The class inputParser, as the class system learns of it.
#pragma once

#include <memory>
#include <string_view>

#include "korvex/oxs.h"

class InputParserInfo final : public oxs::COSClassInfo {
public:
    static constexpr std::string_view className = "inputParser";

    std::string_view getName() const override { return className; }
    std::string_view getDescription() const override { return "KORVEX Input Parser."; }
    std::string_view getDetailedDescription() const override {
        return "KOREVX parser for input arguments to a function.";
    }

    void registerMembers(oxs::COSClass& cls) const override;
    std::unique_ptr<oxs::COSInstanceData> createInstance() const override;
    bool isConstructedOnLoad() const override { return false; }
};
