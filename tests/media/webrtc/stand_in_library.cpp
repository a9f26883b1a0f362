// A stand-in for one of GStreamer's libraries, found ahead of the system's: it has the library's
// file name and none of its functions.
extern "C" __attribute__((visibility("default"))) int quorvane_stand_in() { return 0; }
