#pragma once

// FreeImage's header, for every file of the program. Without <windows.h>
// before it, it declares the Windows types it uses and marks them by
// defining _WINDOWS_, which other libraries' headers (the window toolkit's
// among them) take for <windows.h>. On Linux the mark goes once the header
// is read; on Windows it stays, and the window module's files read the
// system's header first. Its own guard keeps it from being read twice.
#include <FreeImage.h>
#ifndef _WIN32
#undef _WINDOWS_
#endif
