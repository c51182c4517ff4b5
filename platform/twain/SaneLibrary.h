// SANE's entry points, from its library loaded when scanning is first asked for: the library and
// the backends and USB and XML libraries it brings cost every start, and most runs never scan.
#pragma once
#include <sane/sane.h>

#include <string>

namespace pmtwain {

// The entry points the TWAIN stand-in calls.
struct SaneCalls {
    SANE_Status (*init)(SANE_Int* version, SANE_Auth_Callback authorize);
    void (*exit)();
    SANE_Status (*getDevices)(const SANE_Device*** list, SANE_Bool localOnly);
    SANE_Status (*open)(SANE_String_Const name, SANE_Handle* handle);
    void (*close)(SANE_Handle handle);
    const SANE_Option_Descriptor* (*getOptionDescriptor)(SANE_Handle handle, SANE_Int option);
    SANE_Status (*controlOption)(SANE_Handle handle, SANE_Int option, SANE_Action action, void* value, SANE_Int* info);
    SANE_Status (*getParameters)(SANE_Handle handle, SANE_Parameters* parameters);
    SANE_Status (*start)(SANE_Handle handle);
    SANE_Status (*read)(SANE_Handle handle, SANE_Byte* data, SANE_Int maxLength, SANE_Int* length);
    void (*cancel)(SANE_Handle handle);
};

// SANE's entry points, loading its library on the first call; null when the library or one of the
// entry points cannot be found (scanning is then unavailable). A library once loaded stays loaded.
const SaneCalls* sane();

// The file name the library is loaded by: SANE's own ("libsane.so.1", found by the system's
// loader as a library the program was linked against would be) unless set. A new name takes
// effect at the next call of sane(); a test points it at a file that is not there. "" restores
// SANE's own.
void setSaneLibraryName(const std::string& name);

} // namespace pmtwain
