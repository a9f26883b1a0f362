// Holds the test programs' shared precompiled headers (tests/CMakeLists.txt); compiles to nothing.
