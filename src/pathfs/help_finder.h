// Where help texts go.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "korvex/ut.h"

/// The sink that the extraction routines write to.
class HelpFinder {
public:
    /// Topics become hyperlinks to `hotlinkCommand`, unless that is empty.
    explicit HelpFinder(std::string hotlinkCommand)
        : hotlinkCommand_(std::move(hotlinkCommand)), hyperlinks_(!hotlinkCommand_.empty()) {}
    virtual ~HelpFinder() = default;

    /// Whether the first line of a help text is wanted in a listing.
    virtual bool accept(std::string_view) const { return true; }
    /// Announces the file whose whole help text follows.
    virtual void setTopic(std::string_view fileName) = 0;
    /// Called once it is certain that text follows.
    virtual void flushPending() {}
    /// Takes one line of a whole help text, without its `%`. Returns whether it was wanted.
    virtual bool printCommentLine(std::string_view line) = 0;

    void print(std::string_view text) {
        write(text);
        found_ = true;
    }
    bool foundHelp() const { return found_; }

    void disableHyperlinks() { hyperlinks_ = false; }
    /// The name, as a hyperlink while those are on, padded to the width of a listing's first
    /// column.
    std::string formatTopicName(std::string_view name) const;

protected:
    virtual void write(std::string_view text) = 0;

    /// The name as a hyperlink, if there is a command, even after `disableHyperlinks`.
    std::string hyperlink(std::string_view name) const;

private:
    std::string hotlinkCommand_;
    bool hyperlinks_;
    bool found_ = false;
};

/// Collects the answer of `help`.
class HelpCollector final : public HelpFinder {
public:
    using HelpFinder::HelpFinder;

    void setTopic(std::string_view fileName) override;
    void flushPending() override;
    bool printCommentLine(std::string_view line) override;

    /// Sets a heading that is printed only if some help text follows it.
    void setPending(std::string heading) { pending_ = std::move(heading); }
    void clearPending() { pending_.clear(); }

    /// Adds a line to the list of overloaded methods.
    void printOverload(std::string_view name);

    std::string_view text() const { return text_; }

private:
    void write(std::string_view text) override { text_ += text; }

    HostString text_;
    std::string pending_;
    bool overloadHeaderPrinted_ = false;
};
