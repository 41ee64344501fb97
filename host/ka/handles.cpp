// Function handles and objects: arrays that refer to one shared record.
#include <algorithm>

#include "ka/array.h"
#include "ka/gateway.h"

using namespace korvex::ka;

namespace {

kaArray* (*handleFactory)(std::string_view) = nullptr;

kaArray* createReference(ClassId id, std::shared_ptr<void> record) {
    ArrayPtr array = createHeader(id, {1, 1});
    array.get()->attachment = std::move(record);
    return array.release();
}

}  // namespace

void korvex::ka::setFunctionHandleFactory(kaArray* (*factory)(std::string_view name)) {
    handleFactory = factory;
}

kaArray* kaCreateFunctionHandle(std::shared_ptr<const kaFunctionHandle> record) {
    return createReference(ClassId::FunctionHandle,
                           std::const_pointer_cast<kaFunctionHandle>(std::move(record)));
}

const kaFunctionHandle& kaGetFunctionHandle(const kaArray* handle) {
    if (handle->id != ClassId::FunctionHandle) raiseWrongKind(handle, "a function handle");
    return *static_cast<const kaFunctionHandle*>(handle->attachment.get());
}

kaArray* kaFunctionHandleFromString(std::string_view name) {
    if (!handleFactory) throw Vantrel::System::InternalException("No interpreter is running.");
    return handleFactory(name);
}

std::string kaFunctionHandleToString(const kaArray* handle) {
    return kaGetFunctionHandle(handle).text();
}

kaArray* kaFunctionHandleToStruc(const kaArray* handle) {
    return kaGetFunctionHandle(handle).describe();
}

void kaInvokeFunctionHandle(const kaArray* handle, int nlhs, kaArray* plhs[], int nrhs,
                            const kaArray* prhs[]) {
    const kaFunctionHandle& function = kaGetFunctionHandle(handle);
    // The function may clear the variable that holds its own handle.
    const std::shared_ptr<void> keptAlive = handle->attachment;
    plhs[0] = nullptr;
    if (nlhs > 1) std::fill_n(plhs, nlhs, nullptr);
    try {
        function.invoke(nlhs, plhs, nrhs, prhs);
    } catch (...) {
        rethrowAsEnvelope();
    }
}

kaArray* kaCreateObject(std::shared_ptr<kaObject> object) {
    return createReference(ClassId::Object, std::move(object));
}

kaObject& kaGetObject(const kaArray* object) {
    if (object->id != ClassId::Object) raiseWrongKind(object, "an object");
    return *static_cast<kaObject*>(object->attachment.get());
}
