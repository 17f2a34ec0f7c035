// A module for the tests of module loading: one entry that answers.
extern "C" __declspec(dllexport) int QuillmarkTestEntry() { return 42; }
