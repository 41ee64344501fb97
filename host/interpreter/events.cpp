#include "interpreter/events.h"

namespace {

korvex::interpreter::WorkspaceObserver currentObserver;

}  // namespace

void korvex::interpreter::setWorkspaceObserver(WorkspaceObserver observer) {
    currentObserver = std::move(observer);
}

void inTriggerWSEvent(WorkspaceEvent event, std::string_view name) {
    if (currentObserver) currentObserver(event, name);
}
