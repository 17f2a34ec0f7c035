// A module for the tests of module loading: one entry that answers.
#include "platform/module_entry.h"

QUILLMARK_MODULE_ENTRY int QuillmarkTestEntry() { return 42; }
