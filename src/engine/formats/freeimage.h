#pragma once

// FreeImage's header, for every file of the program. It marks the Windows
// types it declares by defining _WINDOWS_, which other libraries' headers
// (the window toolkit's among them) take for <windows.h>; the mark goes
// once the header is read. Its own guard keeps it from being read twice.
#include <FreeImage.h>
#undef _WINDOWS_
