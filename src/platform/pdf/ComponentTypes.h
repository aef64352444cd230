#pragma once

// The vocabulary shared by the library and the components it loads at run time: status codes
// and the base every component interface derives from. Interfaces are abstract classes of pure
// virtual methods only, so both sides agree on their layout; strings cross as UTF-8.

#include <cstdint>

namespace kestu::pdf {

using HResult = std::int32_t;

constexpr HResult kOk = 0;
constexpr HResult kFail = HResult(0x80004005);
constexpr HResult kNoInterface = HResult(0x80004002);
constexpr HResult kInvalidArgument = HResult(0x80070057);
constexpr HResult kAccessDenied = HResult(0x80070005);
constexpr HResult kClassNotRegistered = HResult(0x80040154);
constexpr HResult kClassNotAvailable = HResult(0x80040111);
constexpr HResult kErrorInLibrary = HResult(0x800401F9);
constexpr HResult kRegistrationFailed = HResult(0x80040201);

inline bool failed(HResult status) {
    return status < 0;
}

constexpr const char* kIID_IComponent = "{00000000-0000-0000-C000-000000000046}";

class IComponent {
public:
    // Another interface of the same object, counted; kNoInterface when it has none by that id.
    virtual HResult QueryInterface(const char* iid, void** object) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;
    // What the last failing call on this object reported (UTF-8); valid until the next call.
    virtual const char* ErrorMessage() = 0;

protected:
    ~IComponent() = default;
};

// What a component library exports: a new object of a class it implements, asked for one of its
// interfaces.
using CreateInstanceFunction = HResult (*)(const char* clsid, const char* iid, void** object);
// Registration entry points of a component library: write or remove its classes in the registry.
using RegisterServerFunction = HResult (*)();

} // namespace kestu::pdf
