#include "dispatcher/class_system.h"

namespace korvex::dispatcher {

FunctionPtr findClassMethod(std::string_view, const std::string&) {
    return nullptr;
}

FunctionPtr findConstructor(std::string_view) {
    return nullptr;
}

bool isClassPackage(std::string_view) {
    return false;
}

ArrayPtr getProperty(const kaArray*, const std::string& name) {
    kaErrMsgIdAndTxt("KORVEX:noSuchProperty", "There is no property '%s'.", name.c_str());
}

void setProperty(const kaArray* object, const std::string& name, const kaArray*) {
    getProperty(object, name);
}

}  // namespace korvex::dispatcher
