// A library that stands in for libcrypto.so.3 or libssl.so.3 and has none of their functions.
extern "C" int quorvane_stand_in_library() { return 0; }
