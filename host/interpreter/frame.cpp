/*
 * Keeps the linked stack of running code and guards it against growing too deep. Constructing a
 * `Frame` binds the scope's slots to a workspace and makes the frame innermost; its destructor
 * puts the caller back, so frames must end in reverse order. One limit counts nested calls, the
 * other is an address on the thread's own stack that `measureStack` sets and `checkStackRoom`
 * tests.
 */
#include "interpreter/frame.h"

#include <pthread.h>

#include <cstdint>

namespace korvex::interpreter {
namespace {

constexpr int maxFrames = 500;

// Zero until `measureStack` succeeds; no address lies below it, so `checkStackRoom` raises nothing
// before then.
std::uintptr_t lowestStackAddress = 0;

}  // namespace

Frame::Frame(Scope& scope, inWorkspace& workspace, Kind kind)
    : scope_(scope),
      workspace_(workspace),
      depth_(caller_ ? caller_->depth_ + (kind == Kind::Call ? 1 : 0) : 0) {
    // Depth 500 still passes and 501 raises. The error comes before `innermost_` is set, since no
    // destructor would run to put the caller back.
    if (depth_ > maxFrames) {
        kaErrMsgIdAndTxt("KORVEX:recursionLimit", "The limit of %d nested calls was reached.",
                         maxFrames);
    }
    for (std::size_t slot = 0; slot < scope.slots.size(); ++slot) {
        bindings_.push_back(&workspace.bind(scope, slot));
    }
    innermost_ = this;
}

const dispatcher::Context& currentContext() {
    static const dispatcher::Context commandLine;
    return Frame::innermost() ? Frame::innermost()->scope().context : commandLine;
}

void checkStackRoom() {
    if (reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) < lowestStackAddress) {
        kaSimpleErrMsgIdAndTxt("KORVEX:recursionLimit", "Calls or values are nested too deeply.");
    }
}

void measureStack() {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return;
    void* bottom = nullptr;
    std::size_t size = 0;
    pthread_attr_getstack(&attributes, &bottom, &size);
    pthread_attr_destroy(&attributes);
    // The reserve is for the parser and the builtins, whose recursion has bounds of its own.
    lowestStackAddress = reinterpret_cast<std::uintptr_t>(bottom) + size / 2;
}

}  // namespace korvex::interpreter

std::vector<inStackFrame> inQueryKfunctionStack(std::size_t depth) {
    using namespace korvex::interpreter;
    std::vector<inStackFrame> frames;
    for (const Frame* frame = Frame::innermost(); frame && frames.size() < depth;
         frame = frame->caller()) {
        const Scope& scope = frame->scope();
        const std::string& file = scope.program.source().path;
        // Skipped frames do not count towards `depth`, so a depth of 1 finds the nearest frame
        // that qualifies.
        if (file.empty() || scope.node.kind == NodeKind::Lambda) continue;
        frames.push_back({file, scope.context.name(), frame->line()});
    }
    return frames;
}

std::optional<inStackFrame> inGetCurrentKFrameFileLine() {
    auto frames = inQueryKfunctionStack(1);
    if (frames.empty()) return std::nullopt;
    return std::move(frames.front());
}
